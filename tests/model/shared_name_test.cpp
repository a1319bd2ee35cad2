/*
 * Checks that equal texts share one stored string, through the addresses str() returns, and that
 * the string is dropped with its last holder, through the count heldTexts() gives. That count
 * covers the whole process, so the tests compare it with a value taken at their start instead of a
 * fixed number. The last test reads a small DXF text and looks for the same sharing in the
 * records.
 */
#include "model/dxf_reader.h"
#include "model/shared_name.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dxf_fixture.h"

namespace {

TEST(SharedName, NamesOfOneTextAreOneNameAndCompareWithTheirText) {
  const SharedName a(QStringLiteral("壁-外"));
  const SharedName b(QString::fromUtf8("壁-外"));
  const SharedName other(QStringLiteral("壁-内"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.str(), &b.str());  // one text, held once
  EXPECT_FALSE(a == other);
  EXPECT_TRUE(a == QStringLiteral("壁-外"));
  EXPECT_TRUE(QStringLiteral("壁-外") == a);
  EXPECT_EQ(QString(a) + QStringLiteral("!"), QStringLiteral("壁-外!"));
  // Counted in UTF-16 units, as QString counts: two kanji and the hyphen, not their UTF-8 bytes.
  EXPECT_EQ(a.size(), 3);
}

TEST(SharedName, TheDefaultsAreTheTextsOfTheirNames) {
  struct Case {
    SharedName name;
    QString text;
  };
  const Case cases[] = {{SharedName(), QString()},
                        {SharedName::layerZero(), QStringLiteral("0")},
                        {SharedName::byLayer(), QStringLiteral("BYLAYER")},
                        {SharedName::continuous(), QStringLiteral("CONTINUOUS")}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.name.str(), c.text);
    EXPECT_EQ(c.name, SharedName(c.text)) << c.text.toStdString();  // a read "0" is the default "0"
  }
  EXPECT_TRUE(SharedName().isEmpty());
  EXPECT_TRUE(SharedName(QString()).isEmpty());
}

TEST(SharedName, ATextGoesWhenItsLastNameGoes) {
  const qsizetype before = SharedName::heldTexts();
  {
    SharedName first(QStringLiteral("一時の画層"));
    EXPECT_EQ(SharedName::heldTexts(), before + 1);
    SharedName copy = first;
    SharedName moved = std::move(first);
    EXPECT_EQ(copy, moved);
    EXPECT_TRUE(first.isEmpty());  // a moved-from name is the empty name
    // The text now passes to `first` and `moved`, so the count must stay one above the start
    // although `copy` lets go.
    first = copy;                  // assigned again after the move
    copy = SharedName::byLayer();  // a holder gives the text up
    EXPECT_EQ(SharedName::heldTexts(), before + 1);
  }
  EXPECT_EQ(SharedName::heldTexts(), before);
}

TEST(SharedName, ThreadsMakeAndDropNamesOfTheSameTexts) {
  // Threads make, copy and drop names of a few texts, so that texts go and
  // come back while other threads look them up: every name keeps its text.
  const qsizetype before = SharedName::heldTexts();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&wrong, t] {
      for (int i = 0; i < 20000; ++i) {
        // Seven texts, L0 to L6, shifted by one per thread: at i = 5 the four threads use L5, L6,
        // L0 and L1.
        const QString text = QStringLiteral("L%1").arg((i + t) % 7);
        SharedName name(text);
        SharedName copy = name;
        // Leaves `copy` as this thread's only holder, so the text must survive on that alone.
        name = SharedName();
        if (copy.str() != text) ++wrong;
      }
    });
  }
  // Joined before the checks, since the threads write to `wrong` by reference and their live names
  // would raise the count.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(SharedName::heldTexts(), before);
}

TEST(SharedName, ReadRecordsShareTheirLayersText) {
  const auto line = [](const char* layer, const char* x) {
    return DxfPairs{{0, "LINE"}, {8, layer}, {10, "0"}, {20, "0"}, {11, x}, {21, x}};
  };
  auto read = ReadText(DxfFile({Section("ENTITIES", Concat({line("壁", "1"), line("壁", "2"), line("窓", "3")}))}));
  const DrawingModel& m = read->model;
  ASSERT_EQ(m.EntLineAry.size(), 3);
  // Addresses, because two separate copies of the text would also compare equal.
  EXPECT_EQ(&m.EntLineAry[0].layer.str(), &m.EntLineAry[1].layer.str());
  EXPECT_EQ(m.EntLineAry[0].layer, QStringLiteral("壁"));
  EXPECT_EQ(m.EntLineAry[2].layer, QStringLiteral("窓"));
  // The pairs carry no linetype group (6), so the field keeps its default.
  EXPECT_EQ(m.EntLineAry[0].ltype, SharedName::byLayer());
}

}  // namespace
