// The exchange with a running CAD, against korvale-standin-cad on a private
// session bus (the test re-runs itself under dbus-run-session).
#include "cad/bus_name.h"
#include "cad/insert_to_cad.h"
#include "tests/cad/standin_cad_process.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProgId = QStringLiteral("BricscadApp.AcadApplication");

// A drawing with a line and a circle, named as the block it makes.
QByteArray SmallDrawing() {
  // DXF text is pairs of lines, a group code and then its value. The line runs from (0, 0) to (10,
  // 5) and the circle has its centre at (5, 5) and radius 2.5. The circle must stay last: the
  // explode test expects it as the drawing's last entity.
  return "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
         "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n0\n40\n2.5\n"
         "0\nENDSEC\n0\nEOF\n";
}

// The stand-in CAD takes a command text only when it is exactly the insert
// command Korvale sends, nothing before or after it.
TEST(InsertCommandText, ParsedOnlyWhenExactlyTheCommand) {
  const QString path = QStringLiteral("/home/u/図面/a b.dxf");
  // A space and Japanese characters in the path must come through the round trip unchanged.
  EXPECT_EQ(ParseInsertCommandText(InsertCommandText(path)), path);
  // Each row departs from an accepted text in one place. The quote matters because it ends the
  // quoted path early, and chopped(1) removes the carriage return that closes the last answer.
  const struct {
    const char* what;
    QString text;
  } refused[] = {
      {"a line feed after it", InsertCommandText(path) + QLatin1Char('\n')},
      {"a second command after it", InsertCommandText(path) + InsertCommandText(path)},
      {"text before it", QLatin1Char(' ') + InsertCommandText(path)},
      {"a quote in the name", InsertCommandText(QStringLiteral("a\"b.dxf"))},
      {"no last carriage return", InsertCommandText(path).chopped(1)},
  };
  for (const auto& c : refused) EXPECT_FALSE(ParseInsertCommandText(c.text)) << c.what;
}

// A Jw_cad drawing is known by its name, and a regular file named otherwise
// by its first bytes; a pipe is never read for them.
TEST(InsertableDrawing, JwCadDrawingsAreNot) {
  QTemporaryDir dir;
  // Writes the file and hands back its full path, so the table below can create its files while it
  // is being filled.
  const auto file = [&](const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  };
  // The second part is built with its length because it ends in zero bytes, which would otherwise
  // cut it short.
  const QByteArray jww = QByteArray("JwwData.") + QByteArray("\xbc\x02\0\0", 4);
  const QString pipe = dir.filePath(QStringLiteral("pipe"));
  // Nobody ever writes to this pipe, so opening it in the ordinary way to look at its first bytes
  // would block and the test would never end.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // The name decides first, so Missing.jww is refused without existing. "JwwDat" is two bytes
  // short of the mark and passes. Missing.dat passes too: a file that cannot be read is not turned
  // down at this point.
  const struct {
    QString path;
    bool insertable;
  } cases[] = {
      {file("Plan.dxf", SmallDrawing()), true},
      {file("Plan.dwg", "AC1015"), true},
      {file("平面図.jww", jww), false},
      {file("PLAN.JWW", "not even Jw_cad's"), false},  // by its name, as the list shows it
      {dir.filePath(QStringLiteral("Missing.jww")), false},
      {file("plan.bak", jww), false},                    // by its first bytes
      {file("notes.txt", "JwwDat"), true},
      {pipe, true},
      {dir.filePath(QStringLiteral("Missing.dat")), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInsertableDrawing(c.path), c.insertable) << c.path.toStdString();
    // The leading asterisk that asks for an exploded insert has to be taken off before the file is
    // looked at; otherwise plan.bak would not be found and would count as insertable.
    EXPECT_EQ(IsInsertableDrawing(QLatin1Char('*') + c.path), c.insertable) << c.path.toStdString();
  }
}

class StandinCadTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HasPrivateSessionBus()) {
      GTEST_SKIP() << "dbus-run-session is absent: the exchange with a CAD over the session bus is not tested";
    }
    ASSERT_TRUE(dir_.isValid());
    // The file name matters as well as the content, since the block takes its name from it:
    // Plan-01.
    plan_ = writeFile(QStringLiteral("Plan-01.dxf"), SmallDrawing());
  }

  // GoogleTest calls this after a skipped or failed SetUp too, so both calls also happen with no
  // filter registered and no CAD started.
  void TearDown() override {
    // A filter left in place would make later tests retry busy answers, and one of them counts on
    // there being none.
    filter_.RevokeFilter();
    stopCad();
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

  // Starts the stand-in and waits until it owns its name.
  void startCad(const QStringList& options = {}, const QString& progId = kProgId) {
    // Remembered so that target() and document() address the same CAD that was started.
    progId_ = progId;
    ASSERT_TRUE(cad_.start(QStringLiteral(KORVALE_STANDIN_CAD), progId, options)) << "the stand-in did not take its bus name";
  }
  void stopCad() { cad_.stop(); }

  QString logPath() const { return dir_.filePath(QStringLiteral("cad.log")); }
  QStringList log() const { return cad_.log(); }
  void clearLog() { cad_.clearLog(); }

  // The waits are counted, not slept through.
  CadTarget target() {
    CadTarget t;
    t.progId = progId_;
    // The hook holds a pointer to the fixture, so a target must not be used after its test has
    // ended.
    t.wait = [this](std::chrono::milliseconds pause) { waits_.push_back(pause); };
    return t;
  }
  Dispatch document() { return ActiveCadObject(QDBusConnection::sessionBus(), progId_).object(QStringLiteral("ActiveDocument")); }
  qint64 variable(const char* name) { return document().integer(QStringLiteral("GetVariable"), {QString::fromLatin1(name)}); }
  qint64 blockCount() { return document().object(QStringLiteral("Blocks")).integer(QStringLiteral("Count")); }
  void registerFilter() {
    // Records the pause and returns at once, so a retry that asks for a second costs no time here.
    filter_.wait = [this](std::chrono::milliseconds pause) { retries_.push_back(pause); };
    filter_.RegisterFilter();
  }

  QTemporaryDir dir_;
  QString plan_;
  QString progId_ = kProgId;
  // Must stay below dir_: members are constructed in the order of declaration, and this one asks
  // dir_ for the log's path.
  StandinCadProcess cad_{dir_.filePath(QStringLiteral("cad.log"))};
  TMessageFilter filter_;
  std::vector<std::chrono::milliseconds> waits_;
  std::vector<std::chrono::milliseconds> retries_;
  RecordingMessageBoxes messages_;
};

// ATTDIA and ATTREQ end at 0 or 1 as they were before, whether the command
// ran or failed in the CAD.
TEST_F(StandinCadTest, BlockInsertRestoresAttdiaAndAttreq) {
  // One CAD serves all the rows and keeps its variables, so each row sets both of them before
  // inserting.
  startCad();
  struct Case {
    int attdia, attreq;
    bool fileExists;
    int expectedAttdia, expectedAttreq;
    InsertOutcome outcome;
  };
  // The switches come back as on or off and not as their old numbers: 2 and 7 both return as 1.
  // The rows with a missing file check that a failed command restores them as well.
  const Case cases[] = {
      {0, 1, true, 0, 1, InsertOutcome::Done},   {1, 0, true, 1, 0, InsertOutcome::Done},
      {2, 7, true, 1, 1, InsertOutcome::Done},   {0, 1, false, 0, 1, InsertOutcome::Failed},
      {1, 1, false, 1, 1, InsertOutcome::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attdia << "/" << c.attreq << (c.fileExists ? " inserted" : " failing"));
    document().call(QStringLiteral("SetVariable"), {QStringLiteral("ATTDIA"), c.attdia});
    document().call(QStringLiteral("SetVariable"), {QStringLiteral("ATTREQ"), c.attreq});
    // Drops the settings just made. In the first row they include "SetVariable ATTDIA 0", which
    // would otherwise pass for the insertion's own.
    clearLog();
    const QString file = c.fileExists ? plan_ : dir_.filePath(QStringLiteral("Missing.dxf"));
    EXPECT_EQ(InsertToCad(file, target(), messages_), c.outcome);
    EXPECT_EQ(variable("ATTDIA"), c.expectedAttdia);
    EXPECT_EQ(variable("ATTREQ"), c.expectedAttreq);
    const QStringList lines = log();
    // The log writes a carriage return as a backslash and an r, hence the doubled backslashes. The
    // whole line is compared, so nothing may be added to the command.
    const qsizetype sent = lines.indexOf(QStringLiteral("SendCommand -INSERT\\r\"") + file + QStringLiteral("\"\\rS 1 R 0\\r"));
    ASSERT_GE(sent, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Only the lines ahead of the command are searched, because switches zeroed after it would
    // come too late to keep the CAD from asking for attributes.
    EXPECT_TRUE(lines.mid(0, sent).contains(QStringLiteral("SetVariable ATTDIA 0")));
    EXPECT_TRUE(lines.mid(0, sent).contains(QStringLiteral("SetVariable ATTREQ 0")));
  }
  EXPECT_TRUE(messages_.shown().empty());
  // Three rows end in Done; the two failed ones must add no pause.
  EXPECT_EQ(std::count(waits_.begin(), waits_.end(), std::chrono::milliseconds(200)), 3);  // after each command that ran
}

// Records what would be done to the CAD's window.
class RecordingWindows final : public WindowRaiser {
public:
  explicit RecordingWindows(bool minimised) : minimised_(minimised) {}
  // The answer stays the same after restore(), so the list shows what was called and does not
  // imitate a real window.
  bool isMinimised(quint64 window) override {
    done.push_back(QStringLiteral("minimised? %1").arg(window));
    return minimised_;
  }
  void restore(quint64 window) override { done.push_back(QStringLiteral("restore %1").arg(window)); }
  void bringToFront(quint64 window) override { done.push_back(QStringLiteral("front %1").arg(window)); }
  QStringList done;

private:
  bool minimised_;
};

TEST_F(StandinCadTest, TheCadsWindowComesToTheFront) {
  struct Case {
    const char* hwnd;
    bool minimised;
    QStringList done;
    std::vector<std::chrono::milliseconds> waits;
  };
  using std::chrono::milliseconds;
  // 0x400007 is 4194311 in decimal, the form the recorder writes. A minimised window is restored
  // and brought to the front twice, with a pause of 250 ms ahead of the usual 200 ms. With handle
  // 0 the windows are not even asked, although that row says minimised.
  const Case cases[] = {
      {"0x400007", false, {"minimised? 4194311", "front 4194311"}, {milliseconds(200)}},
      {"0x400007", true, {"minimised? 4194311", "restore 4194311", "front 4194311", "front 4194311"},
       {milliseconds(250), milliseconds(200)}},
      {"0", true, {}, {milliseconds(200)}},  // no window reported: nothing to raise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hwnd << (c.minimised ? " minimised" : ""));
    startCad({QStringLiteral("--hwnd"), QString::fromLatin1(c.hwnd)});
    RecordingWindows windows(c.minimised);
    CadTarget t = target();
    t.windows = &windows;
    // The recorder of windows is new in each row, but waits_ belongs to the fixture and would
    // still hold the pauses of the row before.
    waits_.clear();
    EXPECT_EQ(InsertToCad(plan_, t, messages_), InsertOutcome::Done);
    EXPECT_EQ(windows.done, c.done);
    EXPECT_EQ(waits_, c.waits);
    stopCad();
  }
}

// The definition made by the insert goes whatever case the CAD gives its name.
// Whatever fails once the switches may have been zeroed, both are put back.
TEST_F(StandinCadTest, SwitchesRestoredWhenACallAfterZeroingFails) {
  for (const char* member : {"Add", "Clear", "SendCommand", "GetAcadState"}) {
    SCOPED_TRACE(member);
    startCad({QStringLiteral("--fail"), QString::fromLatin1(member)});
    document().call(QStringLiteral("SetVariable"), {QStringLiteral("ATTDIA"), 1});
    const InsertOutcome outcome = InsertToCad(plan_, target(), messages_);
    // A failing idle wait ends the wait only.
    EXPECT_EQ(outcome, QLatin1String(member) == QLatin1String("GetAcadState") ? InsertOutcome::Done : InsertOutcome::Failed);
    EXPECT_EQ(variable("ATTDIA"), 1);
    EXPECT_EQ(variable("ATTREQ"), 1);
    stopCad();
    clearLog();
  }
  EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(StandinCadTest, ExplodedInsertExplodesAndPurgesSilently) {
  // Sets how the CAD spells the new block's name. The definition must be found and deleted even
  // when the case differs from the file name Plan-01.
  for (const char* names : {"upper", "lower", "keep"}) {
    SCOPED_TRACE(names);
    startCad({QStringLiteral("--block-names"), QString::fromLatin1(names)});
    EXPECT_EQ(InsertToCad(QLatin1Char('*') + plan_, target(), messages_), InsertOutcome::Done);
    const QStringList lines = log();
    const qsizetype explode = lines.indexOf(QStringLiteral("Explode"));
    ASSERT_GE(explode, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // Exploding leaves the reference in the drawing, so it has to be deleted straight afterwards.
    // value() gives an empty string past the end of the log.
    EXPECT_EQ(lines.value(explode + 1), QStringLiteral("Delete"));
    // Zero shows that the definition has gone too, not only the reference to it.
    EXPECT_EQ(blockCount(), 0);
    // The drawing now ends with the circle of the exploded reference.
    const qint64 last = GetLastEntityId(document());
    // The id lies above 32 bits, so it would be damaged if any step on the way kept it in a 32-bit
    // integer.
    EXPECT_GT(last, qint64(1) << 32);
    EXPECT_EQ(document().object(QStringLiteral("ObjectIdToObject"), {last}).call(QStringLiteral("EntityName")).toString(),
              QStringLiteral("AcDbCircle"));
    EXPECT_TRUE(messages_.shown().empty());
    stopCad();
    clearLog();
  }
}

TEST_F(StandinCadTest, PurgeMessageWhenTheDefinitionCannotBeDeleted) {
  startCad();
  // A reference of the first insert keeps the definition in use.
  ASSERT_EQ(InsertToCad(plan_, target(), messages_), InsertOutcome::Done);
  // The exploded insert removes its own reference, but the one from the first insert still uses
  // the definition. The outcome stays Done, and only the message tells that the purge failed.
  EXPECT_EQ(InsertToCad(QLatin1Char('*') + plan_, target(), messages_), InsertOutcome::Done);
  ASSERT_EQ(messages_.shown().size(), 1u);
  EXPECT_EQ(messages_.shown()[0].text, QStringLiteral("ブロック名: Plan-01 をパージできませんでした."));
  EXPECT_EQ(messages_.shown()[0].buttons, MessageButtons::Ok);
  EXPECT_TRUE(log().contains(QStringLiteral("Explode")));
  EXPECT_EQ(blockCount(), 1);
}

TEST_F(StandinCadTest, CancelledInsertExplodesNothing) {
  // The CAD accepts the command but adds nothing to the drawing. That is not a failure, so the
  // outcome is still Done.
  startCad({QStringLiteral("--cancel-inserts")});
  EXPECT_EQ(InsertToCad(QLatin1Char('*') + plan_, target(), messages_), InsertOutcome::Done);
  const QStringList lines = log();
  EXPECT_FALSE(lines.contains(QStringLiteral("ObjectIdToObject"), Qt::CaseSensitive));
  // Exploding here would hit whatever entity was last before the command, so no object may be
  // fetched. startsWith is needed because the logged line goes on with the argument.
  for (const QString& line : lines) {
    EXPECT_FALSE(line.startsWith(QStringLiteral("ObjectIdToObject")) || line == QStringLiteral("Explode") ||
                 line == QStringLiteral("Blocks"))
        << line.toStdString();
  }
  EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(StandinCadTest, TemporarySelectionSetFollowsTheLargestNumber) {
  startCad();
  const Dispatch sets = document().object(QStringLiteral("SelectionSets"));
  // The numbers 3 and 7 count, the second in spite of its case, while MINE and SSTEMP_X carry
  // none. The next name is therefore SSTEMP_8.
  for (const char* name : {"SSTEMP_3", "ssTemp_7", "MINE", "SSTEMP_X"}) sets.call(QStringLiteral("Add"), {QString::fromLatin1(name)});
  EXPECT_EQ(NewTempSelectionSet(document()).call(QStringLiteral("Name")).toString(), QStringLiteral("SSTEMP_8"));
  // GetLastEntityId deletes the set it made.
  const qint64 before = sets.integer(QStringLiteral("Count"));
  GetLastEntityId(document());
  EXPECT_EQ(sets.integer(QStringLiteral("Count")), before);
}

TEST_F(StandinCadTest, IdleWaitAsksTheStateObjectOfTheProgId) {
  // For Gcad the version at the end decides: 23 asks GetGcadState and 24 asks GetAcadState. An
  // ending that is no number, such as AB, is treated like the older one.
  const std::pair<const char*, const char*> cases[] = {
      {"Gcad.Application.23", "GetGcadState"}, {"Gcad.Application.24", "GetAcadState"},
      {"Gcad.Application.AB", "GetGcadState"}, {"ZWCAD.Application", "GetZcadState"},
      {"BricscadApp.AcadApplication", "GetAcadState"},
  };
  for (const auto& [progId, member] : cases) {
    SCOPED_TRACE(progId);
    startCad({}, QString::fromLatin1(progId));
    EXPECT_EQ(InsertToCad(plan_, target(), messages_), InsertOutcome::Done);
    const QStringList lines = log();
    const qsizetype asked = lines.indexOf(QString::fromLatin1(member));
    ASSERT_GE(asked, 0) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines.value(asked + 1), QStringLiteral("IsQuiescent"));
    // The right member has to be chosen from the program id at once; trying the others in turn
    // would leave them in the log.
    for (const char* other : {"GetAcadState", "GetGcadState", "GetZcadState"}) {
      if (QString::fromLatin1(other) != QString::fromLatin1(member)) {
        EXPECT_FALSE(lines.contains(QString::fromLatin1(other)));
      }
    }
    stopCad();
    clearLog();
  }
}

// The stand-in says it is busy for a number of questions, not for a length
// of time, so that the count of polls does not depend on the machine's speed.
TEST_F(StandinCadTest, IdleWaitPollsUntilTheCadIsIdleAndGivesUpAtItsLimit) {
  startCad({QStringLiteral("--busy-polls"), QStringLiteral("3")});
  CadTarget patient = target();
  // Unlike the hook from target(), this one really waits after recording, so the real waiting
  // function is run as well.
  patient.wait = [this](std::chrono::milliseconds pause) {
    waits_.push_back(pause);
    WaitKeepingWindowsPainted(pause);
  };
  EXPECT_EQ(InsertToCad(plan_, patient, messages_), InsertOutcome::Done);
  EXPECT_EQ(log().count(QStringLiteral("IsQuiescent")), 4);  // busy three times, then idle
  // The pause after the command, then one before each question that follows a busy answer.
  EXPECT_EQ(waits_, std::vector<std::chrono::milliseconds>(4, std::chrono::milliseconds(200)));
  const QStringList lines = log();
  // The switches may go back only after the last question, since until the CAD is idle the command
  // may still be using them.
  EXPECT_GT(lines.lastIndexOf(QStringLiteral("SetVariable ATTREQ 1")), lines.lastIndexOf(QStringLiteral("IsQuiescent")));
  EXPECT_EQ(variable("ATTREQ"), 1);
  stopCad();
  clearLog();
  // Leaves only the pauses of the second half to be counted below.
  waits_.clear();

  startCad({QStringLiteral("--busy-polls"), QStringLiteral("1000000")});
  CadTarget bounded = target();
  // The hook returns at once, so the limit has to be reckoned from the pauses asked for: 2000 ms /
  // 200 ms = 10. With the first question that makes 11.
  bounded.idleLimit = std::chrono::seconds(2);
  // Giving up the wait is no failure: the command was sent, and the switches are still put back.
  EXPECT_EQ(InsertToCad(plan_, bounded, messages_), InsertOutcome::Done);
  EXPECT_EQ(log().count(QStringLiteral("IsQuiescent")), 11);  // 10 pauses of 200 ms
  EXPECT_EQ(waits_.size(), 1u + 10u);
  EXPECT_EQ(variable("ATTREQ"), 1);
}

TEST_F(StandinCadTest, BusyAnswersAreRetriedEverySecondUntilTheyStop) {
  registerFilter();
  startCad({QStringLiteral("--busy-calls"), QStringLiteral("3")});
  EXPECT_EQ(InsertToCad(plan_, target(), messages_), InsertOutcome::Done);
  EXPECT_EQ(retries_, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(1000)));
  const QStringList lines = log();
  ASSERT_GE(lines.size(), 4);
  // HWND is the first call of an insertion. The same call is repeated until it is accepted, and
  // nothing else is sent in between.
  EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("HWND  (busy)"), QStringLiteral("HWND  (busy)"),
                                          QStringLiteral("HWND  (busy)"), QStringLiteral("HWND")}));
  EXPECT_EQ(variable("ATTREQ"), 1);
}

TEST_F(StandinCadTest, BusyAnswersWithoutFilterOrPastTheLimitEndTheInsertion) {
  startCad({QStringLiteral("--busy-calls"), QStringLiteral("1000")});
  EXPECT_EQ(InsertToCad(plan_, target(), messages_), InsertOutcome::Failed);  // no filter: no retry
  // A single logged call shows that the insertion ended at the first busy answer.
  EXPECT_EQ(log().size(), 1);
  registerFilter();
  // Pauses of 1000 ms reach this limit after five retries, which is the number expected below.
  filter_.retryLimit = std::chrono::seconds(5);
  EXPECT_EQ(InsertToCad(plan_, target(), messages_), InsertOutcome::Failed);
  EXPECT_EQ(retries_.size(), 5u);
  EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(StandinCadTest, NoCadRunningDoesNothingAndShowsNothing) {
  startCad();
  CadTarget other = target();
  // A CAD is running, but under another name, so the insertion must not fall back on whichever one
  // it finds.
  other.progId = QStringLiteral("AutoCAD.Application.24");
  EXPECT_EQ(InsertToCad(plan_, other, messages_), InsertOutcome::NoCad);
  EXPECT_EQ(InsertToCad(QLatin1Char('*') + plan_, other, messages_), InsertOutcome::NoCad);
  EXPECT_TRUE(messages_.shown().empty());
  EXPECT_TRUE(log().isEmpty());
  EXPECT_TRUE(waits_.empty());
}

// A name that could close the quoted path in the command text is refused
// before anything reaches the CAD.
TEST_F(StandinCadTest, QuoteOrControlCharacterInTheNameIsRefusedAndNothingSent) {
  startCad();
  for (const char* name : {"Plan\"-01.dxf", "Plan\r-01.dxf", "Plan\n-01.dxf", "Plan\t-01.dxf"}) {
    // The file really exists under this name, so the refusal cannot come from a missing file.
    const QString path = writeFile(QString::fromLatin1(name), SmallDrawing());
    // The exploding form builds the same command text and has to be refused in the same way.
    for (const QString& file : {path, QLatin1Char('*') + path}) {
      messages_.clear();
      EXPECT_EQ(InsertToCad(file, target(), messages_), InsertOutcome::Refused);
      ASSERT_EQ(messages_.shown().size(), 1u);
      EXPECT_TRUE(messages_.shown()[0].text.endsWith(QStringLiteral("。")));
    }
  }
  EXPECT_TRUE(log().isEmpty()) << log().join(QLatin1Char('\n')).toStdString();
}

// A Jw_cad drawing is turned down before the CAD is asked anything, and
// without a message box: the window says why in its status bar.
TEST_F(StandinCadTest, JwCadDrawingIsNotInsertedAndNothingSent) {
  startCad();
  const QString jww = writeFile(QStringLiteral("Plan-02.jww"), QByteArray("JwwData.\xbc\x02\0\0", 12));
  // The name gives nothing away here, so this one has to be recognised by its first bytes.
  const QString unnamed = writeFile(QStringLiteral("Plan-03.bak"), QByteArray("JwwData.\xbc\x02\0\0", 12));
  for (const QString& file : {jww, QLatin1Char('*') + jww, unnamed}) {
    EXPECT_EQ(InsertToCad(file, target(), messages_), InsertOutcome::NotInsertable);
  }
  EXPECT_TRUE(messages_.shown().empty());
  EXPECT_TRUE(log().isEmpty()) << log().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(waits_.empty());
}

// korvale-insert's exit status tells scripts what happened.
TEST_F(StandinCadTest, CommandLineToolExitStatus) {
  startCad();
  const QString refused = writeFile(QStringLiteral("a\"b.dxf"), SmallDrawing());
  const QString jww = writeFile(QStringLiteral("Plan-02.jww"), QByteArray("JwwData.\xbc\x02\0\0", 12));
  struct Case {
    QStringList arguments;
    int status;
    // Rows that leave this empty accept any text on standard error, as every byte array contains
    // the empty one.
    QByteArray said = {};
  };
  // 0 is inserted, 1 no such CAD, 2 a drawing that was turned down and 3 a failure in the CAD. The
  // row with both a Jw_cad drawing and an unknown CAD ends in 2, so the drawing is checked first.
  // Options may also stand after the path, and "--" ends them.
  const Case cases[] = {
      {{QStringLiteral("--progid"), kProgId, plan_}, 0},
      {{QStringLiteral("--explode"), QStringLiteral("--progid"), kProgId, plan_}, 0},
      {{QStringLiteral("--progid"), kProgId, QStringLiteral("--"), plan_}, 0},
      {{QStringLiteral("--progid=") + kProgId, plan_, QStringLiteral("--explode")}, 0},
      {{QStringLiteral("--progid"), QStringLiteral("Nobody.Here"), plan_}, 1},
      {{QStringLiteral("--progid"), kProgId, refused}, 2},
      {{QStringLiteral("--progid"), kProgId, jww}, 2, "Plan-02.jww: a Jw_cad drawing cannot be inserted"},
      {{QStringLiteral("--explode"), QStringLiteral("--progid"), QStringLiteral("Nobody.Here"), jww}, 2,
       "a Jw_cad drawing cannot be inserted"},
      {{QStringLiteral("--progid"), kProgId, dir_.filePath(QStringLiteral("Missing.dxf"))}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
    QProcess tool;
    tool.start(QStringLiteral(KORVALE_INSERT), c.arguments);
    // The limit of 30 seconds turns a tool that hangs into a failed test.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), c.status);
    if (c.status != 0) {
      const QByteArray said = tool.readAllStandardError();
      EXPECT_FALSE(said.isEmpty());
      EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
    }
  }
  // The log covers all the rows together, so neither refused name may have reached the CAD in any
  // of them.
  EXPECT_FALSE(log().join(QLatin1Char('\n')).contains(QStringLiteral("a\"b")));
  EXPECT_FALSE(log().join(QLatin1Char('\n')).contains(QStringLiteral("Plan-02")));
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first so that the run under the private bus gets the arguments whole: InitGoogleTest
  // takes its own flags out of argv.
  RunOnPrivateSessionBus(argc, argv);
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
