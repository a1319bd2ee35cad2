/*
 * Turns a constant table of gestures and keys into a help page and shows it in a dialog without
 * blocking the window. OperationHelpHtml walks the table and escapes each text. ShowOperationHelp
 * looks for the dialog among the window's children, builds it on the first call and brings the
 * same one forward later. The window owns the dialog and must not be null.
 */
#include "app/help_page.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

struct HelpRow {
  const char* what;  // the gesture or key
  const char* does;
};

// An initializer_list does not own its rows. This works because kSections is a constant that lives
// for the whole program and its row arrays live as long; a section copied out of a local one would
// be left with dangling rows.
struct HelpSection {
  const char* title;
  std::initializer_list<HelpRow> rows;
};

// Kept in step with the README's section on the same.
const HelpSection kSections[] = {
    {"図面を見る（詳細ページ）",
     {
         {"ホイール", "上で拡大、下で縮小。カーソルの下の点はそのまま"},
         {"中ボタンでドラッグ", "図面を動かす（パン）"},
         {"クリック", "その点を画面の中心に"},
         {"左・右ボタンで右下へドラッグ", "囲んだ範囲を拡大"},
         {"右上へドラッグ", "図面全体を表示"},
         {"左上へドラッグ", "縮小（2 倍の範囲）"},
         {"左下へドラッグ", "一つ前の表示に戻す"},
     }},
    {"測る",
     {
         {"Shift + クリック",
          "いちばん近い線・円・円弧・文字を測り、ステータスバーに長さ・半径・文字高さを表示（押している間は強調表示）"},
         {"線を続けて 2 本測る", "2 本目の長さのあとに相互距離（平行線なら間隔）を表示"},
         {"M または「計測」ボタン", "計測モード：クリックで点を置き（端点・交点・中点・中心・四半円点・近接点に吸着）、距離・ΔX/ΔY・角度を表示"},
         {"計測モードでダブルクリック / Enter", "点列を閉じて面積と周長。Ctrl + クリックで閉じた図形・円の面積。Esc で終了"},
     }},
    {"キー（詳細ページ）",
     {
         {"Home / F", "図面全体"},
         {"+ / -", "拡大 / 縮小（テンキーも）"},
         {"矢印キー", "図面を動かす"},
         {"Backspace", "一つ前の表示に戻す"},
         {"F5", "フォルダまたは図面を読み直す"},
     }},
    {"フォルダと図面",
     {
         {"Ctrl+O / Ctrl+Shift+O", "図面を開く / フォルダを開く"},
         {"Ctrl+L", "場所の欄にパスを入力して開く"},
         {"一覧イメージをダブルクリック", "図面を詳細ページで開く"},
         {"詳細ページでファイルリストの行を選ぶ", "その図面を表示（上下キーで次々に）"},
         {"図面をウィンドウにドロップ", "その図面を開く"},
         {"Ctrl+P", "詳細を印刷（印刷ダイアログにプレビュー）"},
         {"表示 → 図面比較...", "表示中の図面と別の図面を重ねて比べる（一方だけの図形は赤・緑、共通は灰色）"},
     }},
};

// Table texts are plain text: an ampersand or angle bracket shows as itself, and markup written in
// a row would appear literally.
QString Escaped(const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); }

}  // namespace

QString OperationHelpHtml() {
  QString html;
  for (const HelpSection& section : kSections) {
    html += QStringLiteral("<h3>") + Escaped(section.title) + QStringLiteral("</h3><ul>");
    for (const HelpRow& row : section.rows) {
      html += QStringLiteral("<li><b>") + Escaped(row.what) + QStringLiteral("</b>：") + Escaped(row.does) +
              QStringLiteral("</li>");
    }
    html += QStringLiteral("</ul>");
  }
  return html;
}

QDialog* ShowOperationHelp(QWidget* window) {
  // The object name is the key for finding the page again, so it must match the one set below, or
  // each call would make another dialog. The search stays with direct children, so a page
  // belonging to a nested window is not taken.
  auto* page = window->findChild<QDialog*>(QStringLiteral("HelpForm"), Qt::FindDirectChildrenOnly);
  if (page == nullptr) {
    page = new QDialog(window);
    page->setObjectName(QStringLiteral("HelpForm"));
    page->setWindowTitle(QStringLiteral("操作方法"));
    auto* text = new QTextBrowser(page);
    text->setObjectName(QStringLiteral("HelpText"));
    text->setHtml(OperationHelpHtml());
    text->setAccessibleName(QStringLiteral("操作方法"));
    auto* buttons = new QDialogButtonBox(page);
    // The reject role makes the button emit rejected, which closes the page through reject. That
    // hides the dialog without deleting it, so the next call finds it with its text and size.
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, page, &QDialog::reject);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addWidget(buttons);
    page->resize(560, 520);
  }
  page->show();
  // Showing a page that is already open does nothing, so it is also raised and activated in case
  // it lies behind another window.
  page->raise();
  page->activateWindow();
  return page;
}
