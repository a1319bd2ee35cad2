#pragma once

#include "browser/text_search.h"

#include <QDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// "文字列検索": finds a text in the drawings of the current folder. The
// search reads on a thread of its own, so the window stays usable and the
// stop button answers at once; the table fills while it runs.
class TextSearchDialog : public QDialog {
  Q_OBJECT

public:
  struct Converter {
    QString path;              // empty: DWG and binary DXF are skipped
    QString conversionFolder;
    bool dwgOnly = false;      // Korvale's own converter: a binary DXF is skipped
  };
  explicit TextSearchDialog(QWidget* parent = nullptr);
  ~TextSearchDialog() override;

  // The folder searched (its bytes) and the converter used by the next start.
  // Drawings whose names are not UTF-8 are read through links in the alias
  // folder beside the conversion folder, as the window opens them.
  void setFolder(const QByteArray& folder);
  void setConverter(const Converter& converter) { converter_ = converter; }
  QByteArray folder() const { return folder_; }

  void start();
  void stop();
  bool running() const;
  // Waits until the search thread has ended (tests; closing).
  void waitForThread();

  // For the tests.
  QLineEdit* searchBox() const { return edit_; }
  QCheckBox* subfolderSwitch() const { return subfolders_; }
  QCheckBox* caseSwitch() const { return caseSensitive_; }
  QPushButton* startButton() const { return button_; }
  QTableWidget* results() const { return table_; }
  QLabel* statusLine() const { return status_; }
  QProgressBar* progress() const { return progress_; }
  // Moves what the search thread has found into the table now.
  void takeResults();

signals:
  // A result row was double-clicked: show that text of that drawing (its path's bytes).
  void hitChosen(const QByteArray& drawing, int textIndex);

private:
  // What the search thread hands over; guarded by `lock`.
  struct Run {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<TextHit> hits;
    int index = 0;
    int count = 0;
    bool finished = false;
    TextSearchSummary summary;
  };

  void showRunning(bool running);
  void showSummary(const TextSearchSummary& summary);

  QByteArray folder_;
  Converter converter_;
  std::shared_ptr<Run> run_;
  std::unique_ptr<QThread> thread_;
  QTimer poll_;

  QLabel* folderLabel_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QCheckBox* subfolders_ = nullptr;
  QCheckBox* caseSensitive_ = nullptr;
  QPushButton* button_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* status_ = nullptr;
};
