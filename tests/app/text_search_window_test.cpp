// The text search dialog of the batch menu, its jump to the detail view, and
// the per-drawing choice of the text encoding.
#include "tests/app/browser_window_fixture.h"

#include "app/text_search_dialog.h"
#include "detail/panels.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Wraps the entities in a minimal DXF: a header with the version, then the ENTITIES section. Group
// codes and values alternate line by line, so each entity must start with its own "0" line and end
// with a newline, or the closing ENDSEC is read out of step.
QByteArray Texts(const QByteArray& version, const QList<QByteArray>& entities) {
  QByteArray bytes = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (const QByteArray& entity : entities) bytes += entity;
  return bytes + "0\nENDSEC\n0\nEOF\n";
}

// Layer and text go in as raw bytes, so the caller picks the encoding: UTF-8 bytes or a \U+
// escape. QByteArray::number keeps six significant digits, which still writes 199999, the largest
// coordinate used here, exactly.
QByteArray Text(const QByteArray& layer, const QByteArray& text, double x, double y) {
  return "0\nTEXT\n8\n" + layer + "\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) +
         "\n40\n2\n1\n" + text + "\n";
}

// ASSERT macros need a void function, so a missing dialog is only recorded here and null is
// returned. Callers assert on the pointer before using it.
TextSearchDialog* OpenSearch(BrowserWindow& w) {
  w.action("TextSearch1")->trigger();
  auto* dialog = w.window->findChild<TextSearchDialog*>(QStringLiteral("TextSearchForm"));
  EXPECT_NE(dialog, nullptr);
  return dialog;
}

// Polls with qWait, which keeps the event loop turning while the search runs. After 60 seconds it
// gives up without a failure of its own; the caller's check of the rows has to show it.
void WaitUntilFinished(TextSearchDialog& dialog) {
  QDeadlineTimer deadline(60000);
  while (dialog.running() && !deadline.hasExpired()) QTest::qWait(20);
  dialog.takeResults();
}

// Joins the first three columns as file|layer|text, for example "a.dxf|A|Door 1". Every row must
// have an item in each of these columns, as item() returns null for an unset cell.
QStringList Rows(const TextSearchDialog& dialog) {
  QStringList rows;
  const QTableWidget* table = dialog.results();
  for (int row = 0; row < table->rowCount(); ++row) {
    rows << table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 1)->text() + QLatin1Char('|') +
                table->item(row, 2)->text();
  }
  return rows;
}

TEST(TextSearchWindow, FindsTextsInTheFolderAndJumpsToOne) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("plans"));
  ASSERT_TRUE(w.files.folder("plans/old"));
  // "x" does not contain the search word, so only one of the two texts in this file may be listed.
  ASSERT_TRUE(w.files.file("plans/a.dxf", Texts("AC1015", {Text("A", "Door 1", 0, 0), Text("A", "x", 500, 500)})));
  // The layer is stored as an escape and expected decoded, as 壁. The lower-case "door B" is what
  // separates the search with case from the one without.
  ASSERT_TRUE(w.files.file("plans/old/b.dxf", Texts("AC1009", {Text("\\U+58C1", "door B", 100, 40)})));
  ASSERT_TRUE(w.files.file("plans/c.dwg", "AC1018 and nothing else"));
  w.list(w.files.path("plans"));

  TextSearchDialog* dialog = OpenSearch(w);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("検索"));
  dialog->searchBox()->setText(QStringLiteral("door"));
  dialog->subfolderSwitch()->setChecked(true);
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  WaitUntilFinished(*dialog);
  EXPECT_EQ(Rows(*dialog), (QStringList{QStringLiteral("a.dxf|A|Door 1"), QStringLiteral("old/b.dxf|壁|door B")}));
  // No converter: the DWG is counted as skipped.
  EXPECT_EQ(dialog->statusLine()->text(),
            QStringLiteral("2 件見つかりました（2 ファイルを検索）．変換できないため 1 ファイルを飛ばしました．"));
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("検索"));

  // With case respected, "door" no longer matches "Door 1". The second search must replace the two
  // old rows, which also puts old/b.dxf in row 0 for the double click below.
  dialog->caseSwitch()->setChecked(true);
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  WaitUntilFinished(*dialog);
  EXPECT_EQ(Rows(*dialog), QStringList{QStringLiteral("old/b.dxf|壁|door B")});

  // A double click lists the drawing's folder and shows the text at the view's centre.
  QTableWidget* table = dialog->results();
  // visualItemRect is in viewport coordinates, so the clicks go to the viewport and not to the
  // table.
  const QPoint cell = table->visualItemRect(table->item(0, 2)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);  // a double click starts with a press
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(w.pathLabel()->text(), QFile::decodeName(w.files.path("plans/old")));
  EXPECT_EQ(w.page(), 1);
  EXPECT_EQ(w.shownName(), QStringLiteral("b.dxf"));
  EXPECT_EQ(w.window->view().ViewCenter, (TAcadPoint{100, 40, 0}));
  ASSERT_NE(w.window->textList()->currentItem(), nullptr);
  EXPECT_EQ(w.window->textList()->currentItem()->text(), QStringLiteral("door B"));
}

// A company name written in a title block is found (in the other width
// too, as the dialog says), and the jump selects it in the text list.
TEST(TextSearchWindow, FindsTextsInsideBlocksAndJumpsToThem) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("titled"));
  const QByteArray drawing =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1027\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nTITLE\n70\n0\n10\n0\n20\n0\n" +
      Text("0", QStringLiteral("株式会社ＫＯＲＶＡＬ").toUtf8(), 5, 5) +
      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + Text("0", "plan", 0, 0) +
      "0\nINSERT\n8\nFRAME\n2\nTITLE\n10\n100\n20\n0\n0\nENDSEC\n0\nEOF\n";
  ASSERT_TRUE(w.files.file("titled/a.dxf", drawing));
  w.list(w.files.path("titled"));
  TextSearchDialog* dialog = OpenSearch(w);
  ASSERT_NE(dialog, nullptr);
  const QLabel* note = dialog->findChild<QLabel*>(QStringLiteral("SearchNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->text().contains(QStringLiteral("全角と半角")));
  dialog->searchBox()->setText(QStringLiteral("korval"));
  // Return in the box starts the search, once: it is not stopped straight away.
  QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
  WaitUntilFinished(*dialog);
  EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("1 件見つかりました（1 ファイルを検索）．"));
  ASSERT_EQ(Rows(*dialog), QStringList{QStringLiteral("a.dxf|FRAME|株式会社ＫＯＲＶＡＬ")});
  QTableWidget* table = dialog->results();
  const QPoint cell = table->visualItemRect(table->item(0, 2)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(w.shownName(), QStringLiteral("a.dxf"));
  ASSERT_NE(w.window->textList()->currentItem(), nullptr);
  EXPECT_EQ(w.window->textList()->currentItem()->text(), QStringLiteral("株式会社ＫＯＲＶＡＬ"));
  EXPECT_EQ(w.window->view().ViewCenter, (TAcadPoint{105, 5, 0}));
}

// An archive from Japanese Windows: a code page 932 folder holding a code
// page 932 drawing, beside a UTF-8 folder and drawing of the same captions
// with other texts. The search of the one folder finds its own drawing's
// texts, and the hit opens that drawing, not its twin.
TEST(TextSearchWindow, FindsAndOpensADrawingWhoseNamesAreNotUtf8) {
  BrowserWindow w;
  const QByteArray folder = EncodeCp932(QStringLiteral("旧図面"));
  const QByteArray name = EncodeCp932(QStringLiteral("踏板.dxf"));
  ASSERT_TRUE(w.files.folder(folder));
  ASSERT_TRUE(w.files.file(folder + '/' + name,
                           Texts("AC1009", {Text("0", "x", 0, 0), Text("J", EncodeCp932(QStringLiteral("階段 旧")), 30, 20)})));
  ASSERT_TRUE(w.files.folder("旧図面"));
  ASSERT_TRUE(w.files.file("旧図面/踏板.dxf", Texts("AC1027", {Text("U", QStringLiteral("階段 新").toUtf8(), 70, 80)})));
  w.list(w.files.path(folder));

  TextSearchDialog* dialog = OpenSearch(w);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->folder(), w.files.path(folder));
  const QLabel* shownFolder = dialog->findChild<QLabel*>(QStringLiteral("SearchFolder"));
  ASSERT_NE(shownFolder, nullptr);
  EXPECT_EQ(shownFolder->text(), QStringLiteral("フォルダ: ") + QFile::decodeName(w.files.root) + QStringLiteral("/旧図面"));
  dialog->searchBox()->setText(QStringLiteral("階段"));
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  WaitUntilFinished(*dialog);
  ASSERT_EQ(Rows(*dialog), QStringList{QStringLiteral("踏板.dxf|J|階段 旧")});
  EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("1 件見つかりました（1 ファイルを検索）．"));
  EXPECT_EQ(dialog->results()->item(0, 0)->toolTip(),
            QFile::decodeName(w.files.root) + QStringLiteral("/旧図面/踏板.dxf"));

  // The UTF-8 twin is on show when the hit is chosen: the hit's drawing opens instead.
  w.setPage(1);
  w.window->OpenPathArgument(w.files.path("旧図面/踏板.dxf"));
  ASSERT_EQ(w.window->textList()->item(0)->text(), QStringLiteral("階段 新"));
  QTableWidget* table = dialog->results();
  const QPoint cell = table->visualItemRect(table->item(0, 2)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(w.window->browserState().folder(), w.files.path(folder));
  const int row = w.grid()->currentRow();
  ASSERT_NE(w.window->browserState().file(row), nullptr);
  EXPECT_EQ(w.window->browserState().file(row)->rawName, name);
  EXPECT_EQ(w.shownName(), QStringLiteral("踏板.dxf"));
  ASSERT_NE(w.window->textList()->currentItem(), nullptr);
  EXPECT_EQ(w.window->textList()->currentItem()->text(), QStringLiteral("階段 旧"));
  EXPECT_EQ(w.window->view().ViewCenter, (TAcadPoint{30, 20, 0}));
  EXPECT_TRUE(w.messages.shown().empty());
}

TEST(TextSearchWindow, StopAnswersAtOnceWhileABigDrawingIsRead) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("big"));
  QList<QByteArray> many;
  for (int i = 0; i < 200000; ++i) many << Text("0", "filler text " + QByteArray::number(i), i, i);
  const QByteArray big = Texts("AC1015", many);
  for (const char* name : {"big/1.dxf", "big/2.dxf", "big/3.dxf"}) ASSERT_TRUE(w.files.file(name, big));
  w.list(w.files.path("big"));
  TextSearchDialog* dialog = OpenSearch(w);
  ASSERT_NE(dialog, nullptr);
  dialog->searchBox()->setText(QStringLiteral("filler"));
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->running());
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("中止"));
  // The stop comes as soon as the first texts are in the table, while the
  // first drawing is still being searched.
  QDeadlineTimer deadline(60000);
  while (dialog->results()->rowCount() == 0 && dialog->running() && !deadline.hasExpired()) dialog->takeResults();
  ASSERT_GT(dialog->results()->rowCount(), 0);
  QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->running());
  EXPECT_EQ(dialog->startButton()->text(), QStringLiteral("検索"));
  EXPECT_TRUE(dialog->statusLine()->text().startsWith(QStringLiteral("中止しました．")));
  // What the table shows is what was found before the stop: the first texts
  // of the first drawing in order, and not all of its 200000, since the stop
  // came while it was being searched.
  const QStringList shown = Rows(*dialog);
  EXPECT_LT(shown.size(), 200000);
  for (qsizetype row = 0; row < shown.size(); ++row) {
    ASSERT_EQ(shown[row], QStringLiteral("1.dxf|0|filler text %1").arg(row)) << "row " << row;
  }
  EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("中止しました．%1 件見つかりました．").arg(shown.size()));
  // Nothing comes in after the stop: not once the thread has ended, nor at
  // the turn of the poll that moves results into the table.
  dialog->waitForThread();
  QApplication::processEvents();
  dialog->takeResults();
  EXPECT_EQ(dialog->results()->rowCount(), shown.size());
  EXPECT_EQ(dialog->statusLine()->text(), QStringLiteral("中止しました．%1 件見つかりました．").arg(shown.size()));
}

TEST(TextSearchWindow, TheChosenEncodingReopensTheDrawingAndStaysForTheRun) {
  BrowserWindow w;
  ASSERT_TRUE(w.files.folder("enc"));
  // UTF-8 text under an old version: the look at the bytes reads it as UTF-8.
  ASSERT_TRUE(w.files.file("enc/utf8.dxf", Texts("AC1015", {Text("0", QStringLiteral("図面").toUtf8(), 0, 0)})));
  ASSERT_TRUE(w.files.file("enc/other.dxf", Texts("AC1015", {Text("0", "plain", 0, 0)})));
  w.setPage(1);
  w.list(w.files.path("enc"));
  const auto openRow = [&](const char* name) {
    w.clickRow(w.rowOf(QString::fromLatin1(name)));
    QApplication::processEvents();
  };
  // Looks the item up anew on each call, since reopening a drawing may refill the list.
  const auto firstText = [&] { return w.window->textList()->item(0)->text(); };
  openRow("utf8.dxf");
  EXPECT_TRUE(w.action("CodePage1")->isEnabled());
  EXPECT_TRUE(w.action("CodePageAuto")->isChecked());
  EXPECT_EQ(firstText(), QStringLiteral("図面"));
  EXPECT_EQ(w.cell(w.rowOf(QStringLiteral("utf8.dxf")), 4), QStringLiteral("UTF-8?"));

  w.action("CodePageSJIS")->trigger();
  // The expected misreading is computed from the same UTF-8 bytes. The check after it makes sure
  // that this really differs from the correct text.
  EXPECT_EQ(firstText(), DecodeText(QStringLiteral("図面").toUtf8().toStdString(), TextEncoding::AnsiCodePage));
  EXPECT_NE(firstText(), QStringLiteral("図面"));

  // Another drawing must still be on automatic: the choice belongs to one drawing, not to the
  // whole program.
  openRow("other.dxf");
  EXPECT_TRUE(w.action("CodePageAuto")->isChecked());
  openRow("utf8.dxf");  // remembered while the program runs
  EXPECT_TRUE(w.action("CodePageSJIS")->isChecked());
  EXPECT_NE(firstText(), QStringLiteral("図面"));

  w.action("CodePageUTF8")->trigger();
  EXPECT_EQ(firstText(), QStringLiteral("図面"));
  w.action("CodePageAuto")->trigger();
  EXPECT_EQ(firstText(), QStringLiteral("図面"));

  // The encoding menu is enabled on the detail page only, as the check at the start of the test
  // and this one show.
  w.setPage(0);
  EXPECT_FALSE(w.action("CodePage1")->isEnabled());
}

}  // namespace

int main(int argc, char** argv) { return RunWindowTests(argc, argv); }
