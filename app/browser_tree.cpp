// The folder tree: folders listed as they are expanded and dropped again when
// they fold, renamed in place, the tree's top moved to the desktop or the
// current folder; and the commands that hide and show the panes.
#include "app/main_window.h"

#include "browser/file_names.h"
#include "browser/folder_listing.h"
#include "browser/folder_rename.h"

#include <QAction>
#include <QComboBox>
#include <QFileIconProvider>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QHelpEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolTip>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/detail_image.h"

namespace {

constexpr int kPathRole = Qt::UserRole;      // the folder's path, as bytes
constexpr int kKindRole = Qt::UserRole + 1;  // its FolderKind
const QString kTitle = QStringLiteral("Korvale2025a");

QByteArray PathOf(const QTreeWidgetItem* node) { return node->data(0, kPathRole).toByteArray(); }

// Whether `path` is `folder` or lies below it.
bool IsAtOrBelow(const QByteArray& path, const QByteArray& folder) {
  if (path == folder) return true;
  if (folder == "/") return path.startsWith('/');
  return path.startsWith(folder + '/');
}
FolderKind KindOf(const QTreeWidgetItem* node) { return static_cast<FolderKind>(node->data(0, kKindRole).toInt()); }

// The file icons of the desktop, with a small arrow on the folders reached
// through a link.
class FolderIcons {
public:
  QIcon icon(FolderKind kind, bool isLink) {
    switch (kind) {
      case FolderKind::Desktop: return provider_.icon(QAbstractFileIconProvider::Desktop);
      case FolderKind::Computer: return provider_.icon(QAbstractFileIconProvider::Computer);
      case FolderKind::Volume: return provider_.icon(QAbstractFileIconProvider::Drive);
      case FolderKind::Home:
      case FolderKind::Ordinary: break;
    }
    if (folder_.isNull()) folder_ = provider_.icon(QAbstractFileIconProvider::Folder);
    if (!isLink) return folder_;
    if (link_.isNull()) link_ = WithLinkArrow(folder_);
    return link_;
  }

private:
  static QIcon WithLinkArrow(const QIcon& base) {
    QPixmap pixmap = base.pixmap(16, 16);
    if (pixmap.isNull()) return base;
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(0, 9, 6, 6);
    painter.drawLine(1, 14, 5, 10);
    painter.drawLine(3, 10, 5, 10);
    painter.drawLine(5, 10, 5, 12);
    return QIcon(pixmap);
  }
  QFileIconProvider provider_;
  QIcon folder_;
  QIcon link_;
};

// Made once and kept to the end: icons must not outlive the application
// object, as a static one destroyed after main() returns would.
FolderIcons& Icons() {
  static auto* icons = new FolderIcons;
  return *icons;
}

QTreeWidgetItem* MakeNode(const FolderEntry& entry, bool isTop) {
  auto* node = new QTreeWidgetItem(QStringList{entry.caption});
  node->setData(0, kPathRole, entry.path);
  node->setData(0, kKindRole, static_cast<int>(entry.kind));
  node->setIcon(0, Icons().icon(entry.kind, entry.isLink));
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // Only ordinary folders are renamed: not the top, the home folder, the
  // root or a mount point.
  if (!isTop && entry.kind == FolderKind::Ordinary) flags |= Qt::ItemIsEditable;
  node->setFlags(flags);
  node->setChildIndicatorPolicy(entry.hasSubfolders ? QTreeWidgetItem::ShowIndicator
                                                    : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  return node;
}

QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QModelIndex& index) {
  std::vector<int> rows;
  for (QModelIndex at = index; at.isValid(); at = at.parent()) rows.push_back(at.row());
  if (rows.empty()) return nullptr;
  QTreeWidgetItem* item = tree->topLevelItem(rows.back());
  for (auto row = rows.rbegin() + 1; item && row != rows.rend(); ++row) item = item->child(*row);
  return item;
}

bool IsBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
  for (const QTreeWidgetItem* at = item ? item->parent() : nullptr; at; at = at->parent()) {
    if (at == ancestor) return true;
  }
  return false;
}

void MovePaths(QTreeWidgetItem* node, const QByteArray& from, const QByteArray& to) {
  node->setData(0, kPathRole, MovedPath(PathOf(node), from, to));
  for (int i = 0; i < node->childCount(); ++i) MovePaths(node->child(i), from, to);
}

// Hands the edited caption to the window, which renames the folder and says
// which caption the node keeps.
class RenameDelegate final : public QStyledItemDelegate {
public:
  using Commit = std::function<QString(const QModelIndex&, const QString&)>;
  RenameDelegate(Commit commit, QObject* parent) : QStyledItemDelegate(parent), commit_(std::move(commit)) {}
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    model->setData(index, commit_(index, edit->text()), Qt::EditRole);
  }
  // A name the pane cuts short shows in full as its tooltip; one that fits
  // needs none.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    if (IsCutShort(view, option, index)) {
      QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
    } else {
      QToolTip::hideText();
    }
    return true;
  }

private:
  bool IsCutShort(QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    const QStyle* style = view->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, view);
    // What the viewport shows of it: a deep node may reach past the pane.
    const int right = std::min(text.right(), view->viewport()->width() - 1);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int room = right - text.left() + 1 - 2 * margin;
    return shown.fontMetrics.horizontalAdvance(shown.text) > room;
  }

  Commit commit_;
};

// The "*" key would expand every folder below the selected one; from "/"
// that is the whole disk.
class NoExpandAllKey final : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Asterisk) return true;
    return QObject::eventFilter(watched, event);
  }
};

// A mouse press on a folder makes the list page current before the folder is
// listed: listed on the detail page, its first drawing would be read only to
// be thrown away by the click that follows.
class FolderPressFilter final : public QObject {
public:
  FolderPressFilter(std::function<void(QPoint)> pressed, QObject* parent)
      : QObject(parent), pressed_(std::move(pressed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      pressed_(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void(QPoint)> pressed_;
};

// Sets one pane of a splitter to `size`, giving or taking the difference from
// the pane beside it.
void SetPaneSize(QSplitter* splitter, int index, int size) {
  QList<int> sizes = splitter->sizes();
  if (index >= sizes.size()) return;
  const int neighbour = index == 1 ? 0 : 1;
  sizes[neighbour] = std::max(1, sizes[neighbour] + sizes[index] - size);
  sizes[index] = size;
  splitter->setSizes(sizes);
}

}  // namespace

void TForm1::connectFolderTree() {
  panel1_->setObjectName(QStringLiteral("Panel1"));
  treeView1_->setObjectName(QStringLiteral("TreeView1"));
  treeView1_->setRootIsDecorated(false);
  treeView1_->setIndentation(19);
  treeView1_->setUniformRowHeights(true);
  treeView1_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  treeView1_->setItemDelegate(new RenameDelegate(
      [this](const QModelIndex& index, const QString& caption) {
        QTreeWidgetItem* node = ItemAt(treeView1_, index);
        return node ? treeView1Edited(node, caption) : caption;
      },
      treeView1_));
  treeView1_->installEventFilter(new NoExpandAllKey(treeView1_));
  treeView1_->viewport()->installEventFilter(new FolderPressFilter(
      [this](QPoint at) {
        QTreeWidgetItem* node = treeView1_->itemAt(at);
        if (!node || opening_ || node == treeView1_->currentItem() || pageControl1_->currentIndex() == 0) return;
        // Only a press on the caption selects; one on the expand button does not.
        if (!treeView1_->visualItemRect(node).contains(at)) return;
        turnToListPageQuietly();
      },
      treeView1_));
  connect(treeView1_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            if (opening_) {
              // The folder of the drawing being opened stays listed, and selected.
              const QSignalBlocker quiet(treeView1_);
              treeView1_->setCurrentItem(previous);
              return;
            }
            treeView1Changing(current);
          });
  connect(treeView1_, &QTreeWidget::itemClicked, this, [this] { treeView1Click(); });
  connect(treeView1_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { treeView1Expanding(node); });
  connect(treeView1_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) { treeView1Collapsed(node); });

  auto* popup = findChild<QMenu*>(QStringLiteral("PopupMenu2"));
  treeView1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(treeView1_, &QWidget::customContextMenuRequested, this,
          [this, popup](QPoint at) { popup->popup(treeView1_->viewport()->mapToGlobal(at)); });
  const auto toDesktop = [this] { SetTreeRoot(DesktopFolder(), true); };
  connect(action(QStringLiteral("N39")), &QAction::triggered, this, toDesktop);
  connect(action(QStringLiteral("N43")), &QAction::triggered, this, toDesktop);
  connect(action(QStringLiteral("N47")), &QAction::triggered, this, [this, toDesktop] {
    toDesktop();
    settings_.BaseFolade.clear();
  });
  connect(action(QStringLiteral("N40")), &QAction::triggered, this, [this] { makeCurrentFolderTop(false); });
  connect(action(QStringLiteral("N44")), &QAction::triggered, this, [this] { makeCurrentFolderTop(false); });
  connect(action(QStringLiteral("N45")), &QAction::triggered, this, [this] { makeCurrentFolderTop(true); });
  connect(action(QStringLiteral("N28")), &QAction::triggered, this, [this] { n28Click(); });
  connect(action(QStringLiteral("N32")), &QAction::triggered, this, [this] { n32Click(); });
  connect(action(QStringLiteral("N33")), &QAction::triggered, this, [this] { n33Click(); });

  SetTreeRoot(DesktopFolder(), true);
  if (settings_.BaseFolade.isEmpty()) return;
  const std::optional<QByteArray> base = ResolveDisplayPath(settings_.BaseFolade);
  if (base && IsFolder(*base)) SetTreeRoot(CleanPath(*base), false);
}

void TForm1::SetTreeRoot(const QByteArray& folder, bool desktop) {
  edit1_->clear();
  ++browser_.treeGeneration;
  {
    const QSignalBlocker quiet(treeView1_);
    treeView1_->setUpdatesEnabled(false);
    treeView1_->clear();
    QTreeWidgetItem* top = MakeNode(desktop ? DesktopEntry() : TopEntryFor(folder), true);
    treeView1_->addTopLevelItem(top);
    if (ExpandFolderNode(top)) top->setExpanded(true);
    treeView1_->setUpdatesEnabled(true);
    // No node is current until the user picks one; otherwise the view would
    // make the top current when it gets the focus and list a folder by itself.
    treeView1_->setCurrentIndex(QModelIndex());
  }
}

bool TForm1::ExpandFolderNode(QTreeWidgetItem* node) {
  const QByteArray folder = PathOf(node);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<FolderEntry> children;
  bool listed = true;
  if (KindOf(node) == FolderKind::Desktop && !node->parent()) {
    children = DesktopChildren();
  } else {
    std::vector<FolderIdentity> above;
    for (const QTreeWidgetItem* at = node; at; at = at->parent()) {
      FolderIdentity identity;
      if (IdentityOf(PathOf(at), identity)) above.push_back(identity);
    }
    listed = ListSubfolders(folder, above, children);
  }
  QList<QTreeWidgetItem*> nodes;
  nodes.reserve(static_cast<qsizetype>(children.size()));
  for (const FolderEntry& child : children) nodes << MakeNode(child, false);
  node->addChildren(nodes);
  // From now on the expand button follows the children found.
  node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  QGuiApplication::restoreOverrideCursor();
  return listed;
}

QString TForm1::GetFullPathFromTreeNodeEx(const QTreeWidgetItem* node) const {
  if (!node) return QString();
  return DisplayPath(PathOf(node));
}

void TForm1::treeView1Changing(QTreeWidgetItem* node) {
  if (!node) return;
  setCurrentFolder(PathOf(node));
  setWindowTitle(kTitle + QStringLiteral(" [ ") + browser_.shownFolder() + QStringLiteral(" ]"));
  Label1Click();
}

void TForm1::treeView1Click() {
  if (opening_) return;  // the folder of the drawing being opened stays listed
  turnToListPageQuietly();
  clearDetailLists();
  for (const int panel : {3, 0, 1, 2}) statusPanels_[panel]->clear();
  image1_->image.fill(Qt::black);
  image1_->update();
  // The list page shows the folder's pictures, also when the folder was
  // listed while the detail page was up (a click on the current node).
  makeThumbnailsIfStale();
}

void TForm1::clearDetailLists() {
  ClearDrawingModel(model_);
  drawingShown_ = false;
  // The shown-drawing name goes with the model it names: kept, it would stop
  // the same drawing from being opened again into the emptied view.
  clearDrawingName();
  shownRawPath_.clear();
  const QStringList summary = SummaryLabelTexts(model_);
  for (int i = 0; i < summaryLabels_.size() && i < summary.size(); ++i) summaryLabels_[i]->setText(summary[i]);
  {
    const QSignalBlocker quietLayers(checkListBox1_);
    checkListBox1_->clear();
  }
  listBox1_->clear();
  comboBox1_->clear();
  const QSignalBlocker quietFilter(edit1_);
  edit1_->clear();
}

void TForm1::treeView1Expanding(QTreeWidgetItem* node) {
  if (node->childCount() == 0 && node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
    ExpandFolderNode(node);
  }
}

void TForm1::treeView1Collapsed(QTreeWidgetItem* node) {
  const bool hadChildren = node->childCount() > 0;
  // The current node would go with its parent's children: the folding node
  // becomes current first, as the tree moves the selection up when it folds.
  if (IsBelow(treeView1_->currentItem(), node)) {
    const quint64 generation = browser_.treeGeneration;
    treeView1_->setCurrentItem(node);
    // The folder scan lets events through; the tree may have been rebuilt.
    if (generation != browser_.treeGeneration || node->isExpanded()) return;
  }
  qDeleteAll(node->takeChildren());
  node->setChildIndicatorPolicy(hadChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QString TForm1::treeView1Edited(QTreeWidgetItem* node, const QString& newCaption) {
  const QString unchanged = node->text(0);
  if (!node->parent() || KindOf(node) != FolderKind::Ordinary) return unchanged;
  // Nothing typed renames nothing: a name that is not UTF-8 would otherwise
  // be written back as the UTF-8 of its caption.
  if (newCaption == unchanged) return unchanged;
  const QByteArray from = PathOf(node);
  const FolderRename rename = RenameFolder(from, newCaption);
  if (!rename.renamed) return unchanged;
  // Folders listed below, and the current folder when it lies inside, move
  // with it: their old paths would now name nothing, or someone else's folder.
  MovePaths(node, from, rename.newPath);
  const QByteArray current = currentFolderBytes();
  const QByteArray moved = MovedPath(current, from, rename.newPath);
  if (moved != current) {
    setCurrentFolder(moved);
    showCurrentFolderInCaption(browser_.shownFolder());
    followMovedFolder(current, moved);
  }
  return DisplayName(NamePart(rename.newPath));
}

void TForm1::makeCurrentFolderTop(bool rememberForNextStart) {
  QString path = browser_.shownFolder();
  if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  const QByteArray folder = currentFolderBytes();
  if (!folder.startsWith('/') || !IsFolder(folder)) return;
  SetTreeRoot(CleanPath(folder), false);
  if (rememberForNextStart) settings_.BaseFolade = path;
}

void TForm1::n28Click() {
  if (action(QStringLiteral("N28"))->isChecked()) {
    panel1_->setVisible(false);
    return;
  }
  panel1_->setVisible(true);
  SetPaneSize(mainSplitter_, 0, kFolderTreeWidth);
}

void TForm1::n32Click() {
  if (action(QStringLiteral("N32"))->isChecked()) {
    panel4_->setVisible(false);
    return;
  }
  panel4_->setVisible(true);
  SetPaneSize(middleSplitter_, 0, 125);
}

void TForm1::n33Click() {
  if (action(QStringLiteral("N33"))->isChecked()) {
    panel3_->setVisible(false);
    return;
  }
  // The layer and text panes belong to the detail page.
  if (pageControl1_->currentIndex() != 1) return;
  panel3_->setVisible(true);
  SetPaneSize(mainSplitter_, 2, 135);
}

void TForm1::revealInTree(const QByteArray& folder) {
  QTreeWidgetItem* node = treeView1_->topLevelItem(0);
  if (!node || folder.isEmpty()) return;
  // Quietly: the folder is listed already; choosing its node must not list it again.
  const QSignalBlocker quiet(treeView1_);
  QTreeWidgetItem* found = nullptr;
  for (int depth = 0; node && depth < 512; ++depth) {
    if (PathOf(node) == folder) {
      found = node;
      break;
    }
    if (!node->isExpanded()) {
      treeView1Expanding(node);
      node->setExpanded(true);
    }
    // The child holding the folder; the top node (the desktop) holds the
    // home folder and "/" side by side: the longest path that leads there wins.
    QTreeWidgetItem* next = nullptr;
    qsizetype longest = -1;
    for (int i = 0; i < node->childCount(); ++i) {
      QTreeWidgetItem* child = node->child(i);
      const QByteArray path = PathOf(child);
      if (IsAtOrBelow(folder, path) && path.size() > longest) {
        next = child;
        longest = path.size();
      }
    }
    node = next;
  }
  if (!found) return;
  treeView1_->setCurrentItem(found);
  treeView1_->scrollToItem(found);
}
