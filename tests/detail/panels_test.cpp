/*
 * Exercises the text, layer and view lists of the detail window through plain functions, with no
 * widgets. FilterTexts turns the texts of a hand-built DrawingModel into sorted ListedText rows,
 * while TakeLayerChecks and ApplyViewChoice also update the ViewState passed to them. LayerCaption
 * and ListOrder deal with names alone. One test replaces the default locale of the whole process
 * for a while, because FilterTexts takes its sort order from there.
 */
#include "detail/panels.h"

#include "render/view.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>

namespace {

// The points pt10 and pt11 differ, so a jump point of (1, 1) or (2, 2) shows which of them was
// used.
TTextBlk Text(const char* str, int h, int v, int attachment = 0, int flags = 0) {
  TTextBlk t;
  t.str = QString::fromUtf8(str);
  t.code72 = static_cast<std::int16_t>(h);
  t.code73 = static_cast<std::int16_t>(v);
  t.code71 = static_cast<std::int16_t>(attachment);
  t.code70 = static_cast<std::int16_t>(flags);
  t.pt10 = {1, 1, 0};
  t.pt11 = {2, 2, 0};
  return t;
}

TEST(Panels, TextFilter) {
  DrawingModel model;
  for (const char* s : {"配管B", "valve", "配管A", "Valve 2"}) model.EntTextAry.push_back(Text(s, 0, 0));
  // Contains 配管 too, yet flag 1 keeps it out: four rows without a filter, and two rather than
  // three for 配管.
  model.EntTextAry.push_back(Text("配管 hidden attribute", 0, 0, 0, 1));
  const auto all = FilterTexts(model, QString());
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[0].text, QStringLiteral("valve"));
  EXPECT_EQ(all[2].text, QStringLiteral("配管A"));
  EXPECT_EQ(all[2].index, 2);
  EXPECT_EQ(FilterTexts(model, QStringLiteral("配管")).size(), 2);
  EXPECT_EQ(FilterTexts(model, QStringLiteral("valve")).size(), 1);  // case-sensitive
  EXPECT_TRUE(FilterTexts(model, QStringLiteral("nothing")).isEmpty());
}

// The list holds what the drawing shows, as drawn: MTEXT without its
// formatting, special codes replaced; nothing hidden, in paper space or empty.
TEST(Panels, TextListShowsTextsAsDrawn) {
  DrawingModel model;
  // The font code, the \T code and the braces vanish and \P becomes a space, which leaves 株式会社 設計
  // 図面.
  TTextBlk mtext = Text("{\\fArial|b1;\\T1.00;株式会社} 設計\\P図面", 0, 0);
  mtext.mtflag = true;
  model.EntTextAry.push_back(mtext);
  model.EntTextAry.push_back(Text("%%c20", 0, 0));
  TTextBlk paper = Text("paper space", 0, 0);
  paper.code67 = 1;
  model.EntTextAry.push_back(paper);
  TTextBlk invisible = Text("invisible", 0, 0);
  invisible.code60 = 1;
  model.EntTextAry.push_back(invisible);
  TTextBlk preset = Text("preset attribute", 0, 0, 0, 8);
  preset.atflag = true;
  model.EntTextAry.push_back(preset);
  TTextBlk hidden = Text("hidden attribute", 0, 0, 0, 1);
  hidden.atflag = true;
  model.EntTextAry.push_back(hidden);
  // Nothing remains once the height code and the braces are removed, so it gets no row.
  TTextBlk empty = Text("{\\H2;}", 0, 0);
  empty.mtflag = true;
  model.EntTextAry.push_back(empty);
  QStringList shown;
  for (const ListedText& listed : FilterTexts(model, QString())) shown << listed.text;
  // Sorting again by plain character values makes the comparison independent of the locale.
  shown.sort();
  EXPECT_EQ(shown, (QStringList{QStringLiteral("preset attribute"), QStringLiteral("Φ20"), QStringLiteral("株式会社 設計 図面")}));
  // The filter looks at the text as shown.
  ASSERT_EQ(FilterTexts(model, QStringLiteral("社 設")).size(), 1);
  // The stored text has a closing brace between 社 and the space, so a match shows that the search
  // runs on the stripped form.
  EXPECT_EQ(FilterTexts(model, QStringLiteral("社 設"))[0].index, 0);
  EXPECT_TRUE(FilterTexts(model, QStringLiteral("\\T")).isEmpty());
}

// Switching a layer on or off makes the extents those of what is visible.
TEST(Panels, LayerChecksRecomputeTheExtents) {
  DrawingModel model;
  for (const char* name : {"0", "FAR"}) {
    TLayer layer;
    layer.Name = QString::fromLatin1(name);
    model.LayerAry.push_back(layer);
  }
  model.LayerAry[1].visible = false;  // off in the file
  // Its start stays at the default, the origin, which holds ExtMin at zero in all three steps.
  TAcadLineBlk near;
  near.layer = QStringLiteral("0");
  near.ed = {10, 10, 0};
  TAcadLineBlk far;
  far.layer = QStringLiteral("FAR");
  far.st = {100, 100, 0};
  far.ed = {200, 150, 0};
  model.EntLineAry.push_back(near);
  model.EntLineAry.push_back(far);
  ViewState view;
  // These are the extents of layer 0 alone, as FAR starts switched off; the first step must leave
  // them as they are.
  view.ExtMax = {10, 10, 0};
  const struct {
    const char* what;
    bool farVisible;
    bool changed;
    TAcadPoint extMax;
  } steps[] = {
      {"nothing changed", false, false, {10, 10, 0}},
      {"the far layer switched on", true, true, {200, 150, 0}},
      {"and off again", false, true, {10, 10, 0}},
  };
  // Model and view carry over, so a change is measured against the state the step before left.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(TakeLayerChecks(model, view, {{QStringLiteral("0"), true}, {QStringLiteral("FAR"), step.farVisible}}),
              step.changed);
    EXPECT_EQ(model.LayerAry[1].visible, step.farVisible);
    EXPECT_EQ(view.ExtMin, (TAcadPoint{0, 0, 0}));
    EXPECT_EQ(view.ExtMax, step.extMax);
  }
}

// Names sort as a Japanese reader looks them up: kana by their sounds
// whatever their form (hiragana, katakana, half-width), full-width letters
// with their plain ones, case ignored, kanji after kana.
TEST(Panels, ListsSortAsTheLocaleCollates) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  const struct {
    const char* what;
    QStringList names;
    QStringList sorted;
  } cases[] = {
      {"case ignored", {"b", "A", "a"}, {"A", "a", "b"}},
      {"katakana among hiragana", {"か", "ア", "い"}, {"ア", "い", "か"}},
      {"half-width katakana", {"キッチン", "ｶｲﾀﾞﾝ", "ｱｲ", "あう"}, {"ｱｲ", "あう", "ｶｲﾀﾞﾝ", "キッチン"}},
      {"full-width letters", {"c", "Ｂ", "a"}, {"a", "Ｂ", "c"}},
      {"kana before kanji", {"中心線", "ちゅうしん", "会議室"}, {"ちゅうしん", "会議室", "中心線"}},
  };
  for (const auto& c : cases) {
    QStringList names = c.names;
    // A and a compare as equal, so a stable sort is needed to keep them in the order given.
    std::stable_sort(names.begin(), names.end(), ListOrder(japanese));
    EXPECT_EQ(names, c.sorted) << c.what;
  }
  // The text list follows the locale of the session.
  const QLocale session;
  // The default locale is shared by the whole process, so the old one is saved first and put back
  // before the check; otherwise later tests would sort the Japanese way.
  QLocale::setDefault(japanese);
  DrawingModel model;
  for (const char* s : {"中心線", "キッチン", "ｶｲﾀﾞﾝ", "あい"}) model.EntTextAry.push_back(Text(s, 0, 0));
  QStringList listed;
  for (const ListedText& text : FilterTexts(model, QString())) listed << text.text;
  QLocale::setDefault(session);
  EXPECT_EQ(listed, (QStringList{"あい", "ｶｲﾀﾞﾝ", "キッチン", "中心線"}));
}

// A non-zero h or v selects pt11, but the attachment 7 in the last case overrides both and selects
// pt10.
TEST(Panels, JumpPoints) {
  EXPECT_EQ(TextJumpPoint(Text("a", 0, 0)), (TAcadPoint{1, 1, 0}));     // left, baseline
  EXPECT_EQ(TextJumpPoint(Text("a", 1, 0)), (TAcadPoint{2, 2, 0}));     // centred
  EXPECT_EQ(TextJumpPoint(Text("a", 0, 3)), (TAcadPoint{2, 2, 0}));     // top-left
  EXPECT_EQ(TextJumpPoint(Text("a", 2, 1, 7)), (TAcadPoint{1, 1, 0}));  // multi-line: insertion point
}

// An escape is replaced when four hex digits, of either case, follow \U+ as a code point or \M+1
// as a two-byte character: \M+195C7 is the bytes 95 C7, which are 壁 in code page 932. Anything
// else stays as typed.
TEST(Panels, LayerCaptionsDecodeEscapes) {
  const struct {
    const char* stored;
    QString caption;
  } cases[] = {
      {"Zeichenfl\\U+00e4che", QStringLiteral("Zeichenfläche")},
      {"\\U+58C1_\\U+7DDA", QStringLiteral("壁_線")},
      {"L13_DOOR", QStringLiteral("L13_DOOR")},
      {"bad\\U+00zz", QStringLiteral("bad\\U+00zz")},  // not four hex digits: kept
      {"\\M+195C7_\\M+190FC", QStringLiteral("壁_線")},         // code page 932 by \M+1
      {"\\M+1XYZW", QStringLiteral("\\M+1XYZW")},               // broken: kept
      {"\\U+58C1\\M+190FC", QStringLiteral("壁線")},            // both forms in one name
  };
  for (const auto& c : cases) EXPECT_EQ(LayerCaption(QString::fromUtf8(c.stored)), c.caption) << c.stored;
}

TEST(Panels, ViewChoices) {
  DrawingModel model;
  model.ViewAry.push_back({QStringLiteral("A"), {10, 20, 0}, 5, 6, 0});
  ViewState view;
  view.ExtMin = {0, 0, 0};
  view.ExtMax = {100, 50, 0};
  ZoomToExtents(view);
  EXPECT_EQ(ApplyViewChoice(view, model, 1, QStringLiteral("A")), Redraw::Culled);
  EXPECT_EQ(view.FitWidth, 6);
  EXPECT_EQ(view.ViewCenter, (TAcadPoint{10, 20, 0}));
  EXPECT_EQ(ApplyViewChoice(view, model, 0, QStringLiteral("*AllView*")), Redraw::DrawAll);
  EXPECT_EQ(view.PrevFitWidth, 6);
  // Choosing the whole drawing again saves the current view again, so 100 replaces the 6 of view
  // A.
  ApplyViewChoice(view, model, 0, QStringLiteral("*AllView*"));
  EXPECT_EQ(view.PrevFitWidth, 100);  // the previous view is now the whole drawing
  // The name decides, not the index: 1 led to view A above, but an unknown name gives the same
  // full redraw as the whole drawing.
  EXPECT_EQ(ApplyViewChoice(view, model, 1, QStringLiteral("NoView")), Redraw::DrawAll);
  // A closed triangle: the given point, corners at (-20, +10) and (-10, +20) from it, then the
  // given point again.
  EXPECT_EQ(TextMarker({100, 80}, 160), (QList<QPoint>{{100, 80}, {80, 90}, {90, 100}, {100, 80}}));
}

}  // namespace
