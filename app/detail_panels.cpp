// The layer, text and view panels beside the detail view, and the switch
// between the list and detail pages.
#include "app/main_window.h"

#include "app/detail_image.h"
#include "app/layer_list.h"
#include "detail/panels.h"
#include "platform/qt_canvas.h"
#include "render/colours.h"
#include "render/draw_pass.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <functional>

namespace {

// Calls `activate` whenever a list box's click would: when the current row
// changes, by the arrow keys or the mouse, and when a click lands on the row
// that already was current. Quiet while the list's signals are blocked, as
// they are while it is filled.
class RowActivation final : public QObject {
public:
  // The list is the parent and deletes this object, which is why callers keep no pointer to it.
  RowActivation(QListWidget* list, std::function<void()> activate)
      : QObject(list), list_(list), activate_(std::move(activate)) {
    // Mouse presses arrive at the viewport, not at the list widget itself.
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
      // Row -1 means that no row is current any more, which is not an activation.
      if (row >= 0) activate_();
    });
    connect(list, &QListWidget::itemClicked, this, [this] {
      // With row 2 current, a click on row 5 stores 2 at the press, the row change activates row
      // 5, and the click finds 5 against 2 and stays quiet. A second click on row 5 finds 5
      // against 5 and activates it again.
      if (list_->currentRow() == rowAtPress_) activate_();  // otherwise the row change acted already
    });
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter runs before the list handles the press, so this is still the old row. Returning
    // false lets the press go on to the list.
    if (event->type() == QEvent::MouseButtonPress) rowAtPress_ = list_->currentRow();
    return false;
  }

private:
  QListWidget* list_;
  std::function<void()> activate_;
  int rowAtPress_ = -1;
};

}  // namespace

void TForm1::connectPanels() {
  QFont listFont(QStringLiteral("ＭＳ ゴシック"));
  listFont.setPixelSize(12);
  checkListBox1_->setFont(listFont);
  checkListBox1_->setItemDelegate(new LayerItemDelegate(checkListBox1_));
  connect(checkListBox1_, &QListWidget::itemChanged, this, [this] { checkListBox1ClickCheck(); });
  new RowActivation(checkListBox1_, [this] { checkListBox1Click(); });
  connect(edit1_, &QLineEdit::textChanged, this, [this] { edit1Change(); });
  new RowActivation(listBox1_, [this] { listBox1Click(); });
  // The activated signal comes from the user's choice alone, so filling or clearing the box in
  // code redraws nothing.
  connect(comboBox1_, &QComboBox::activated, this, [this](int index) { comboBox1Change(index); });
  connect(pageControl1_, &QTabWidget::currentChanged, this, [this](int index) { pageControl1Change(index); });
}

void TForm1::fillLayerList(const QList<ShownDrawing::LayerItem>& layers) {
  // Setting an item's data or check state emits itemChanged; unblocked, it would take the checks
  // of a half-filled list and redraw for each layer.
  const QSignalBlocker quiet(checkListBox1_);
  checkListBox1_->clear();
  for (const auto& layer : layers) {
    // The delegate paints the name on a band of the layer's colour.
    auto* item = new QListWidgetItem(layer.caption, checkListBox1_);
    item->setData(kLayerColourRole, static_cast<uint>(layer.colour));
    // Checks and blinking find the layer by this name, not by the caption on show.
    item->setData(kLayerNameRole, layer.name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(layer.checked ? Qt::Checked : Qt::Unchecked);
  }
}

namespace {

QList<LayerCheck> LayerChecksOf(const QListWidget& list) {
  QList<LayerCheck> checks;
  for (int i = 0; i < list.count(); ++i) {
    const QListWidgetItem* item = list.item(i);
    checks.append({item->data(kLayerNameRole).toString(), item->checkState() == Qt::Checked});
  }
  return checks;
}

}  // namespace

// The checks of the whole list are taken over before the redraw, which works from the model and
// view they are written to.
void TForm1::checkListBox1ClickCheck() {
  TakeLayerChecks(model_, view_, LayerChecksOf(*checkListBox1_));
  redrawDetailView(view_.MonochromeMode, Redraw::Culled);
}

void TForm1::checkListBox1Click() {
  detail_.crosshairShown = false;
  TakeLayerChecks(model_, view_, LayerChecksOf(*checkListBox1_));
  const QListWidgetItem* selected = checkListBox1_->currentItem();
  if (!checkBox1_->isChecked() || !selected || !drawingShown_) return;
  QImage& image = image1_->image;
  const int w = image.width();
  const int h = image.height();
  int drawn = 0;
  const auto flash = [&] {
    QtPainterCanvas canvas(image);
    canvas.setPenMode(PenMode::Not);
    return DrawDxf(model_, canvas,
                   ViewDrawRequest(view_, w, h,
                                   {.layerName = selected->data(kLayerNameRole).toString(),
                                    .penWidth = 5,
                                    .colourMode = view_.MonochromeMode,
                                    .culling = Culling::CullToWindow}));
  };
  const auto show = [this] {
    image1_->repaint();
    QCoreApplication::processEvents();
  };
  for (int round = 0; round < 3; ++round) {
    drawn = flash();
    if (drawn == 0) break;  // a layer without entities does not blink
    show();
    QThread::msleep(100);
    flash();
    show();
    if (round < 2) QThread::msleep(100);
  }
  if (drawn > 0) redrawDetailView(view_.MonochromeMode, Redraw::Culled);
}

void TForm1::edit1Change() {
  fillTextList(FilterTexts(model_, edit1_->text()));
}

void TForm1::fillTextList(const QList<ListedText>& texts) {
  const QSignalBlocker quiet(listBox1_);
  listBox1_->clear();
  // Each item gets its index before it joins the list: a change to an item
  // in a list has the list look for it among all the items before, which
  // made filling it quadratic (a second and more for 60 000 texts).
  for (const ListedText& listed : texts) {
    auto* item = new QListWidgetItem(listed.text);
    item->setData(Qt::UserRole, listed.index);
    listBox1_->addItem(item);
  }
  if (listBox1_->count() > 0) listBox1_->setCurrentRow(0);
}

void TForm1::listBox1Click() {
  detail_.crosshairShown = false;
  const QListWidgetItem* selected = listBox1_->currentItem();
  if (!selected) return;
  jumpToText(selected->data(Qt::UserRole).toInt());
}

void TForm1::jumpToText(int index) {
  detail_.crosshairShown = false;
  if (index < 0 || index >= model_.EntTextAry.size()) return;
  view_.ViewCenter = TextJumpPoint(model_.EntTextAry[index]);
  redrawDetailView(view_.MonochromeMode, Redraw::Culled);
  QImage& image = image1_->image;
  {
    QtPainterCanvas canvas(image);
    canvas.setPenMode(PenMode::Not);
    canvas.setPenWidth(2);
    canvas.setBrushStyle(BrushStyle::Clear);
    canvas.polyline(TextMarker(QPoint(image.width() / 2, image.height() / 2), image.height()));
    canvas.setPenWidth(1);
    canvas.setPenMode(PenMode::Copy);
  }
  image1_->update();
}

void TForm1::comboBox1Change(int index) {
  // The choice changes the view and also decides which kind of redraw it needs.
  const Redraw redraw = ApplyViewChoice(view_, model_, index, comboBox1_->itemText(index));
  redrawDetailView(view_.MonochromeMode, redraw);
}

void TForm1::pageControl1Change(int index) {
  detail_.crosshairShown = false;
  if (index == 1) {
    showPageCommands(1);
    if (!action(QStringLiteral("N33"))->isChecked()) panel3_->setVisible(true);
    detail_.buttonColourMode = view_.MonochromeMode ? 1 : 0;
    speedButton1_->setText(ColourButtonCaption(detail_.buttonColourMode));
    image1_->setFocus();  // the view's keys work at once
    return;
  }
  if (index == 0) {
    panel3_->setVisible(false);
    for (const int panel : {3, 0, 1, 2}) statusPanels_[panel]->clear();
    showPageCommands(0);
    makeThumbnailsIfStale();
  }
}

// With the signals blocked, pageControl1Change does not run, so the pane and the commands are set
// here by hand. Left out on purpose are the status panels and the thumbnails: on a folder press,
// the pictures would still be those of the folder about to be left. treeView1Click asks for them
// itself afterwards.
void TForm1::turnToListPageQuietly() {
  {
    const QSignalBlocker quiet(pageControl1_);
    pageControl1_->setCurrentIndex(0);
  }
  panel3_->setVisible(false);
  showPageCommands(0);
}

// N13 belongs to the list page, the three named below to the detail page; each switch of page has
// to pass through here to keep them in step.
void TForm1::showPageCommands(int index) {
  const bool detail = index == 1;
  action(QStringLiteral("N13"))->setEnabled(!detail);
  for (const char* name : {"N24", "WMF1", "CodePage1"}) action(QString::fromLatin1(name))->setEnabled(detail);
}
