/*
 * Offers the choices for an exported picture beside a preview and hands them to the free function
 * ::MakeImage. The constructor builds and connects the controls, and the first show runs FormShow,
 * which takes over the detail view's size and makes the first picture. From then on each control
 * change and both buttons run through TForm2::MakeImage, which reads the controls with settings()
 * and keeps the result in preview_. For saving, Button2Click fills fileTypes_ first, because
 * ::MakeImage is given runSaveDialog as a hook and that reads the list. The model, view and
 * messages pointers in the options must be set before the dialog is shown.
 */
#include "app/export_dialog.h"

#include "app/radio_group.h"
#include "platform/qt_canvas.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

namespace {

// A TColor keeps red in its low byte: 0x0000FF is the entry named red and 0xFF0000 the one named
// blue. The names are UTF-8 and are decoded as such when the list is filled.
struct StandardColour {
  TColor colour;
  const char* name;
};

// The standard colours of a colour picker list, black first.
const StandardColour kStandardColours[] = {
    {0x000000, "黒"},     {0x000080, "栗色"},   {0x008000, "緑"},   {0x008080, "オリーブ"},
    {0x800000, "紺"},     {0x800080, "紫"},     {0x808000, "青緑"}, {0x808080, "灰色"},
    {0xC0C0C0, "銀色"},   {0x0000FF, "赤"},     {0x00FF00, "ライム"}, {0x00FFFF, "黄"},
    {0xFF0000, "青"},     {0xFF00FF, "赤紫"},   {0xFFFF00, "水色"}, {0xFFFFFF, "白"},
};

// An edit box with its up-down arrows: the spin box is the up-down control,
// its line edit the edit box.
QSpinBox* UpDown(QWidget* parent, const char* upDownName, const char* editName, int low, int high, int value) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(upDownName));
  // The range comes before the value: setValue clamps to the range in force, and a new spin box
  // only spans 0 to 99.
  spin->setRange(low, high);
  spin->setValue(value);
  // Typed digits count at the next picture, not at every key.
  spin->setKeyboardTracking(false);
  // QSpinBox makes its line edit itself, so the edit is looked up among the children to be named.
  if (auto* edit = spin->findChild<QLineEdit*>()) edit->setObjectName(QString::fromLatin1(editName));
  return spin;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QIcon Swatch(TColor colour) {
  QPixmap pixmap(16, 12);
  pixmap.fill(ToQColor(colour));
  return QIcon(pixmap);
}

}  // namespace

// Success is judged by reading the clipboard back, since setMimeData reports nothing: true means
// that it now offers image/emf. The clipboard takes ownership of the data object, so it is not
// deleted here.
bool SystemPictureClipboard::putMetafile(const QByteArray& emf, const QByteArray& svg, const QImage& png) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setMimeData(MetafileMimeData(emf, svg, png));
  const QMimeData* taken = clipboard->mimeData();
  return taken != nullptr && taken->hasFormat(QStringLiteral("image/emf"));
}

// Works like putMetafile, but setImage wraps the picture itself, so the read-back asks for an
// image rather than for a named format.
bool SystemPictureClipboard::putImage(const QImage& image) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setImage(image);
  const QMimeData* taken = clipboard->mimeData();
  return taken != nullptr && taken->hasImage();
}

// Signals are connected last, after every control has its starting value, so that building the
// dialog does not make pictures from half a set of controls. The options are copied but the
// objects they point to are not, so those must outlive the dialog.
TForm2::TForm2(const Options& options, QWidget* parent) : QDialog(parent), options_(options) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("画像保存"));
  // CustomizeWindowHint drops the default title bar hints, so just the ones listed here remain:
  // title, system menu and close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  setFont(font);
  // After this, options_.clipboard can be used without asking whose it is. A clipboard passed in
  // stays the caller's; the fallback lives in ownClipboard_ as long as the dialog.
  if (options_.clipboard == nullptr) {
    ownClipboard_ = std::make_unique<SystemPictureClipboard>();
    options_.clipboard = ownClipboard_.get();
  }

  // The order of the captions matters: settings() reads id 1 as Bitmap and anything else as
  // Metafile.
  radioGroup1_ = RadioGroup(this, "RadioGroup1", QStringLiteral("画像"),
                            {QStringLiteral("WMF/EMF"), QStringLiteral("BMP")}, 0, kindButtons_);
  kindButtons_->button(0)->setToolTip(QStringLiteral("保存するときに WMF・EMF・SVG・PDF を選べます"));
  kindButtons_->button(1)->setToolTip(QStringLiteral("保存するときに BMP・PNG を選べます"));

  groupBox1_ = new QGroupBox(QStringLiteral("サイズ"), this);
  groupBox1_->setObjectName(QStringLiteral("GroupBox1"));
  radioButton1_ = new QRadioButton(QStringLiteral("現サイズ"), groupBox1_);
  radioButton1_->setObjectName(QStringLiteral("RadioButton1"));
  radioButton1_->setChecked(true);
  radioButton2_ = new QRadioButton(QStringLiteral("指定サイズ"), groupBox1_);
  radioButton2_->setObjectName(QStringLiteral("RadioButton2"));
  // The 16 is only a starting value; FormShow replaces both sides before the first picture is
  // made.
  upDown1_ = UpDown(groupBox1_, "UpDown1", "Edit1", kMinExportSide, kMaxExportSide, 16);
  upDown2_ = UpDown(groupBox1_, "UpDown2", "Edit2", kMinExportSide, kMaxExportSide, 16);
  auto* sizeLayout = new QGridLayout(groupBox1_);
  sizeLayout->addWidget(radioButton1_, 0, 0, 1, 2);
  sizeLayout->addWidget(radioButton2_, 1, 0, 1, 2);
  sizeLayout->addWidget(Caption(groupBox1_, "Label1", QStringLiteral("W")), 2, 0);
  sizeLayout->addWidget(upDown1_, 2, 1);
  sizeLayout->addWidget(Caption(groupBox1_, "Label2", QStringLiteral("H")), 3, 0);
  sizeLayout->addWidget(upDown2_, 3, 1);

  // The checked id goes straight into colourMode, so inserting or reordering captions changes what
  // the numbers mean to ::MakeImage.
  radioGroup3_ = RadioGroup(this, "RadioGroup3", QStringLiteral("色"),
                            {QStringLiteral("カラー"), QStringLiteral("白黒"), QStringLiteral("カラー反転")},
                            0, colourButtons_);

  groupBox2_ = new QGroupBox(QStringLiteral("背景色"), this);
  groupBox2_->setObjectName(QStringLiteral("GroupBox2"));
  colorBox1_ = new QComboBox(groupBox2_);
  colorBox1_->setObjectName(QStringLiteral("ColorBox1"));
  for (const StandardColour& standard : kStandardColours) {
    // The colour travels as item data, which settings() reads back with toUInt, so the rows can be
    // reordered without changing what is exported.
    colorBox1_->addItem(Swatch(standard.colour), QString::fromUtf8(standard.name), static_cast<uint>(standard.colour));
  }
  colorBox1_->setCurrentIndex(0);
  checkBox1_ = new QCheckBox(QStringLiteral("なし"), groupBox2_);
  checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
  auto* backgroundLayout = new QVBoxLayout(groupBox2_);
  backgroundLayout->addWidget(colorBox1_);
  backgroundLayout->addWidget(checkBox1_);

  radioGroup2_ = RadioGroup(this, "RadioGroup2", QStringLiteral("範囲"),
                            {QStringLiteral("現表示"), QStringLiteral("全図形")}, 0, rangeButtons_);

  groupBox3_ = new QGroupBox(QStringLiteral("ペンサイズ"), this);
  groupBox3_->setObjectName(QStringLiteral("GroupBox3"));
  upDown3_ = UpDown(groupBox3_, "UpDown3", "Edit3", 0, kMaxExportPenWidth, 0);
  auto* penLayout = new QVBoxLayout(groupBox3_);
  penLayout->addWidget(upDown3_);

  button1_ = new QPushButton(QStringLiteral("クリップボードにコピー"), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a number box
  // would then click one of them and copy or save.
  button1_->setAutoDefault(false);
  button2_ = new QPushButton(QStringLiteral("ファイルに保存"), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setAutoDefault(false);

  // Made without a parent because setWidget below hands the label to the scroll area, which then
  // owns it.
  image1_ = new QLabel;
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  previewArea_ = new QScrollArea(this);
  previewArea_->setWidget(image1_);
  // The label keeps the size MakeImage gives it, so a picture larger than the area scrolls.
  previewArea_->setWidgetResizable(false);
  previewArea_->setMinimumSize(320, 240);

  auto* controls = new QGridLayout;
  controls->addWidget(radioGroup1_, 0, 0);
  controls->addWidget(groupBox1_, 0, 1);
  controls->addWidget(radioGroup3_, 1, 0);
  controls->addWidget(groupBox2_, 1, 1);
  controls->addWidget(radioGroup2_, 2, 0);
  controls->addWidget(groupBox3_, 2, 1);
  controls->addWidget(button1_, 3, 0, 1, 2);
  controls->addWidget(button2_, 4, 0, 1, 2);
  // The empty row 5 takes the spare height and keeps the groups together at the top.
  controls->setRowStretch(5, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(previewArea_, 1);

  // Every change of a control makes the picture anew.
  const auto refresh = [this] { MakeImage(this); };
  // idClicked and clicked come from the user's action and not from setChecked, unlike the
  // valueChanged and currentIndexChanged signals below, which code can also set off.
  connect(kindButtons_, &QButtonGroup::idClicked, this, refresh);
  connect(rangeButtons_, &QButtonGroup::idClicked, this, refresh);
  connect(radioButton1_, &QRadioButton::clicked, this, refresh);
  connect(radioButton2_, &QRadioButton::clicked, this, refresh);
  for (QSpinBox* upDown : {upDown1_, upDown2_, upDown3_}) connect(upDown, &QSpinBox::valueChanged, this, refresh);
  connect(colorBox1_, &QComboBox::currentIndexChanged, this, refresh);
  connect(colourButtons_, &QButtonGroup::idClicked, this, refresh);
  connect(checkBox1_, &QCheckBox::clicked, this, refresh);
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TForm2::~TForm2() = default;

// A show event comes again whenever a hidden dialog is shown. Without shown_, FormShow would then
// overwrite the sizes the user has entered.
void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TForm2::FormShow() {
  {
    // Unblocked, each setValue could start a picture of its own, the first with the new width and
    // the old height. One MakeImage after the block covers both.
    const QSignalBlocker quiet1(upDown1_);
    const QSignalBlocker quiet2(upDown2_);
    upDown1_->setValue(options_.detailImageSize.width());
    upDown2_->setValue(options_.detailImageSize.height());
  }
  MakeImage(this);
  // Room for the first picture, within reason; larger ones scroll.
  const QSize frame(previewArea_->frameWidth() * 2, previewArea_->frameWidth() * 2);
  // A 1000 x 200 picture is cut to 720 x 200, then raised to 720 x 240, before the frame and 4
  // pixels are added. If the first picture failed, preview_ is still null and 320 x 240 remains.
  previewArea_->setMinimumSize(preview_.size().boundedTo(QSize(720, 540)).expandedTo(QSize(320, 240)) + frame + QSize(4, 4));
  adjustSize();
}

// With keyboard tracking off, value() holds the old number while typed digits are pending, so all
// three boxes are interpreted before they are read. Interpreting a changed number emits
// valueChanged, so MakeImage can run from inside this method although it is const.
ExportSettings TForm2::settings() const {
  ExportSettings settings;
  settings.kind = kindButtons_->checkedId() == 1 ? PictureKind::Bitmap : PictureKind::Metafile;
  settings.currentSize = radioButton1_->isChecked();
  // What was typed counts too, as the edit box shows it.
  upDown1_->interpretText();
  upDown2_->interpretText();
  upDown3_->interpretText();
  settings.givenWidth = upDown1_->value();
  settings.givenHeight = upDown2_->value();
  // checkedId is -1 when no button is checked; that becomes 0 here, and the two comparisons with 1
  // fall to Metafile and CurrentView in the same way.
  settings.colourMode = std::max(0, colourButtons_->checkedId());
  settings.background = static_cast<TColor>(colorBox1_->currentData().toUInt());
  settings.noBackground = checkBox1_->isChecked();
  settings.range = rangeButtons_->checkedId() == 1 ? ExportRange::WholeDrawing : ExportRange::CurrentView;
  settings.penWidth = upDown3_->value();
  return settings;
}

void TForm2::Button1Click() { MakeImage(button1_); }

void TForm2::Button2Click() {
  // Must come before MakeImage, which may open the save dialog through its hook and then needs the
  // types for the current kind.
  fileTypes_ = SaveFileTypes(settings().kind);
  MakeImage(button2_);
}

QString TForm2::saveStartFile() const {
  // An empty result tells runSaveDialog to leave the file dialog at its own starting place.
  if (options_.saveStart.isEmpty()) return QString();
  return options_.saveStart + SaveTypeExtension(settings().kind, 0);
}

// Called back from ::MakeImage through hooks.askSaveName. No value means the user cancelled;
// otherwise fileType is an index into fileTypes_.
std::optional<SaveAnswer> TForm2::runSaveDialog() {
  // A supplied askSaveName replaces the whole dialog, so saveStart and the filter handling below
  // play no part then.
  if (options_.askSaveName) return options_.askSaveName(fileTypes_);
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(fileTypes_);
  // Type 0 is preselected to agree with saveStartFile, which proposes type 0's extension. value(0)
  // gives an empty string if the list is empty.
  dialog.selectNameFilter(fileTypes_.value(0));
  // The overwrite question is Korvale's own, asked after the extension rules.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QString start = saveStartFile();
  if (!start.isEmpty()) {
    dialog.setDirectory(QFileInfo(start).path());
    dialog.selectFile(QFileInfo(start).fileName());
  }
  // The proposed name follows the type chosen, as long as it has a type's extension.
  const PictureKind kind = settings().kind;
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, kind, this](const QString& filter) {
    const QStringList selected = dialog.selectedFiles();
    if (selected.isEmpty()) return;
    const QFileInfo current(selected.first());
    // A folder, or a name for which UpperExtension finds nothing, is left as the user has it.
    if (current.isDir() || UpperExtension(current.fileName()).isEmpty()) return;
    const int type = std::max<int>(0, static_cast<int>(fileTypes_.indexOf(filter)));
    // completeBaseName drops just the last suffix, so from "plan.v2.emf" the part "plan.v2" is
    // kept and gets the new extension.
    dialog.selectFile(current.completeBaseName() + SaveTypeExtension(kind, type));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  SaveAnswer answer;
  answer.fileName = dialog.selectedFiles().first();
  // indexOf gives -1 for a filter that is not in the list, which becomes the first type.
  answer.fileType = std::max<int>(0, static_cast<int>(fileTypes_.indexOf(dialog.selectedNameFilter())));
  return answer;
}

// The sender decides what happens besides the preview: button1_ copies, button2_ saves, and any
// other object, the dialog itself included, just refreshes. The member hides the free function of
// the same name, hence the leading :: in the call.
void TForm2::MakeImage(QObject* sender) {
  ImageSender kind = ImageSender::Dialog;
  if (sender == button1_) kind = ImageSender::CopyButton;
  if (sender == button2_) kind = ImageSender::SaveButton;
  ImageExportHooks hooks;
  hooks.messages = options_.messages;
  hooks.clipboard = options_.clipboard;
  hooks.askSaveName = [this] { return runSaveDialog(); };
  try {
    const MakeImageResult result =
        ::MakeImage(*options_.model, *options_.view, options_.detailImageSize, settings(), kind, hooks);
    // Reached only when the call returns, so after an exception preview_ and the label both keep
    // the last good picture.
    preview_ = result.preview;
  } catch (const std::exception& failure) {
    // Nothing may cross the event loop; the dialog stays open.
    options_.messages->show(QString::fromLocal8Bit(failure.what()), QStringLiteral("エラー"), MessageIcon::Error,
                            MessageButtons::Ok);
    return;
  }
  image1_->setPixmap(QPixmap::fromImage(preview_));
  // The scroll area does not size the label, so it has to follow each new picture here.
  image1_->resize(preview_.size());
}
