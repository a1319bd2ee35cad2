#pragma once

#include <QString>

class QDialog;
class QWidget;

// "ヘルプ" → "操作方法": a short page of the mouse gestures, the keys and
// measuring, shown beside the window (not modal, so it can stay open while
// the user tries what it says) and made once per window.
QDialog* ShowOperationHelp(QWidget* window);

// The page's text as HTML: headings and lists only.
QString OperationHelpHtml();
