#pragma once

#include "compare/compare_picture.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class ComparePictureView;

// 図面比較: the picture of two drawings compared, what only the first has in
// red, what only the second has in green, what both have dimmed, with the
// list of changes beside it. A click on a change centres the view on it; the
// wheel zooms about the pointer and a drag pans.
class CompareWindow : public QWidget {
  Q_OBJECT

public:
  // Caps the list: a comparison of two unrelated drawings would otherwise
  // fill it with millions of rows.
  static constexpr int kListedChanges = 20000;

  CompareWindow(FileComparison comparison, const QString& firstName, const QString& secondName,
                QWidget* parent = nullptr);
  ~CompareWindow() override;

  QListWidget* changeList() const { return changeList_; }
  QLabel* summary() const { return summary_; }
  const ViewState& view() const { return view_; }
  const DrawingComparison& comparison() const { return result_.comparison; }
  // The picture as last painted.
  const QImage& picture() const;

  // Centres the view on the change of list row `row` and marks it.
  void centreOnRow(int row);
  // The whole of both drawings.
  void zoomAll();

private:
  friend class ComparePictureView;
  void paintPicture(QImage& image);
  void zoomAbout(QPoint pixel, double factor);
  void pan(QPoint delta);

  FileComparison result_;
  ViewState view_;
  int marked_ = -1;  // the change marked in the picture
  QLabel* summary_ = nullptr;
  QListWidget* changeList_ = nullptr;
  ComparePictureView* pictureView_ = nullptr;
  QPushButton* zoomAll_ = nullptr;
};
