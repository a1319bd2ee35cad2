// The menus of the main window, with the captions users know. Commands not
// built yet are present and do nothing.
#include "app/main_window.h"

#include "app/help_page.h"
#include "app/output_export.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// The action belongs to the menu and comes back unconnected, so the caller can chain a shortcut or
// a check mark onto it. The name is read as Latin-1 and is not shown to the user.
QAction* Item(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// The menu bar's titles carry their access key after the caption, the way
// Japanese programs write it: "ファイル(&F)" opens with Alt+F.
QString WithAccessKey(const QString& caption, char key) {
  return caption + QStringLiteral("(&") + QLatin1Char(key) + QLatin1Char(')');
}

// A submenu is two objects, the menu and the action that opens it in its parent. Both get the
// name, so a search for either type finds it.
QMenu* Submenu(QMenu* parent, const char* name, const QString& caption) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

// Entries appear in the order of these calls. Meant to run once per window: a second run would add
// every menu again and append another set of slots to historyItems_. The converter caption is
// built from settings_.ExePath, so the settings must be loaded before this to show up in it.
void TForm1::buildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(WithAccessKey(QStringLiteral("ファイル"), 'F'));
  file->setObjectName(QStringLiteral("N1"));
  Item(file, "Open1", QStringLiteral("開く..."))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Item(file, "OpenFolder1", QStringLiteral("フォルダを開く..."))
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  file->addSeparator();
  Item(file, "N11", QStringLiteral("現フォルダを履歴に追加"));
  file->addSeparator();
  // The names and kHistorySlots go together: more names than slots do not compile, and fewer would
  // leave null pointers at the end of the array.
  const char* const historyNames[kHistorySlots] = {"N10",  "N21",  "N31",  "N41",  "N51",  "N61",  "N71",  "N81",
                                                   "N91",  "N101", "N111", "N121", "N131", "N141", "N151", "N161"};
  for (const char* name : historyNames) {
    QAction* slot = Item(file, name, QString());
    // The slots are created empty and hidden to hold their place in the menu, so that showing a
    // folder later takes just a caption and setVisible.
    slot->setVisible(false);
    historyItems_.append(slot);
  }
  // While all slots are hidden this separator directly follows the one above them, and QMenu by
  // default draws such neighbours as one line.
  historySeparator_ = file->addSeparator();
  historySeparator_->setObjectName(QStringLiteral("N2"));
  Item(file, "N12", QStringLiteral("現フォルダを履歴から削除"));
  file->addSeparator();
  QAction* wmf1 = Item(file, "WMF1", QStringLiteral("WMF/EMF・BMP作成"));
  // Starts disabled. The handler captures the window rather than the values, so the model, view,
  // picture size and path are those at the moment of the click.
  wmf1->setEnabled(false);
  connect(wmf1, &QAction::triggered, this,
          [this] { WMF1Click(this, model_, view_, detailImageWidget()->size(), *messages_, shownRawPath_); });
  file->addSeparator();
  // Leaving goes through the window's close, so its close event still runs and can refuse.
  connect(Item(file, "N5", QStringLiteral("終了")), &QAction::triggered, this, &QWidget::close);

  QMenu* batch = bar->addMenu(WithAccessKey(QStringLiteral("一括処理"), 'B'));
  batch->setObjectName(QStringLiteral("N6"));
  Item(batch, "BMP1", QStringLiteral("一覧用イメージ作成"));
  Item(batch, "N7", QStringLiteral("一覧用イメージ削除"));
  batch->addSeparator();
  Item(batch, "DXF1", QStringLiteral("DXF/DWG バージョン 取得"));
  Item(batch, "DXFDwgCodePage1", QStringLiteral("DXF DwgCodePage 取得"));
  batch->addSeparator();
  Item(batch, "DXFDwgCodePageANSI9321", QStringLiteral("DXF DwgCodePage を ANSI_932 に"))->setEnabled(false);
  batch->addSeparator();
  connect(Item(batch, "TextSearch1", QStringLiteral("文字列検索...")), &QAction::triggered, this,
          &TForm1::textSearch1Click);

  QMenu* print = bar->addMenu(WithAccessKey(QStringLiteral("印刷"), 'P'));
  print->setObjectName(QStringLiteral("N9"));
  connect(Item(print, "N13", QStringLiteral("一覧を印刷")), &QAction::triggered, this, &TForm1::n13Click);
  QAction* n24 = Item(print, "N24", QStringLiteral("詳細を印刷"));
  // Disabled at the start like WMF1; both work on the detail view.
  n24->setEnabled(false);
  connect(n24, &QAction::triggered, this, &TForm1::n24Click);
  print->addSeparator();
  Item(print, "N34", QStringLiteral("取り消し"));

  QMenu* insert = bar->addMenu(WithAccessKey(QStringLiteral("挿入"), 'I'));
  insert->setObjectName(QStringLiteral("N14"));
  Item(insert, "AutoCAD2", QStringLiteral("ターゲット CAD  へブロックとして挿入"));
  Item(insert, "AutoCAD1", QStringLiteral("ターゲット CAD へ分解挿入"));
  insert->addSeparator();
  Item(insert, "CAD2", QStringLiteral("ターゲット CAD"));
  insert->addSeparator();
  Item(insert, "N20", QStringLiteral("取り消し"));

  QMenu* view = bar->addMenu(WithAccessKey(QStringLiteral("表示"), 'V'));
  view->setObjectName(QStringLiteral("N22"));
  QAction* monochrome = Item(view, "N23", QStringLiteral("モノクロ表示"));
  monochrome->setCheckable(true);
  // triggered answers the user's choice and not setChecked, so code can set the check mark without
  // running n23Click.
  connect(monochrome, &QAction::triggered, this, &TForm1::n23Click);
  connect(Item(view, "Compare1", QStringLiteral("図面比較...")), &QAction::triggered, this, &TForm1::compare1Click);
  Item(view, "Measure1", QStringLiteral("計測"))->setCheckable(true);  // wired in measure_mode.cpp
  view->addSeparator();
  Item(view, "N28", QStringLiteral("フォルダツリービュー非表示"))->setCheckable(true);
  Item(view, "N32", QStringLiteral("ファイルリスト非表示"))->setCheckable(true);
  Item(view, "N33", QStringLiteral("画層・文字列非表示"))->setCheckable(true);
  view->addSeparator();
  // Adds its entries to this same menu, so the place of the call between the two separators
  // decides where they appear.
  buildEncodingMenu(view);
  view->addSeparator();
  Item(view, "N43", QStringLiteral("ツリービューのトップを「デスクトップ」に戻す"));
  Item(view, "N44", QStringLiteral("ツリービューのトップを「現フォルダ」に"));
  view->addSeparator();
  Item(view, "N47", QStringLiteral("ツリービューのトップを「デスクトップ」に（次回起動時も）"));
  Item(view, "N45", QStringLiteral("ツリービューのトップを「現フォルダ」に（次回起動時も）"));
  view->addSeparator();
  // The caption is worked out once, here. If the converter path changes later, the action's text
  // has to be set again.
  connect(Item(view, "eighaFileConverter1", ConverterItemCaption(settings_.ExePath, options_.defaultConverter)),
          &QAction::triggered, this, &TForm1::registerConverter);
  Item(view, "TeighaExePath1", QStringLiteral("TeighaExePath="));
  Item(view, "TeighaFileConverter2", QStringLiteral("変換中 TeighaFileConverter を表示"))->setCheckable(true);

  QMenu* list = bar->addMenu(WithAccessKey(QStringLiteral("一覧イメージ"), 'L'));
  list->setObjectName(QStringLiteral("SQ1"));
  QMenu* dwgImage = Submenu(list, "DWGIMAGE", QStringLiteral("DWG イメージ"));
  // An action group is exclusive by default, so checking one of the three clears the others. None
  // is checked here, so the group starts without a choice. The group belongs to the window, while
  // the actions stay with their menu.
  auto* bltGroup = new QActionGroup(this);
  // Only the first element spells out std::pair: the loop takes its element type from it and the
  // bare braces convert to that. Reordering the list must keep the type on the first one.
  for (const auto& [name, caption] : {std::pair{"N62", "ハーフトーン"}, {"N60", "白を強調"}, {"N63", "黒を強調"}}) {
    QAction* item = Item(dwgImage, name, QString::fromUtf8(caption));
    item->setCheckable(true);
    bltGroup->addAction(item);
  }
  QMenu* dwgClip = Submenu(list, "DWG1", QStringLiteral("DWG イメージ =拡大"));
  auto* clipGroup = new QActionGroup(this);
  for (const auto& [name, caption] : {std::pair{"N65", "拡大"}, {"N66", "そのまま"}}) {
    QAction* item = Item(dwgClip, name, QString::fromUtf8(caption));
    item->setCheckable(true);
    clipGroup->addAction(item);
  }
  list->addSeparator();
  QMenu* size = Submenu(list, "N38", QStringLiteral("一覧イメージサイズ"));
  auto* sizeGroup = new QActionGroup(this);
  for (const auto& [name, caption] : {std::pair{"N200x1601", "200 x 160"}, {"N160x1301", "160 x 130"},
                                      {"N100x881", "100 x  88"}, {"N80x761", " 80 x  76"}}) {
    // These captions are plain ASCII, so fromLatin1 is enough, while the Japanese ones in the
    // loops above need fromUtf8. The extra spaces pad the two-digit numbers to three places.
    QAction* item = Item(size, name, QString::fromLatin1(caption));
    item->setCheckable(true);
    sizeGroup->addAction(item);
  }
  list->addSeparator();
  Item(list, "N50", QStringLiteral("イメージ再作成"));
  list->addSeparator();
  QMenu* symbols = Submenu(list, "SQ2", QStringLiteral("SQシンボル"));
  // Unlike the choices above, these two are in no action group, so each is ticked on its own and
  // both can be on together.
  Item(symbols, "NEWJIS1", QStringLiteral("NEWJIS"))->setCheckable(true);
  Item(symbols, "OLDJIS1", QStringLiteral("OLDJIS"))->setCheckable(true);

  QMenu* help = bar->addMenu(WithAccessKey(QStringLiteral("ヘルプ"), 'H'));
  help->setObjectName(QStringLiteral("N15"));
  // A lambda is needed because triggered passes a bool, while ShowOperationHelp wants the window
  // as the parent of its page.
  connect(Item(help, "OperationHelp1", QStringLiteral("操作方法")), &QAction::triggered, this,
          [this] { ShowOperationHelp(this); });
  help->addSeparator();
  connect(Item(help, "N16", QStringLiteral("バージョン情報")), &QAction::triggered, this, &TForm1::showAboutBox);

  // The two popup menus are not on the menu bar and no member keeps them. The window owns them,
  // and their object names are what they can be found by.
  auto* thumbnails = new QMenu(this);
  thumbnails->setObjectName(QStringLiteral("PopupMenu1"));
  Item(thumbnails, "N17", QStringLiteral("ターゲット CAD へブロックとして挿入"));
  Item(thumbnails, "N18", QStringLiteral("ターゲット CAD へ分解挿入"));
  thumbnails->addSeparator();
  Item(thumbnails, "CAD1", QStringLiteral("ターゲット CAD"));
  auto* tree = new QMenu(this);
  tree->setObjectName(QStringLiteral("PopupMenu2"));
  Item(tree, "N39", QStringLiteral("トップを「デスクトップ」に戻す"));
  Item(tree, "N40", QStringLiteral("トップを現フォルダに"));
}
