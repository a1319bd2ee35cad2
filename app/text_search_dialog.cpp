/*
 * Lets the user search the drawings of a folder for a text and fills a table with the hits while
 * the search still runs. Each search has its own Run, shared between the dialog and a worker
 * thread: the worker adds hits and progress under its lock, and a timer on the window's thread
 * collects them through takeResults(), so widgets are touched on that thread alone. Stopping sets
 * the Run's atomic flag and lets go of the Run, while the worker's own reference keeps it alive
 * until the thread ends. The folder has to be set before start() does anything.
 */
#include "app/text_search_dialog.h"

#include "browser/file_names.h"
#include "browser/opening_path.h"
#include "model/converter.h"
#include "platform/message_boxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPollMilliseconds = 50;

// Each optional part begins with the full stop that ends the part before it, and the last stop is
// added on return. With 3 hits in 10 files, 2 skipped and 0 unopenable, the middle part appears
// and the file name part is left out.
QString SummaryText(const TextSearchSummary& summary) {
  QString text = QStringLiteral("%1 件見つかりました（%2 ファイルを検索）")
                     .arg(summary.hits)
                     .arg(summary.filesSearched);
  if (summary.skipped > 0) {
    text += QStringLiteral("．変換できないため %1 ファイルを飛ばしました").arg(summary.skipped);
  }
  if (summary.unopenable > 0) {
    text += QStringLiteral("．ファイル名エラーのため %1 ファイルを飛ばしました").arg(summary.unopenable);
  }
  return text + QStringLiteral("．");
}

}  // namespace

TextSearchDialog::TextSearchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextSearchForm"));
  setWindowTitle(QStringLiteral("文字列検索"));
  auto* layout = new QVBoxLayout(this);
  folderLabel_ = new QLabel(this);
  folderLabel_->setObjectName(QStringLiteral("SearchFolder"));
  // A folder name may hold characters such as < or &; plain text keeps the label from reading them
  // as markup.
  folderLabel_->setTextFormat(Qt::PlainText);
  layout->addWidget(folderLabel_);

  auto* row = new QHBoxLayout;
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("SearchText"));
  edit_->setAccessibleName(QStringLiteral("検索する文字列"));
  button_ = new QPushButton(QStringLiteral("検索"), this);
  button_->setObjectName(QStringLiteral("SearchButton"));
  button_->setDefault(true);
  row->addWidget(edit_, 1);
  row->addWidget(button_);
  layout->addLayout(row);

  auto* switches = new QHBoxLayout;
  subfolders_ = new QCheckBox(QStringLiteral("サブフォルダも検索"), this);
  subfolders_->setObjectName(QStringLiteral("SubFolders"));
  caseSensitive_ = new QCheckBox(QStringLiteral("大文字と小文字を区別"), this);
  caseSensitive_->setObjectName(QStringLiteral("CaseSensitive"));
  switches->addWidget(subfolders_);
  switches->addWidget(caseSensitive_);
  switches->addStretch(1);
  layout->addLayout(switches);
  auto* note = new QLabel(QStringLiteral("全角と半角の英数字・カナは同じ文字として検索します（Ｆ と F、１ と 1）。ブロック内の文字列と属性も検索します。"), this);
  note->setObjectName(QStringLiteral("SearchNote"));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  layout->addWidget(note);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("SearchProgress"));
  progress_->setTextVisible(false);
  layout->addWidget(progress_);

  table_ = new QTableWidget(0, 3, this);
  table_->setObjectName(QStringLiteral("SearchResults"));
  table_->setHorizontalHeaderLabels({QStringLiteral("ファイル"), QStringLiteral("画層"), QStringLiteral("文字列")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->setVisible(false);
  table_->setWordWrap(false);  // one line a hit; the whole text is in the tooltip
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(0, 260);
  table_->setColumnWidth(1, 120);
  layout->addWidget(table_, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("SearchStatus"));
  status_->setTextFormat(Qt::PlainText);
  layout->addWidget(status_);
  resize(720, 480);

  // Return in the search box clicks the default button, which starts the
  // search; starting it from the box as well had the button's click stop it at once.
  connect(button_, &QPushButton::clicked, this, [this] { running() ? stop() : start(); });
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const QTableWidgetItem* file = table_->item(row, 0);
    if (file) emit hitChosen(file->data(Qt::UserRole).toByteArray(), file->data(Qt::UserRole + 1).toInt());
  });
  // Only the interval is set here; start() sets the timer going.
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, &TextSearchDialog::takeResults);
}

// The flag is raised before the wait, so the wait does not last for the rest of the search. After
// stop() run_ is null, but that search's flag is already set and its thread is still waited for: a
// QThread must not be destroyed while it runs.
TextSearchDialog::~TextSearchDialog() {
  if (run_) run_->stop = true;
  waitForThread();
}

void TextSearchDialog::setFolder(const QByteArray& folder) {
  folder_ = folder;
  folderLabel_->setText(QStringLiteral("フォルダ: ") + DisplayPath(folder));
}

// Also false right after stop(), although the old thread may still be busy with its last drawing.
bool TextSearchDialog::running() const {
  if (!run_) return false;
  const std::lock_guard guard(run_->lock);
  return !run_->finished;
}

// Blocks the caller and does not ask the search to stop. Hits found meanwhile stay in the Run
// until takeResults() is called.
void TextSearchDialog::waitForThread() {
  if (thread_) {
    thread_->wait();
    thread_.reset();
  }
}

void TextSearchDialog::start() {
  const QString needle = edit_->text();
  if (needle.isEmpty() || folder_.isEmpty()) return;
  // Needed when start() is called during a search; without it the wait below would last until that
  // search had read everything.
  if (run_) run_->stop = true;
  waitForThread();  // a stopped search may still be finishing its drawing
  table_->setRowCount(0);
  progress_->setValue(0);
  status_->setText(QStringLiteral("検索中 ... "));

  // A new Run for each search, so a stopped one cannot put late hits or progress into the new
  // table.
  auto run = std::make_shared<Run>();
  run_ = run;
  TextSearchOptions options;
  options.recursive = subfolders_->isChecked();
  options.caseSensitive = caseSensitive_->isChecked();
  // The status line tells what was skipped; the converter's failures are not announced.
  options.converter.exePath = converter_.path;
  options.converter.conversionFolder = converter_.conversionFolder;
  options.converter.dwgOnly = converter_.dwgOnly;
  options.converter.wait.abandoned = [run] { return run->stop.load(); };
  options.aliasFolder = AliasFolderBeside(converter_.conversionFolder);
  options.onDrawing = [run](int index, int count, const QByteArray&) {
    const std::lock_guard guard(run->lock);
    run->index = index;
    run->count = count;
  };
  // The thread works on copies of the folder, text and options, so a later setFolder() or
  // setConverter() does not reach a running search.
  const QByteArray folder = folder_;
  thread_.reset(QThread::create([run, folder, needle, options] {
    const TextSearchSummary summary = SearchTexts(
        folder, needle, options,
        [&run](const TextHit& hit) {
          const std::lock_guard guard(run->lock);
          run->hits.push_back(hit);
        },
        [&run] { return run->stop.load(); });
    // The summary and the finished mark are set together after the last hit, so whoever sees
    // finished under the lock can take the remaining hits in the same step.
    const std::lock_guard guard(run->lock);
    run->summary = summary;
    run->finished = true;
  }));
  thread_->start();
  showRunning(true);
  poll_.start();
}

void TextSearchDialog::stop() {
  if (!run_) return;
  // Hits already handed over go into the table first; they would be lost once run_ is dropped.
  takeResults();
  run_->stop = true;
  TextSearchSummary sofar;
  {
    const std::lock_guard guard(run_->lock);
    sofar = run_->summary;
  }
  // The Run's summary is filled only when a search ends, so the rows shown are counted instead.
  sofar.hits = table_->rowCount();
  // The thread ends by itself once its current drawing is read; nothing it
  // finds from now on is shown.
  run_.reset();
  poll_.stop();
  showRunning(false);
  status_->setText(QStringLiteral("中止しました．") + QStringLiteral("%1 件見つかりました．").arg(sofar.hits));
}

void TextSearchDialog::takeResults() {
  if (!run_) return;
  std::vector<TextHit> hits;
  int index = 0;
  int count = 0;
  bool finished = false;
  TextSearchSummary summary;
  {
    const std::lock_guard guard(run_->lock);
    // Swapping empties the shared list in one quick step, and the search is not held up while the
    // rows are built.
    hits.swap(run_->hits);
    index = run_->index;
    count = run_->count;
    finished = run_->finished;
    summary = run_->summary;
  }
  // The drawings lie under the folder searched: each is shown from there.
  const QByteArray base = JoinPath(folder_, QByteArray());
  for (const TextHit& hit : hits) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    // With base "/d/plans/" the file "/d/plans/a/x.dxf" is shown as "a/x.dxf". A hit outside the
    // base, as when the folder was changed meanwhile, shows its full name.
    const bool under = hit.file.startsWith(base);
    auto* file = new QTableWidgetItem(under ? DisplayPath(hit.file.mid(base.size())) : hit.shownFile);
    // The path's bytes travel with the row, because a displayed name need not convert back to
    // them; a double click reads them here for hitChosen.
    file->setData(Qt::UserRole, hit.file);
    file->setData(Qt::UserRole + 1, hit.textIndex);
    file->setToolTip(hit.shownFile);
    table_->setItem(row, 0, file);
    table_->setItem(row, 1, new QTableWidgetItem(hit.layer));
    auto* text = new QTableWidgetItem(hit.text);
    text->setToolTip(hit.text);
    table_->setItem(row, 2, text);
  }
  // The count is 0 until the first drawing is reported, and a maximum of 0 would turn the bar into
  // a busy indicator.
  if (count > 0) {
    progress_->setMaximum(count);
    // The index counts from 0: at index 4 of 10 the bar stands at 4 and the status says 5 / 10. It
    // never reaches the count by itself, so a finished search fills the bar here.
    progress_->setValue(finished ? count : index);
    if (!finished) status_->setText(QStringLiteral("検索中 ... %1 / %2").arg(index + 1).arg(count));
  }
  if (finished) {
    poll_.stop();
    showRunning(false);
    showSummary(summary);
  }
}

// The button stays enabled, since it is the way to stop; the inputs are locked until the search
// ends or is stopped.
void TextSearchDialog::showRunning(bool running) {
  button_->setText(running ? QStringLiteral("中止") : QStringLiteral("検索"));
  edit_->setEnabled(!running);
  subfolders_->setEnabled(!running);
  caseSensitive_->setEnabled(!running);
}

void TextSearchDialog::showSummary(const TextSearchSummary& summary) { status_->setText(SummaryText(summary)); }
