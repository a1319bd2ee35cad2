#pragma once

#include <QStyledItemDelegate>

// Data the layer list keeps on each item besides the caption it shows.
inline constexpr int kLayerColourRole = Qt::UserRole;     // the layer's screen colour (TColor)
inline constexpr int kLayerNameRole = Qt::UserRole + 1;   // the name as stored, for lookups

// Paints a layer row: the check box on the list's own background, where it
// reads in every colour, then the name on a band of the layer's colour in the
// colour that reads best on it. Rows are as high as the font needs, so that
// descenders and underscores ("L13_DOOR") show.
class LayerItemDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
