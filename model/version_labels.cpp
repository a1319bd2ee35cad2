/*
 * Turns version stamps into display labels through one table with a column for DWG and one for
 * DXF. Both functions share the exact-match lookup and differ in the column and in how they treat
 * an empty result.
 */
#include "model/version_labels.h"

namespace {

struct VersionRow {
  const char16_t* stamp;
  const char16_t* dwgLabel;
  const char16_t* dxfLabel;
};

// The columns differ only in the first four rows: AC1009 is "R12J" for a DWG but "GX-5/R12J" for a
// DXF.
constexpr VersionRow kVersionRows[] = {
    {u"AC1004", u"EX-Ⅱ", u"EX-?"},   {u"AC1005", u"GX-Ⅲ", u"GX-?"},
    {u"AC1006", u"GX-5", u"GX-3"},   {u"AC1009", u"R12J", u"GX-5/R12J"},
    {u"AC1012", u"R13J", u"R13J"},   {u"AC1013", u"R14", u"R14"},
    {u"AC1014", u"R14", u"R14"},     {u"AC1015", u"2000", u"2000"},
    {u"AC1018", u"2004", u"2004"},   {u"AC1021", u"2007", u"2007"},
    {u"AC1024", u"2010", u"2010"},   {u"AC1027", u"2013", u"2013"},
    {u"AC1032", u"2018", u"2018"},
};

const VersionRow* FindRow(const QString& stamp) {
  for (const VersionRow& row : kVersionRows) {
    if (stamp == QStringView(row.stamp)) return &row;
  }
  return nullptr;
}

}  // namespace

void DwgVersionLabel(const QString& stamp, QString& label) {
  const VersionRow* row = FindRow(stamp);
  label = row ? QString::fromUtf16(row->dwgLabel) : stamp;
}

void DxfVersionLabel(const QString& stamp, QString& label) {
  const VersionRow* row = FindRow(stamp);
  label = row ? QString::fromUtf16(row->dxfLabel) : stamp;
  // An empty stamp matches no row and is copied as it is, so it ends up here.
  if (label.isEmpty()) label = QStringLiteral("----");
}
