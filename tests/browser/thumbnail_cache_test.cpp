/*
 * Checks the thumbnail cache on real files: the names it gives, the depth and pixels it stores,
 * what it refuses to read or write, and how the save and delete commands talk to the user.
 * Pictures go out through SaveThumbnailCache and come back through LoadThumbnailCache, while
 * BitsPerPixelOf and ReadBytes look at the stored bytes directly, so the writer is not judged by
 * its own reader alone. The command tests queue an answer in RecordingMessageBoxes before the call
 * and afterwards read the recorded boxes and status texts. Tests share no state: those that touch
 * the disk make their own QTemporaryDir.
 */
#include "browser/thumbnail_cache.h"
#include "tests/browser/thumbnail_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the 16-bit depth field at byte 28, which is 14 bytes of file header plus 14 bytes into the
// info header. A missing or too short file gives 0, so a failed save shows up as a wrong depth and
// not as a read past the end.
int BitsPerPixelOf(const QString& bmp) {
  const QByteArray bytes = ReadBytes(bmp);
  return bytes.size() > 30 ? qFromLittleEndian<quint16>(bytes.constData() + 28) : 0;
}

TEST(ThumbnailCache, CacheFileNames) {
  struct Case {
    const char* drawing;
    const char* cache;
  };
  // The base name keeps its case and the extension is upper-cased into the suffix. Only the last
  // dot of the file name counts, so a.b.dxf gives a.b_DXF.bmp. The dot in the folder /f.d is no
  // extension, and a name without one gets _DWG.
  const Case cases[] = {
      {"/f/plan.dxf", "/f/plan_DXF.bmp"},       {"/f/PLAN.DXF", "/f/PLAN_DXF.bmp"},
      {"/f/plan.dwg", "/f/plan_DWG.bmp"},       {"/f/a.b.dxf", "/f/a.b_DXF.bmp"},
      {"/f.d/plan", "/f.d/plan_DWG.bmp"},       {"/f/図面.Dxf", "/f/図面_DXF.bmp"},
      // A Jw_cad drawing's picture never takes the place of a DWG's of the same name.
      {"/f/plan.jww", "/f/plan_JWW.bmp"},       {"/f/PLAN.JWW", "/f/PLAN_JWW.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(ThumbnailCacheName(QString::fromUtf8(c.drawing)), QString::fromUtf8(c.cache));
  // The suffix is matched in either case, and an empty base name such as in _DWG.bmp still counts
  // as the cache's own.
  for (const char* own : {"a_DXF.bmp", "a_dwg.BMP", "_DWG.bmp", "a_JWW.bmp"}) EXPECT_TRUE(IsOwnCacheFileName(QString::fromLatin1(own)));
  // Each of these misses one part of the pattern: a known suffix, the .bmp extension, the dot
  // before it or the underscore.
  for (const char* other : {"photo_D01.bmp", "a_DXF.png", "a_DXFbmp", "aDWG.bmp"}) {
    EXPECT_FALSE(IsOwnCacheFileName(QString::fromLatin1(other))) << other;
  }
}

TEST(ThumbnailCache, WrittenThenReadBackPixelIdenticalAt8And24Bits) {
  QTemporaryDir dir;
  QImage picture(200, 136, QImage::Format_RGB32);
  // Black is one colour and the 255 pixels set below differ from each other in red, so the picture
  // has exactly 256 colours, the most an 8-bit palette can hold.
  picture.fill(Qt::black);
  // Many colours, as ACI colours give them.
  for (int i = 0; i < 255; ++i) picture.setPixel(i % 200, i / 200 + 10, qRgb(i, 255 - i, (i * 7) % 256));
  struct Case {
    const char* drawing;
    CacheDepth depth;
    int bits;
  };
  const Case cases[] = {{"p.dxf", CacheDepth::Indexed8, 8}, {"p.dwg", CacheDepth::Rgb24, 24}};
  for (const Case& c : cases) {
    const QString drawing = dir.filePath(QString::fromLatin1(c.drawing));
    // No drawing is ever written at this path, so the depth has to come from the name alone.
    EXPECT_EQ(CacheDepthFor(drawing), c.depth);
    const QString cache = ThumbnailCacheName(drawing);
    ASSERT_TRUE(SaveThumbnailCache(picture, QFile::encodeName(cache), c.depth));
    EXPECT_EQ(BitsPerPixelOf(cache), c.bits) << c.drawing;
    const QImage back = LoadThumbnailCache(QFile::encodeName(cache));
    ASSERT_EQ(back.size(), picture.size());
    // QImage compares unequal when the formats differ, and an 8-bit file may load as an indexed
    // image, hence the conversion before comparing.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture) << c.drawing;
  }
  // More than 256 colours cannot be 8 bits without loss: 24 bits keep them.
  QImage rich(40, 40, QImage::Format_RGB32);
  // Gives 40 x 40 = 1600 different colours; the largest component is 39 * 6 = 234, so none wraps
  // round.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) rich.setPixel(x, y, qRgb(x * 6, y * 6, 7));
  }
  const QString cache = dir.filePath(QStringLiteral("rich_DXF.bmp"));
  // Asks for 8 bits on purpose: the call must still succeed and keep the pixels, not fail or
  // reduce the colours.
  ASSERT_TRUE(SaveThumbnailCache(rich, QFile::encodeName(cache), CacheDepth::Indexed8));
  EXPECT_EQ(LoadThumbnailCache(QFile::encodeName(cache)).convertToFormat(QImage::Format_RGB32), rich);
  // A broken file loads as nothing.
  ASSERT_TRUE(WriteBytes(cache, "BM garbage"));
  // The ten bytes begin with the right BM signature, so the signature alone must not be enough to
  // accept a file.
  EXPECT_TRUE(LoadThumbnailCache(QFile::encodeName(cache)).isNull());
}

// A damaged 8-bit file whose pixels name colours past its two-colour palette:
// painting it must not read past the palette, so every index gets a colour.
TEST(ThumbnailCache, PixelsPastThePaletteReadAsBlack) {
  QByteArray bmp("BM", 2);
  // Appends the low byte first, as bitmap fields are stored: put(8, 2) adds 08 00.
  const auto put = [&bmp](quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.append(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  // File size: 14 + 40 bytes of headers, 8 of palette and 4 of pixels make 66. The pixels
  // therefore start at byte 62.
  put(14 + 40 + 8 + 4, 4);
  put(0, 4);
  put(14 + 40 + 8, 4);
  put(40, 4);   // header size
  put(4, 4);    // width
  put(1, 4);    // height
  put(1, 2);    // planes
  put(8, 2);    // bits per pixel
  put(0, 4);    // no compression
  put(4, 4);    // pixel bytes
  put(2835, 4);
  put(2835, 4);
  // Declaring two colours makes the palette 8 bytes long instead of the 1024 that a full one
  // takes.
  put(2, 4);    // colours used
  put(0, 4);
  // A palette entry lies in the file as blue, green, red and a spare byte, so this value is
  // written 00 00 FF 00.
  put(0x00FF0000, 4);  // red
  put(0x0000FF00, 4);  // green
  // Palette indexes 0, 1, 200 and 255. The length is given because the first byte is zero, and a
  // row of four pixels needs no padding.
  bmp.append("\x00\x01\xC8\xFF", 4);
  QTemporaryDir dir;
  const QString cache = dir.filePath(QStringLiteral("damaged_DXF.bmp"));
  ASSERT_TRUE(WriteBytes(cache, bmp));
  for (const QImage& loaded : {LoadThumbnailCache(QFile::encodeName(cache)), LoadThumbnailCacheFromBytes(bmp)}) {
    ASSERT_EQ(loaded.size(), QSize(4, 1));
    if (loaded.format() != QImage::Format_Indexed8) continue;  // a reader that expands it is as safe
    // The palette must have grown from 2 to 256 entries, so that no 8-bit index can fall outside
    // it.
    EXPECT_EQ(loaded.colorCount(), 256);
    EXPECT_EQ(loaded.pixel(0, 0), qRgb(255, 0, 0));
    // Indexes 200 and 255 are the two past the stored palette.
    EXPECT_EQ(loaded.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(loaded.pixel(3, 0), qRgb(0, 0, 0));
  }
}

TEST(ThumbnailCache, SavingAsksThenReportsAndStopsAtTheFirstFailure) {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  QStringList status;
  const auto record = [&status](const QString& text) { status << text; };

  // With an empty list there is nothing to ask: no answer is queued, and the only box is the
  // notice.
  SaveThumbnailCaches({}, messages, record);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, QStringLiteral("一覧イメージが作成されていません．"));

  std::vector<TDxfbmp> items(2);
  for (int i = 0; i < 2; ++i) {
    items[i].name = dir.filePath(QStringLiteral("d%1.dxf").arg(i));
    items[i].cachePath = QFile::encodeName(ThumbnailCacheName(items[i].name));
    items[i].bmp = QImage(8, 8, QImage::Format_RGB32);
    items[i].bmp.fill(Qt::black);
  }
  messages.clear();
  // The answer has to be queued before the command runs, since the question is put during the
  // call.
  messages.answerNext(MessageAnswer::No);
  SaveThumbnailCaches(items, messages, record);
  EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(items[0].cachePath)));

  messages.clear();
  messages.answerNext(MessageAnswer::Yes);
  SaveThumbnailCaches(items, messages, record);
  // The question comes first and the result second; a box per file would break this count.
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[0].text,
            QStringLiteral("DXFファイルと同じフォルダ内に、すべてのBMPファイルを作成します．よろしいですか？"));
  EXPECT_EQ(messages.shown()[0].caption, QStringLiteral("Korvale2025"));
  EXPECT_EQ(messages.shown()[1].text, QStringLiteral("BMPファイルを作成しました．"));
  EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(items[1].cachePath)));
  EXPECT_TRUE(status.contains(QStringLiteral("BMPファイル保存中 ... 2 / 2")));
  // An empty last text clears the progress from the status bar.
  EXPECT_TRUE(status.last().isEmpty());

  // The folder of the first item does not exist, so its save fails and the second box reports the
  // stop instead of success.
  items[0].cachePath = QFile::encodeName(dir.filePath(QStringLiteral("no/such/folder/x_DXF.bmp")));
  messages.clear();
  messages.answerNext(MessageAnswer::Yes);
  SaveThumbnailCaches(items, messages, record);
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[1].text, QStringLiteral("中止しました．"));
}

TEST(ThumbnailCache, DeletingRemovesOnlyKorvalesOwnCacheFiles) {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  const auto quiet = [](const QString&) {};
  const QDir folder(dir.path());
  // Near misses that must survive: a bitmap without the suffix, the drawing itself, and the right
  // suffix on another extension.
  for (const char* name : {"photo_D01.bmp", "plan.dxf", "notes_DXF.txt"}) {
    ASSERT_TRUE(WriteBytes(folder.filePath(QString::fromLatin1(name)), "x"));
  }
  // Nothing of its own: nothing asked, nothing said.
  DeleteThumbnailCaches(QFile::encodeName(dir.path()), messages, quiet);
  EXPECT_TRUE(messages.shown().empty());

  for (const char* name : {"plan_DXF.bmp", "old_dwg.BMP"}) ASSERT_TRUE(WriteBytes(folder.filePath(QString::fromLatin1(name)), "x"));
  // The list holds bare file names in sorted order, not full paths.
  EXPECT_EQ(OwnCacheFilesIn(QFile::encodeName(dir.path())), (QList<QByteArray>{"old_dwg.BMP", "plan_DXF.bmp"}));
  messages.answerNext(MessageAnswer::No);
  DeleteThumbnailCaches(QFile::encodeName(dir.path()), messages, quiet);
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("plan_DXF.bmp"))));

  messages.clear();
  messages.answerNext(MessageAnswer::Yes);
  QStringList status;
  DeleteThumbnailCaches(QFile::encodeName(dir.path()), messages, [&status](const QString& text) { status << text; });
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[0].text,
            QStringLiteral("DXFファイルと同じフォルダ内のすべてのBMPファイルを削除します．よろしいですか？"));
  EXPECT_EQ(messages.shown()[1].text, QStringLiteral("BMPファイルを削除しました．"));
  // The second status text carries the running count. value() gives an empty string if there is
  // none, so a missing text fails the check without ending the program.
  EXPECT_EQ(status.value(1), QStringLiteral("BMPファイル削除中 ... 2"));
  EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("notes_DXF.txt"), QStringLiteral("photo_D01.bmp"), QStringLiteral("plan.dxf")}));
}

// A received folder may hold links and special files named like cache files;
// writing a picture must never change what they stand for.
TEST(ThumbnailCache, WritesOnlyWhereNothingOrARegularFileStands) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("notes.txt")), "my notes"));
  struct Case {
    const char* what;
    std::function<bool(const QByteArray&)> plant;  // puts something at the cache path
    bool written;
  };
  // The order of the rows matters: the loop recognises the first two by their number. The dangling
  // link is there because an ordinary open for writing would create the file it points at.
  const Case cases[] = {
      {"nothing", [](const QByteArray&) { return true; }, true},
      {"a regular file", [](const QByteArray& at) { return WriteBytes(QFile::decodeName(at), "old") && ::chmod(at.constData(), 0640) == 0; }, true},
      {"a link to the user's notes", [&](const QByteArray& at) { return ::symlink((root + "/notes.txt").constData(), at.constData()) == 0; }, false},
      {"a dangling link", [&](const QByteArray& at) { return ::symlink((root + "/created.txt").constData(), at.constData()) == 0; }, false},
      {"a FIFO", [](const QByteArray& at) { return ::mkfifo(at.constData(), 0644) == 0; }, false},
      {"a folder", [](const QByteArray& at) { return ::mkdir(at.constData(), 0755) == 0; }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QByteArray cache = root + "/d" + QByteArray::number(n++) + "_DXF.bmp";
    ASSERT_TRUE(c.plant(cache)) << c.what;
    // lstat looks at the entry itself, whereas stat would follow a link and report its target.
    struct stat before {};
    // n has already been raised, so 1 stands for the "nothing" row, the only one with no entry
    // beforehand.
    ASSERT_EQ(::lstat(cache.constData(), &before) == 0, n != 1) << c.what;
    EXPECT_EQ(SaveThumbnailCache(picture, cache, CacheDepth::Indexed8), c.written) << c.what;
    struct stat after {};
    ASSERT_EQ(::lstat(cache.constData(), &after), 0) << c.what;
    if (c.written) {
      EXPECT_TRUE(S_ISREG(after.st_mode)) << c.what;
      if (n == 2) {
        EXPECT_EQ(after.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
      }
      EXPECT_EQ(LoadThumbnailCache(cache).convertToFormat(QImage::Format_RGB32), picture) << c.what;
    } else {
      // A refused entry must still be of its own kind, so a link replaced by a regular file fails
      // here even though its target is unharmed.
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << c.what;
    }
  }
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("my notes"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("created.txt"))));
  // Nothing of the writing is left behind.
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*korvale*")}, QDir::AllEntries | QDir::Hidden).size(), 0);

  // The menu command stops at such a file with its message, not "作成しました".
  std::vector<TDxfbmp> items(1);
  // Uses the name from the third row, where the link to notes.txt planted by the loop still
  // stands.
  items[0].name = dir.filePath(QStringLiteral("d2.dxf"));
  items[0].cachePath = root + "/d2_DXF.bmp";
  items[0].bmp = picture;
  RecordingMessageBoxes messages;
  messages.answerNext(MessageAnswer::Yes);
  SaveThumbnailCaches(items, messages, [](const QString&) {});
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[1].text, QStringLiteral("中止しました．"));
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("my notes"));
}

TEST(ThumbnailCache, ReadsOnlyRegularFilesOfACacheFilesSize) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(SaveThumbnailCache(picture, root + "/real_DXF.bmp", CacheDepth::Indexed8));
  ASSERT_EQ(::mkfifo((root + "/fifo_DXF.bmp").constData(), 0644), 0);
  ASSERT_EQ(::mkdir((root + "/folder_DXF.bmp").constData(), 0755), 0);
  ASSERT_EQ(::symlink((root + "/real_DXF.bmp").constData(), (root + "/link_DXF.bmp").constData()), 0);
  // Begins with a complete valid bitmap, so that only the extra 8 MiB can be the reason for
  // turning it down.
  QByteArray huge = ReadBytes(dir.filePath(QStringLiteral("real_DXF.bmp")));
  huge.append(QByteArray(8 * 1024 * 1024, '\0'));
  ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("huge_DXF.bmp")), huge));
  // A FIFO would keep a plain open waiting for a writer for ever.
  EXPECT_TRUE(LoadThumbnailCache(root + "/fifo_DXF.bmp").isNull());
  EXPECT_TRUE(LoadThumbnailCache(root + "/folder_DXF.bmp").isNull());
  EXPECT_TRUE(LoadThumbnailCache(root + "/huge_DXF.bmp").isNull());
  EXPECT_TRUE(LoadThumbnailCache(root + "/missing_DXF.bmp").isNull());
  // Reading follows a link to a regular file, while writing refuses any link.
  EXPECT_EQ(LoadThumbnailCache(root + "/link_DXF.bmp").convertToFormat(QImage::Format_RGB32), picture);
}

// Qt's bitmap writer would store a picture of few colours at 4 bits.
TEST(ThumbnailCache, DxfPicturesAreKeptAtEightBitsWhateverTheirColours) {
  QTemporaryDir dir;
  // 16 is the most colours that 4 bits can index and 17 the first count beyond it; black is one of
  // them, so one pixel fewer is set below.
  for (const int colours : {1, 2, 16, 17}) {
    QImage picture(13, 5, QImage::Format_RGB32);  // a width that needs row padding
    picture.fill(Qt::black);
    for (int i = 0; i < colours - 1; ++i) picture.setPixel(i % 13, i / 13, qRgb(10 * i + 5, 255 - i, 3));
    const QString cache = dir.filePath(QStringLiteral("c%1_DXF.bmp").arg(colours));
    ASSERT_TRUE(SaveThumbnailCache(picture, QFile::encodeName(cache), CacheDepth::Indexed8));
    EXPECT_EQ(BitsPerPixelOf(cache), 8) << colours;
    const QByteArray bytes = ReadBytes(cache);
    // The offset of the pixels is 14 + 40 + 1024 = 1078, which means a full 256-entry palette even
    // for a single colour.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 10), 14u + 40u + 256u * 4u) << colours;
    EXPECT_EQ(LoadThumbnailCache(QFile::encodeName(cache)).convertToFormat(QImage::Format_RGB32), picture) << colours;
  }
}

// Deleting goes by the folder's bytes (a code page 932 name is no text) and
// takes links away without touching what they point at.
TEST(ThumbnailCache, DeletingWorksByBytesAndLeavesLinkTargetsAlone) {
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  const QByteArray folder = root + "/\x90\x7d\x96\xca";  // 図面 in code page 932
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("keep.bmp")), "keep"));
  // Opened with plain bytes because WriteBytes takes a QString, and these names are not valid
  // UTF-8 to convert from.
  for (const QByteArray& name : {QByteArray("a_DXF.bmp"), QByteArray("\x90\x7d_DWG.bmp")}) {
    const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ASSERT_EQ(::symlink((root + "/keep.bmp").constData(), (folder + "/link_DXF.bmp").constData()), 0);
  ASSERT_EQ(::mkdir((folder + "/sub_DXF.bmp").constData(), 0755), 0);
  // The folder sub_DXF.bmp is left out in spite of its name. Sorting treats bytes as unsigned, so
  // 0x90 comes after the letter l.
  EXPECT_EQ(OwnCacheFilesIn(folder), (QList<QByteArray>{"a_DXF.bmp", "link_DXF.bmp", "\x90\x7d_DWG.bmp"}));
  RecordingMessageBoxes messages;
  messages.answerNext(MessageAnswer::Yes);
  DeleteThumbnailCaches(folder, messages, [](const QString&) {});
  EXPECT_TRUE(OwnCacheFilesIn(folder).isEmpty());
  EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("keep.bmp"))), QByteArray("keep"));
  struct stat info {};
  // The folder named like a cache file must outlive the deletion.
  EXPECT_EQ(::stat((folder + "/sub_DXF.bmp").constData(), &info), 0);
}

}  // namespace
