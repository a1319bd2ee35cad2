#pragma once

#include "detail/navigation.h"
#include "model/drawing_model.h"

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>

// The order of the layer, text and view lists: the locale's collation with
// case ignored, so that names read in the user's language sort as that reader
// expects (kana by sound in any of their forms, full-width letters with the
// plain ones), not by UTF-16 code. A comparator: true when a sorts before b.
class ListOrder {
public:
  explicit ListOrder(const QLocale& locale = QLocale());
  bool operator()(const QString& a, const QString& b) const { return collator_.compare(a, b) < 0; }

private:
  QCollator collator_;
};

// The text list of a prepared drawing: the texts it shows, block contents
// and attributes included, each as drawn (special codes replaced, MTEXT
// formatting removed), containing the filter (case-sensitive; empty lists
// all), with their model indexes, in list order. Texts that show nothing are
// left out. The list at opening is this one with an empty filter.
struct ListedText {
  QString text;
  int index = 0;
};
QList<ListedText> FilterTexts(const DrawingModel& model, const QString& filter);

// The layer list's check marks into the model: each (stored name, checked).
// When any layer was switched on or off, the extents become those of what is
// now visible, so that the whole drawing (Home, the view box, printing the
// whole) shows what is switched on. The view itself is left as it is.
// Returns whether any layer changed.
struct LayerCheck {
  QString name;
  bool visible = true;
};
bool TakeLayerChecks(DrawingModel& model, ViewState& view, const QList<LayerCheck>& checks);

// The layer list shows a name with its "\U+XXXX" escapes decoded, as texts
// are shown; everything that looks a layer up keeps the name as stored.
QString LayerCaption(const QString& storedName);

// Where going to a text centres the view.
TAcadPoint TextJumpPoint(const TTextBlk& text);

// The view box: index 0, an unknown name or no choice shows the whole drawing
// (drawn in full), a named view its rectangle (culled). Saves the view first.
Redraw ApplyViewChoice(ViewState& view, const DrawingModel& model, int index, const QString& name);

// The arrowhead that marks a text's point at the centre c of a picture of
// the given height: tip at c, lying below and left of it.
QList<QPoint> TextMarker(QPoint centre, int height);
