#pragma once

#include "app/main_window.h"
#include "tests/browser/browser_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A main window over a temporary folder, with its settings file, conversion
// folder and message boxes of its own.
struct BrowserWindow {
  FolderFixture files;  // the folders the tests browse
  QTemporaryDir home;   // settings and conversions
  RecordingMessageBoxes messages;
  // Declared last so that it is destroyed first: the window is given a pointer to messages and
  // works on paths inside files and home.
  std::unique_ptr<TForm1> window;

  BrowserWindow() { open(); }

  TForm1::Options options() {
    TForm1::Options o;
    o.settingsPath = home.filePath(QStringLiteral("Korvale2025.ini"));
    o.conversionFolder = home.filePath(QStringLiteral("cache/converted"));
    o.messages = &messages;
    return o;
  }
  void open() {
    window = std::make_unique<TForm1>(options());
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
  }
  // Closes the window (writing its settings) and starts a new one.
  void restart() {
    window->close();
    // Without this, open() would construct the new window while the old one still existed, because
    // the assignment frees the old one last.
    window.reset();
    open();
  }
  // Starts again on a settings file of this text.
  void restartWithSettings(const QByteArray& text) {
    // Closing comes before the write, since closing saves settings and would otherwise replace the
    // text given here.
    window->close();
    window.reset();
    QFile file(home.filePath(QStringLiteral("Korvale2025.ini")));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    open();
  }

  // These look the widget up on each call, because a restart replaces the window and everything in
  // it.
  QTreeWidget* tree() const { return window->findChild<QTreeWidget*>(QStringLiteral("TreeView1")); }
  QTableWidget* grid() const { return window->findChild<QTableWidget*>(QStringLiteral("StringGrid1")); }
  QLabel* pathLabel() const { return window->findChild<QLabel*>(QStringLiteral("Label1")); }
  QString shownName() const { return window->findChild<QLabel*>(QStringLiteral("Label3"))->text(); }
  QAction* action(const char* name) const { return window->action(QString::fromLatin1(name)); }
  int page() const { return window->pages()->currentIndex(); }
  void setPage(int index) const { window->pages()->setCurrentIndex(index); }

  QString cell(int row, int column) const {
    const QTableWidgetItem* item = grid()->item(row, column);
    // A cell that was never filled has no item and reads as an empty string.
    return item ? item->text() : QString();
  }
  QStringList column(int index) const {
    QStringList texts;
    for (int row = 0; row < grid()->rowCount(); ++row) texts << cell(row, index);
    return texts;
  }
  // Gives -1 when the first column holds no such name.
  int rowOf(const QString& name) const { return static_cast<int>(column(0).indexOf(name)); }
  // Selects a row as a click on it does.
  void clickRow(int row) const {
    QTableWidget* g = grid();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
  }

  // Lists a folder as the path label does when clicked.
  void list(const QByteArray& folder) const {
    window->listFolder(folder);
  }

  // Goes down one caption per level from the top node; an empty list gives the top node itself and
  // a missing caption gives null. Only children already listed are found, so {"a", "inner"} needs
  // "a" expanded first.
  QTreeWidgetItem* node(const QStringList& captions) const {
    QTreeWidgetItem* at = tree()->topLevelItem(0);
    for (const QString& caption : captions) {
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; at && i < at->childCount(); ++i) {
        if (at->child(i)->text(0) == caption) next = at->child(i);
      }
      at = next;
    }
    return at;
  }
  QStringList childCaptions(const QTreeWidgetItem* parent) const {
    QStringList captions;
    for (int i = 0; i < parent->childCount(); ++i) captions << parent->child(i)->text(0);
    return captions;
  }
  void clickNode(QTreeWidgetItem* item) const {
    QTreeWidget* t = tree();
    // The rectangle below is in viewport coordinates, so the item has to be scrolled into view
    // before its centre can be clicked.
    t->scrollToItem(item);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(item).center());
  }

  void drop(const QList<QUrl>& urls) const {
    QMimeData data;
    data.setUrls(urls);
    // The enter event goes first, as in a real drag. Both events only point to data, which stays
    // alive on the stack through the processEvents call.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &dropped);
    QApplication::processEvents();
  }

  int litPixels() const {
    const QImage& image = window->detailImage();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
      // Each comparison adds 0 or 1. qRgb gives full alpha, so only opaque black counts as unlit.
      for (int x = 0; x < image.width(); ++x) lit += image.pixel(x, y) != qRgb(0, 0, 0);
    }
    return lit;
  }
};

inline QByteArray SampleBytes(const char* name) {
  QFile file(QStringLiteral(KORVALE_SAMPLES_DIR "/") + QString::fromLatin1(name));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// The main of the window tests: offscreen, with a home of its own, so the
// desktop node lists nothing of the machine's and settings stay private.
inline int RunWindowTests(int argc, char** argv) {
  // Qt reads the platform name while QApplication is constructed, so it is set before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Declared before the application, so the folder is removed only after the application is gone.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
