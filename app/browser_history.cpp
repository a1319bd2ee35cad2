// The folder history of the "ファイル" menu and files dropped on the window.
#include "app/main_window.h"

#include "browser/dropped_files.h"
#include "browser/file_names.h"
#include "browser/folder_history.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>

namespace {

// Takes local files dropped anywhere on the window.
class DropFilter final : public QObject {
public:
  DropFilter(std::function<void(const QList<QUrl>&)> dropped, QObject* parent)
      : QObject(parent), dropped_(std::move(dropped)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Returning false passes the event on to the window unaccepted, so a drag without local
        // files can still be handled there.
        if (!HasLocalFile(drag->mimeData())) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!HasLocalFile(drop->mimeData())) return false;
        drop->acceptProposedAction();
        // Listed once the drop is over: the scan and the opening take a
        // while, and the program the files came from waits for the drop.
        const QList<QUrl> urls = drop->mimeData()->urls();
        // The lambda keeps its own copy of the list, because the mime data need not outlive the
        // drop event. With the filter as context, the call is dropped if the filter is destroyed
        // first.
        QTimer::singleShot(0, this, [this, urls] { dropped_(urls); });
        return true;
      }
      default: return QObject::eventFilter(watched, event);
    }
  }

private:
  // Uses the same test as dropFiles, so a drop accepted here has at least one path to list there.
  static bool HasLocalFile(const QMimeData* data) { return data && !DroppedLocalPaths(data->urls()).empty(); }
  std::function<void(const QList<QUrl>&)> dropped_;
};

}  // namespace

void TForm1::connectHistory() {
  connect(action(QStringLiteral("N11")), &QAction::triggered, this, [this] { n11Click(); });
  connect(action(QStringLiteral("N12")), &QAction::triggered, this, [this] { n12Click(); });
  for (int slot = 0; slot < historyItems_.size(); ++slot) {
    // The slot's position is captured, not its caption, which changes as the history does.
    connect(historyItems_[slot], &QAction::triggered, this, [this, slot] { n10Click(slot); });
  }
  setAcceptDrops(true);
  installEventFilter(new DropFilter([this](const QList<QUrl>& urls) { dropFiles(urls); }, this));
}

// The history items show the browser's history slots.
void TForm1::showHistory(bool afterDrop) {
  const QStringList& history = browser_.history;
  for (int slot = 0; slot < historyItems_.size(); ++slot) {
    const QString entry = history.value(slot);
    historyItems_[slot]->setText(entry);
    historyItems_[slot]->setVisible(afterDrop ? ShowsSlotAfterDrop(entry) : ShowsSlot(entry));
  }
  if (!afterDrop) historySeparator_->setVisible(ShowsHistorySeparator(history));
}

void TForm1::n11Click() {
  const QString current = browser_.shownFolder();
  if (current.isEmpty()) return;
  AddToHistory(browser_.history, current);
  showHistory(false);
}

void TForm1::n12Click() {
  const QString current = browser_.shownFolder();
  if (current.isEmpty()) return;
  RemoveFromHistory(browser_.history, current);
  showHistory(false);
}

void TForm1::n10Click(int slot) {
  if (opening_) return;
  const QString folder = browser_.history.value(slot);
  const std::optional<QByteArray> path = ResolveDisplayPath(folder);
  if (path && IsFolder(*path)) {
    setCurrentFolder(*path);
    showCurrentFolderInCaption(browser_.shownFolder());
    Label1Click();
    return;
  }
  DropHistorySlot(browser_.history, slot);
  showHistory(true);
}

void TForm1::dropFiles(const QList<QUrl>& urls) {
  // A drop while a drawing is being converted waits for nobody: it is refused.
  if (opening_) return;
  const std::vector<QByteArray> paths = DroppedLocalPaths(urls);
  if (paths.empty()) return;
  // Several files bring a warning, after which the first is listed all the same.
  if (paths.size() != 1) {
    messages_->show(QStringLiteral("ファイルは1つずつドラッグしてください。"), QStringLiteral("警告"),
                    MessageIcon::Warning, MessageButtons::Ok);
  }
  // Dropping /a/b.dxf lists /a and marks b.dxf to be selected after the scan.
  listDroppedPath(CleanPath(paths.front()));
}
