// The image export without its dialog: the picture, the save rules, the
// clipboard and the failures a user meets.
#include "metafile_reader.h"
#include "output/emf_canvas.h"
#include "output/image_export.h"
#include "output/wmf_canvas.h"
#include "platform/qt_canvas.h"
#include "tools/render_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

const QString kPlan = QStringLiteral(KORVALE_SAMPLES_DIR "/r12_plan_cp932.dxf");

// The sample file prepared afresh for each test that declares one, so changes to the view do not
// reach another test. Messages raised while loading go to a local recorder and are dropped, which
// keeps them out of the counts a test makes on its own Session.
struct Drawing {
  PreparedDrawing prepared;
  Drawing() {
    RecordingMessageBoxes quiet;
    prepared = PrepareDrawingFile(kPlan, quiet);
    // A view zoomed in on part of the drawing, as a user leaves it.
    prepared.view.FitWidth /= 3;
    prepared.view.FitHeight /= 3;
    // Uses the width already divided above: a fit width of 300 becomes 100, and the centre moves
    // right by 50. Moving it before the division would shift it by 150 instead.
    prepared.view.ViewCenter.x += prepared.view.FitWidth / 2;
  }
  DrawingModel& model() { return prepared.model; }
  const ViewState& view() const { return prepared.view; }
};

// Keeps the last pictures handed over and answers with `accept`. The data is stored even when the
// answer is a refusal, and putImage leaves `emf` and `svg` as they were, so an empty `emf` on a
// new object means that no metafile bytes came in.
class FakeClipboard final : public PictureClipboard {
public:
  bool accept = true;
  QByteArray emf;
  QByteArray svg;
  QImage image;
  bool putMetafile(const QByteArray& e, const QByteArray& s, const QImage& png) override {
    emf = e;
    svg = s;
    image = png;
    return accept;
  }
  bool putImage(const QImage& i) override {
    image = i;
    return accept;
  }
};

// The user's side of one export. The hooks point into this object, so it must stay alive and in
// place while they are in use.
struct Session {
  RecordingMessageBoxes messages;
  FakeClipboard clipboard;
  // Empty stands for a cancelled save dialog.
  std::optional<SaveAnswer> answer;
  ImageExportHooks hooks() {
    ImageExportHooks h;
    h.messages = &messages;
    h.clipboard = &clipboard;
    // Reads `answer` when the export asks, not when the hooks are made, so it may still be set
    // after hooks() was called.
    h.askSaveName = [this] { return answer; };
    return h;
  }
};

QStringList FilesIn(const QString& folder) {
  // Hidden and system entries are listed too, since a forgotten temporary file could have a name
  // starting with a dot. The list comes back sorted by name, so two listings can be compared
  // directly.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(ExportPlan, SizeAndRange) {
  Drawing d;
  struct Case {
    bool currentSize;
    int w, h;
    QSize screen;
    QSize expected;
  };
  // With currentSize true the given width and height are ignored. Otherwise each side is limited
  // by itself: 8 x 5000 becomes 16 x 5000, with the height untouched, and 8192 x 9000 becomes 8192
  // x 8192.
  const Case sizes[] = {
      {true, 16, 16, QSize(640, 480), QSize(640, 480)},
      {true, 16, 16, QSize(1600, 1200), QSize(1600, 1200)},  // the screen's size as it is
      {false, 16, 1024, QSize(640, 480), QSize(16, 1024)},
      {false, 8, 5000, QSize(640, 480), QSize(16, 5000)},
      {false, 8192, 9000, QSize(640, 480), QSize(8192, 8192)},  // a given size stays within 16..8192
  };
  for (const Case& c : sizes) {
    ExportSettings settings;
    settings.currentSize = c.currentSize;
    settings.givenWidth = c.w;
    settings.givenHeight = c.h;
    EXPECT_EQ(PlanExportPicture(settings, d.view(), c.screen).size, c.expected);
  }
  // The range is left at its default here, which the expectations below show to be the current
  // view: centre and fit width are taken over unchanged and figures are culled to the window.
  ExportSettings settings;
  ExportPicture current = PlanExportPicture(settings, d.view(), QSize(300, 200));
  EXPECT_EQ(current.centre, d.view().ViewCenter);
  EXPECT_EQ(current.fitWidth, d.view().FitWidth);
  EXPECT_EQ(current.culling, Culling::CullToWindow);
  EXPECT_EQ(current.zoom, 0.85);
  settings.range = ExportRange::WholeDrawing;
  const ExportPicture whole = PlanExportPicture(settings, d.view(), QSize(300, 200));
  // EXPECT_EQ compares exactly, so the difference of the extents is first brought to double; a
  // wider intermediate type could differ in the last bits.
  EXPECT_EQ(whole.fitWidth, static_cast<double>(d.view().ExtMax.x - d.view().ExtMin.x));
  EXPECT_EQ(whole.fitHeight, static_cast<double>(d.view().ExtMax.y - d.view().ExtMin.y));
  EXPECT_EQ(whole.centre.x, (d.view().ExtMin.x + d.view().ExtMax.x) / 2);
  // The whole drawing is drawn without culling, unlike the current view above.
  EXPECT_EQ(whole.culling, Culling::DrawAll);
}

// "現サイズ" with "現表示" is the detail view's own picture.
TEST(ExportPicture, CurrentSizeAndViewIsTheScreenPicture) {
  Drawing d;
  const QSize screenSize(420, 300);
  // The reference picture, drawn straight to an image by the same steps as the screen. The inner
  // block ends the canvas before the image is compared.
  QImage screen(screenSize, QImage::Format_RGB32);
  {
    QtPainterCanvas canvas(screen);
    // Ground colour 0 has to agree with the default background in ExportSettings, or the
    // comparison below fails over the whole ground.
    ClearCanvas(canvas, screenSize.width(), screenSize.height(), 0);
    DrawDxf(d.model(), canvas,
            ViewDrawRequest(d.view(), screenSize.width(), screenSize.height(), {.culling = Culling::CullToWindow}));
  }
  // A metafile export has a raster preview as well, and it must match the screen pixel for pixel
  // just like the bitmap.
  for (const PictureKind kind : {PictureKind::Bitmap, PictureKind::Metafile}) {
    Session s;
    ExportSettings settings;
    settings.kind = kind;
    const QImage picture = MakeImage(d.model(), d.view(), screenSize, settings, ImageSender::Dialog, s.hooks()).preview;
    // Images of different formats never compare equal in Qt, so the preview is brought to the
    // format of the reference first.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), screen);
  }
}

TEST(ExportPicture, GivenSize16By1024InEveryFormat) {
  Drawing d;
  ExportSettings settings;
  settings.currentSize = false;
  settings.givenWidth = 16;
  settings.givenHeight = 1024;
  const ExportPicture picture = PlanExportPicture(settings, d.view(), QSize(640, 480));
  QImage bmp;
  ASSERT_TRUE(bmp.loadFromData(EncodeExportPicture(d.model(), picture, PictureFormat::Bmp), "BMP"));
  EXPECT_EQ(bmp.size(), QSize(16, 1024));
  const QByteArray emf = EncodeExportPicture(d.model(), picture, PictureFormat::Emf);
  // The EMF header holds the frame in hundredths of a millimetre. At 96 dots per inch, 16 pixels
  // give 16 * 2540 / 96 = 423.3, cut to 423, and 1024 pixels give 27093.3, cut to 27093.
  EXPECT_EQ(static_cast<std::int32_t>(ReadU32(emf, 32)), 423);    // frame right, 1/100 mm
  EXPECT_EQ(static_cast<std::int32_t>(ReadU32(emf, 36)), 27093);  // frame bottom
  const QByteArray wmf = EncodeExportPicture(d.model(), picture, PictureFormat::Wmf);
  // Right and bottom of the bounding box in the placeable header, which follow the 4-byte key, a
  // 2-byte handle, left and top.
  EXPECT_EQ(ReadU16(wmf, 10), 16);
  EXPECT_EQ(ReadU16(wmf, 12), 1024);
}

// "なし": no background shape at all; otherwise the background is the first
// figure and covers the picture.
TEST(ExportPicture, NoBackgroundMeansNoBackgroundShape) {
  Drawing d;
  for (const bool none : {false, true}) {
    ExportSettings settings;
    settings.currentSize = false;
    settings.givenWidth = 200;
    settings.givenHeight = 150;
    settings.background = 0xFFFFFF;
    settings.noBackground = none;
    // The empty screen size does no harm because currentSize is false and the given 200 x 150 is
    // used.
    const ExportPicture picture = PlanExportPicture(settings, d.view(), {});
    std::vector<MetaRecord> records;
    std::string problem;
    ASSERT_TRUE(SplitEmf(EncodeExportPicture(d.model(), picture, PictureFormat::Emf), records, problem)) << problem;
    const auto rectangles = RecordsOfType(records, emf::kRectangle);
    std::vector<MetaRecord> wmfRecords;
    ASSERT_TRUE(SplitWmf(EncodeExportPicture(d.model(), picture, PictureFormat::Wmf), wmfRecords, problem)) << problem;
    const auto wmfRectangles = RecordsOfType(wmfRecords, wmf::kRectangle);
    if (none) {
      // Also shows that the sample's own figures produce no rectangle records, so the single one
      // counted in the other round must be the background.
      EXPECT_TRUE(rectangles.empty());
      EXPECT_TRUE(wmfRectangles.empty());
      continue;
    }
    // Stops the test before the first element is read from an empty list.
    ASSERT_EQ(rectangles.size(), 1u);
    // A record's body starts after its type and size, so the four corners lie at 0, 4, 8 and 12.
    // Right and bottom are the last pixels covered: 200 x 150 ends at 199 and 149.
    EXPECT_EQ(std::vector<int>({rectangles[0].i32(0), rectangles[0].i32(4), rectangles[0].i32(8), rectangles[0].i32(12)}),
              (std::vector<int>{0, 0, 199, 149}));
    const auto brushes = RecordsOfType(records, emf::kCreateBrushIndirect);
    ASSERT_FALSE(brushes.empty());
    // The colour follows the 4-byte object index and the 4-byte brush style. White reads the same
    // in either byte order of red and blue, so this does not check that order.
    EXPECT_EQ(brushes[0].u32(8), 0xFFFFFFu);
    ASSERT_EQ(wmfRectangles.size(), 1u);
  }
}

// An empty model with a default view has no extents to fit to. Encoding must still give a
// well-formed EMF of the planned size, with the background rectangle and no lines or texts.
TEST(ExportPicture, DrawingWithoutExtentsGivesOnlyTheBackground) {
  DrawingModel empty;
  ViewState view;
  ExportSettings settings;
  const ExportPicture picture = PlanExportPicture(settings, view, QSize(50, 40));
  std::vector<MetaRecord> records;
  std::string problem;
  ASSERT_TRUE(SplitEmf(EncodeExportPicture(empty, picture, PictureFormat::Emf), records, problem)) << problem;
  EXPECT_EQ(RecordsOfType(records, emf::kRectangle).size(), 1u);
  EXPECT_TRUE(RecordsOfType(records, emf::kLineTo).empty());
  EXPECT_TRUE(RecordsOfType(records, emf::kExtTextOutW).empty());
}

// The extension rules: what the user typed, the file type selected in the
// save dialog and the answer to the question give the name saved, or none.
TEST(SaveRules, Extensions) {
  const QString metafileQuestion = QStringLiteral("拡張子が.WMF / .EMF / .SVG / .PDFではありません．変更しますか？ ");
  const QString bitmapQuestion = QStringLiteral("拡張子が.BMP / .PNGではありません．変更しますか？ ");
  struct Case {
    PictureKind kind;
    const char* typed;
    // Index of the type chosen in the save dialog: 0 to 3 are wmf, emf, svg and pdf for metafiles,
    // 0 and 1 are bmp and png for bitmaps. An index past the end, such as 9, falls back to wmf.
    int fileType;
    MessageAnswer answer;  // to the question, when one is asked
    const char* saved;     // empty: nothing saved
    bool asked;
    // Compared only when a name is saved; in the rows answered No it has no effect.
    PictureFormat format;
  };
  // A known extension wins over the selected type and keeps its typed case: "plan.EMF" with type 0
  // stays as it is. A foreign one is replaced after a Yes: "plan.png" with type 1 becomes
  // "plan.emf". The dot in "/d.x/plan" belongs to the folder, so that name counts as having no
  // extension and gets ".wmf" without a question.
  const Case cases[] = {
      {PictureKind::Metafile, "/d/plan", 0, MessageAnswer::Yes, "/d/plan.wmf", false, PictureFormat::Wmf},
      {PictureKind::Metafile, "/d/plan", 1, MessageAnswer::Yes, "/d/plan.emf", false, PictureFormat::Emf},
      {PictureKind::Metafile, "/d/plan.WMF", 1, MessageAnswer::Yes, "/d/plan.WMF", false, PictureFormat::Wmf},
      {PictureKind::Metafile, "/d/plan.EMF", 0, MessageAnswer::Yes, "/d/plan.EMF", false, PictureFormat::Emf},
      {PictureKind::Metafile, "/d/plan.emf", 0, MessageAnswer::Yes, "/d/plan.emf", false, PictureFormat::Emf},
      {PictureKind::Metafile, "/d/plan.png", 0, MessageAnswer::Yes, "/d/plan.wmf", true, PictureFormat::Wmf},
      {PictureKind::Metafile, "/d/plan.png", 1, MessageAnswer::Yes, "/d/plan.emf", true, PictureFormat::Emf},
      {PictureKind::Metafile, "/d/plan.png", 0, MessageAnswer::No, "", true, PictureFormat::Wmf},
      {PictureKind::Metafile, "/d.x/plan", 0, MessageAnswer::Yes, "/d.x/plan.wmf", false, PictureFormat::Wmf},
      {PictureKind::Metafile, "/d/plan", 2, MessageAnswer::Yes, "/d/plan.svg", false, PictureFormat::Svg},
      {PictureKind::Metafile, "/d/plan", 3, MessageAnswer::Yes, "/d/plan.pdf", false, PictureFormat::Pdf},
      {PictureKind::Metafile, "/d/plan.Svg", 0, MessageAnswer::Yes, "/d/plan.Svg", false, PictureFormat::Svg},
      {PictureKind::Metafile, "/d/plan.PDF", 1, MessageAnswer::Yes, "/d/plan.PDF", false, PictureFormat::Pdf},
      {PictureKind::Metafile, "/d/plan.bmp", 3, MessageAnswer::Yes, "/d/plan.pdf", true, PictureFormat::Pdf},
      {PictureKind::Metafile, "/d/plan", 9, MessageAnswer::Yes, "/d/plan.wmf", false, PictureFormat::Wmf},
      {PictureKind::Bitmap, "/d/plan", 0, MessageAnswer::Yes, "/d/plan.bmp", false, PictureFormat::Bmp},
      {PictureKind::Bitmap, "/d/plan.BMP", 0, MessageAnswer::Yes, "/d/plan.BMP", false, PictureFormat::Bmp},
      {PictureKind::Bitmap, "/d/plan", 1, MessageAnswer::Yes, "/d/plan.png", false, PictureFormat::Png},
      {PictureKind::Bitmap, "/d/plan.png", 0, MessageAnswer::Yes, "/d/plan.png", false, PictureFormat::Png},
      {PictureKind::Bitmap, "/d/plan.PNG", 0, MessageAnswer::Yes, "/d/plan.PNG", false, PictureFormat::Png},
      {PictureKind::Bitmap, "/d/plan.jpg", 0, MessageAnswer::Yes, "/d/plan.bmp", true, PictureFormat::Bmp},
      {PictureKind::Bitmap, "/d/plan.jpg", 1, MessageAnswer::Yes, "/d/plan.png", true, PictureFormat::Png},
      {PictureKind::Bitmap, "/d/plan.jpg", 0, MessageAnswer::No, "", true, PictureFormat::Bmp},
      {PictureKind::Bitmap, "/d/plan.wmf", 0, MessageAnswer::Yes, "/d/plan.bmp", true, PictureFormat::Bmp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " type " + std::to_string(c.fileType));
    RecordingMessageBoxes messages;
    // Queued even for rows that ask nothing. The recorder is new for each row, so an unused answer
    // cannot slip into the next one.
    messages.answerNext(c.answer);
    const std::optional<QString> saved =
        ApplyExtensionRules(c.kind, SaveAnswer{QString::fromUtf8(c.typed), c.fileType}, messages);
    // No name and an empty name compare alike here, which lets "" in the table stand for nothing
    // saved.
    EXPECT_EQ(saved.value_or(QString()), QString::fromUtf8(c.saved));
    ASSERT_EQ(messages.shown().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(messages.shown()[0].text, c.kind == PictureKind::Metafile ? metafileQuestion : bitmapQuestion);
      EXPECT_EQ(messages.shown()[0].caption, QStringLiteral("Pelthorne.exe"));
      EXPECT_EQ(messages.shown()[0].buttons, MessageButtons::YesNo);
    }
    if (saved) {
      EXPECT_EQ(SaveFormatOf(c.kind, *saved), c.format);
    }
  }
}

// Saving through MakeImage: the file's kind follows the final name, an
// existing file is replaced only after a Yes.
TEST(SaveRules, MakeImageWritesTheRightFormatAndAsksBeforeReplacing) {
  Drawing d;
  QTemporaryDir dir;
  struct Case {
    PictureKind kind;
    const char* typed;
    int fileType;
    const char* written;
    QByteArray magic;
  };
  // Lengths are passed for signatures with zero bytes because a QByteArray made from a plain C
  // string would end at the first zero. The written names must all differ, or the overwrite
  // question would appear and break the check for no messages.
  const Case cases[] = {
      {PictureKind::Metafile, "a", 0, "a.wmf", QByteArray("\xD7\xCD\xC6\x9A", 4)},
      {PictureKind::Metafile, "b", 1, "b.emf", QByteArray("\x01\x00\x00\x00", 4)},
      {PictureKind::Metafile, "c.EMF", 0, "c.EMF", QByteArray("\x01\x00\x00\x00", 4)},
      {PictureKind::Bitmap, "d", 0, "d.bmp", QByteArray("BM")},
      {PictureKind::Bitmap, "e", 1, "e.png", QByteArray("\x89PNG", 4)},
      {PictureKind::Metafile, "f", 2, "f.svg", QByteArray("<?xml")},
      {PictureKind::Metafile, "g.pdf", 0, "g.pdf", QByteArray("%PDF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s;
    s.answer = SaveAnswer{dir.filePath(QString::fromUtf8(c.typed)), c.fileType};
    ExportSettings settings;
    settings.kind = c.kind;
    const MakeImageResult result =
        MakeImage(d.model(), d.view(), QSize(120, 90), settings, ImageSender::SaveButton, s.hooks());
    EXPECT_EQ(result.savedPath, dir.filePath(QString::fromUtf8(c.written)));
    QFile file(result.savedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(c.magic));
    EXPECT_TRUE(s.messages.shown().empty());
  }

  // The same name again: the question, and only Yes replaces the file.
  const QString target = dir.filePath(QStringLiteral("a.wmf"));
  {
    // Puts known text in place of the picture saved by the first row above. The block closes the
    // file, so the text is on disk before the export looks at it.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old picture");
  }
  // No must come first: once Yes has replaced the file, the old text is gone and could not be
  // checked any more.
  for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
    Session s;
    // Typed without an extension, so the question has to be based on the completed name "a.wmf"
    // and not on "a".
    s.answer = SaveAnswer{dir.filePath(QStringLiteral("a")), 0};
    s.messages.answerNext(answer);
    const MakeImageResult result =
        MakeImage(d.model(), d.view(), QSize(120, 90), ExportSettings{}, ImageSender::SaveButton, s.hooks());
    ASSERT_EQ(s.messages.shown().size(), 1u);
    EXPECT_EQ(s.messages.shown()[0].text, QStringLiteral("同名のファイルが存在します．上書きしますか？ "));
    EXPECT_EQ(s.messages.shown()[0].caption, QStringLiteral("Pelthorne"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    if (answer == MessageAnswer::No) {
      EXPECT_EQ(content, QByteArray("old picture"));
      EXPECT_TRUE(result.savedPath.isEmpty());
    } else {
      EXPECT_EQ(ReadU32(content, 0), wmf::kPlaceableKey);
    }
  }
  // A cancelled save dialog saves nothing and asks nothing.
  Session cancelled;
  const QStringList before = FilesIn(dir.path());
  MakeImage(d.model(), d.view(), QSize(120, 90), ExportSettings{}, ImageSender::SaveButton, cancelled.hooks());
  EXPECT_EQ(FilesIn(dir.path()), before);
  EXPECT_TRUE(cancelled.messages.shown().empty());
}

// A folder that cannot be written: a clear message, no file, and no
// temporary file left behind; an existing picture there stays as it was.
TEST(SaveRules, ReadOnlyFolderLeavesNothingBehind) {
  Drawing d;
  QTemporaryDir dir;
  QString folder;
  if (geteuid() != 0) {
    folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + QStringLiteral("/kept.emf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    // Closing writes the text out before the folder is locked and before the exports run.
    old.close();
    // The folder can still be listed and its files opened, but no entry can be added, renamed or
    // removed. The lock is on the folder and not on "kept.emf", so a save that wrote straight into
    // that file could succeed; the failure expected below depends on saving by way of a new file.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  } else {
    // The superuser writes anywhere on a normal file system; /proc takes no new files.
    folder = QStringLiteral("/proc");
  }
  const QStringList before = FilesIn(folder);
  for (const char* name : {"new.emf", "kept.emf"}) {
    Session s;
    s.answer = SaveAnswer{folder + QLatin1Char('/') + QString::fromLatin1(name), 0};
    s.messages.answerNext(MessageAnswer::Yes);  // to the overwrite question, where there is one
    const MakeImageResult result =
        MakeImage(d.model(), d.view(), QSize(120, 90), ExportSettings{}, ImageSender::SaveButton, s.hooks());
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.savedPath.isEmpty());
    ASSERT_FALSE(s.messages.shown().empty());
    // The last message is taken because "kept.emf" may bring the overwrite question before the
    // error, while "new.emf" brings the error alone. Under /proc neither file exists.
    const ShownMessage& error = s.messages.shown().back();
    EXPECT_EQ(error.caption, QStringLiteral("エラー"));
    EXPECT_TRUE(error.text.contains(QString::fromLatin1(name))) << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("保存できませんでした"))) << error.text.toStdString();
  }
  EXPECT_EQ(FilesIn(folder), before);
  if (geteuid() != 0) {
    QFile kept(folder + QStringLiteral("/kept.emf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    // Write permission is given back so that QTemporaryDir can delete the folder's content when it
    // goes out of scope.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST(Clipboard, MetafileGoesAsEmfWithSvgAndPng) {
  Drawing d;
  Session s;
  ExportSettings settings;
  const MakeImageResult result =
      MakeImage(d.model(), d.view(), QSize(160, 120), settings, ImageSender::CopyButton, s.hooks());
  EXPECT_FALSE(result.failed);
  // An EMF file begins with its header record, whose type is the first 4 bytes; the signature
  // stands at byte 40, after the bounds and the frame.
  EXPECT_EQ(ReadU32(s.clipboard.emf, 0), emf::kHeader);
  EXPECT_EQ(ReadU32(s.clipboard.emf, 40), emf::kSignature);
  EXPECT_TRUE(s.clipboard.svg.contains("<svg"));
  EXPECT_EQ(s.clipboard.image.size(), QSize(160, 120));

  // The test takes ownership of the returned object. The same EMF bytes must be offered under both
  // MIME names, since programs differ in which one they ask for.
  std::unique_ptr<QMimeData> data(MetafileMimeData(s.clipboard.emf, s.clipboard.svg, s.clipboard.image));
  EXPECT_EQ(data->data(QStringLiteral("image/emf")), s.clipboard.emf);
  EXPECT_EQ(data->data(QStringLiteral("image/x-emf")), s.clipboard.emf);
  EXPECT_EQ(data->data(QStringLiteral("image/svg+xml")), s.clipboard.svg);
  EXPECT_TRUE(data->hasImage());

  // A new Session has an empty clipboard, so `emf` still being empty afterwards shows that the
  // bitmap copy offered no metafile. Reusing the first one would leave its bytes in place.
  Session bitmap;
  settings.kind = PictureKind::Bitmap;
  MakeImage(d.model(), d.view(), QSize(160, 120), settings, ImageSender::CopyButton, bitmap.hooks());
  EXPECT_TRUE(bitmap.clipboard.emf.isEmpty());
  EXPECT_EQ(bitmap.clipboard.image.size(), QSize(160, 120));
}

TEST(Clipboard, RefusalIsReported) {
  Drawing d;
  Session s;
  s.clipboard.accept = false;
  const MakeImageResult result =
      MakeImage(d.model(), d.view(), QSize(160, 120), ExportSettings{}, ImageSender::CopyButton, s.hooks());
  EXPECT_TRUE(result.failed);
  ASSERT_EQ(s.messages.shown().size(), 1u);
  EXPECT_EQ(s.messages.shown()[0].text, QStringLiteral("クリップボードにコピーできませんでした．"));
  EXPECT_EQ(s.messages.shown()[0].caption, QStringLiteral("エラー"));
  // The preview is returned even though the copy failed, at the same size as in a copy that
  // succeeds.
  EXPECT_EQ(result.preview.size(), QSize(160, 120));
}

}  // namespace
