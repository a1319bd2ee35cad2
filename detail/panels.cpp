/*
 * Works behind the text, layer and view lists: it filters and sorts texts, takes over layer
 * checks, and moves the view to a chosen text or named view. The extents link two of these, since
 * TakeLayerChecks recomputes them and ApplyViewChoice later fits the whole drawing to them.
 */
#include "detail/panels.h"

#include "model/unicode_escapes.h"
#include "render/colours.h"
#include "render/text_layout.h"

#include <algorithm>

ListOrder::ListOrder(const QLocale& locale) : collator_(locale) {
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

QList<ListedText> FilterTexts(const DrawingModel& model, const QString& filter) {
  QList<ListedText> listed;
  for (qsizetype i = 0; i < model.EntTextAry.size(); ++i) {
    const TTextBlk& text = model.EntTextAry[i];
    if (!IsListedText(text)) continue;
    QString shown = ShownText(text);
    if (shown.trimmed().isEmpty()) continue;
    if (!filter.isEmpty() && !shown.contains(filter, Qt::CaseSensitive)) continue;
    // The model index travels with the text, so sorting does not lose which entity a row stands
    // for.
    listed.append({std::move(shown), static_cast<int>(i)});
  }
  const ListOrder order;
  // Texts that compare equal, such as repeated ones, stay in model order.
  std::stable_sort(listed.begin(), listed.end(),
                   [&order](const ListedText& a, const ListedText& b) { return order(a.text, b.text); });
  return listed;
}

bool TakeLayerChecks(DrawingModel& model, ViewState& view, const QList<LayerCheck>& checks) {
  bool changed = false;
  for (const LayerCheck& check : checks) {
    // Layers already in the wanted state are passed over, so an unchanged list costs no new
    // extents.
    if (LayerVisibleByName(model, check.name) == check.visible) continue;
    SetLayerVisible(model, check.name, check.visible);
    changed = true;
  }
  if (!changed) return false;
  const WorldBox extents = ComputeExtents(model);
  view.ExtMin = extents.min;
  view.ExtMax = extents.max;
  return true;
}

QString LayerCaption(const QString& storedName) { return ShownName(storedName); }

TAcadPoint TextJumpPoint(const TTextBlk& text) {
  if (text.mtflag || text.code71 > 0) return text.pt10;  // an MTEXT's pt11 is a direction
  // Left, aligned and fit texts on the baseline start at pt10. For 72 = 3 this differs from
  // TextReferencePoint, which gives pt11.
  if ((text.code72 == 0 || text.code72 == 3 || text.code72 == 5) && text.code73 == 0) return text.pt10;
  return text.pt11;
}

Redraw ApplyViewChoice(ViewState& view, const DrawingModel& model, int index, const QString& name) {
  // Index 0 never searches by name, so a view named like that entry cannot be taken for it.
  const int found = index >= 1 ? ViewIndexOf(model, name) : -1;
  SaveView(view);
  if (found < 0) {
    view.FitWidth = static_cast<double>(view.ExtMax.x - view.ExtMin.x);
    view.FitHeight = static_cast<double>(view.ExtMax.y - view.ExtMin.y);
    view.ViewCenter.x = (view.ExtMax.x + view.ExtMin.x) / 2;
    view.ViewCenter.y = (view.ExtMax.y + view.ExtMin.y) / 2;
    return Redraw::DrawAll;
  }
  const TViewTbl& named = model.ViewAry[found];
  view.FitWidth = named.width;
  view.FitHeight = named.height;
  view.ViewCenter = named.center;
  return Redraw::Culled;
}

QList<QPoint> TextMarker(QPoint c, int height) {
  // A height of 80 gives q = 10 and the points c, (-10,+5), (-5,+10) from c, and c again to close
  // the outline; below 8 pixels they all fall on c.
  const int q = height / 8;
  return {c, {c.x() - q, c.y() + q / 2}, {c.x() - q / 2, c.y() + q}, c};
}
