/*
 * Draws a list row in layers: the style paints the row panel, the check box and the focus frame,
 * and between them a band is filled with the colour stored in the item's data. paint and sizeHint
 * both start from a copy of the option completed by initStyleOption, so they work with the same
 * font and caption. Both also use the two constants below, so a change to one of them moves the
 * drawing and the row size together.
 */
#include "app/layer_list.h"

#include "platform/qt_canvas.h"
#include "render/colours.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int kTextInset = 4;  // the name starts this far into its band
constexpr int kBandMargin = 1;  // the selection shows around the band

}  // namespace

void LayerItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();

  // Row background and selection as the list draws them, without any colour fill.
  opt.backgroundBrush = Qt::NoBrush;
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

  if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
    QStyleOptionViewItem check = opt;
    check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    // initStyleOption may already have set one of these bits, so all three are cleared and exactly
    // one is put back from checkState.
    check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    switch (opt.checkState) {
      case Qt::Checked: check.state |= QStyle::State_On; break;
      case Qt::PartiallyChecked: check.state |= QStyle::State_NoChange; break;
      case Qt::Unchecked: check.state |= QStyle::State_Off; break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
  }

  const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  const TColor colour = index.data(kLayerColourRole).toUInt();
  const QRect band = text.adjusted(0, kBandMargin, 0, -kBandMargin);
  painter->save();
  painter->fillRect(band, ToQColor(colour));
  // Outlined, so that a band as light as the list (white layers) still shows.
  painter->setPen(opt.palette.color(QPalette::Mid));
  // drawRect with a thin pen reaches one pixel beyond the given width and height: a band 20 high
  // is outlined with 19 and stays inside its fill.
  painter->drawRect(band.adjusted(0, 0, -1, -1));
  painter->setPen(ToQColor(ContrastColor(colour)));
  painter->setFont(opt.font);
  const QRect written = band.adjusted(kTextInset, 0, 0, 0);
  painter->drawText(written, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, written.width()));
  painter->restore();

  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    // Copies the base part shared by both option types, such as state and palette.
    focus.QStyleOption::operator=(opt);
    focus.rect = opt.rect;
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
}

QSize LayerItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // A font 15 pixels high needs 15 + 2 * 1 + 2 = 19; a greater height from the base class is kept.
  const int needed = opt.fontMetrics.height() + 2 * kBandMargin + 2;
  size.setHeight(std::max(size.height(), needed));
  size.setWidth(size.width() + kTextInset);
  return size;
}
