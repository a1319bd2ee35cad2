/*
 * Checks the text rules behind the exchange with a CAD, with no bus and no CAD running. They cover
 * turning a ProgID into a D-Bus name, the insert command and the file names it may hold, the block
 * name, and the choice of state object.
 */
#include "cad/bus_name.h"
#include "cad/insert_to_cad.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ProgIdBusName, EscapesWhatABusNameCannotHold) {
  // Each UTF-8 byte that is not a letter or digit becomes an underscore and two hex digits. A
  // digit that starts an element is escaped too, so "23" becomes "_32" followed by "3". An empty
  // element becomes a single underscore.
  const std::pair<const char*, const char*> cases[] = {
      {"BricscadApp.AcadApplication", "org.korvale.ProgId.BricscadApp.AcadApplication"},
      {"Gcad.Application.23", "org.korvale.ProgId.Gcad.Application._323"},
      {"ZWCAD.Application_2025", "org.korvale.ProgId.ZWCAD.Application_5F2025"},
      {"AutoCAD.Application.24.3", "org.korvale.ProgId.AutoCAD.Application._324._33"},
      {"Odd-Name..X", "org.korvale.ProgId.Odd_2DName._.X"},
      {"図面.App", "org.korvale.ProgId._E5_9B_B3_E9_9D_A2.App"},
  };
  for (const auto& [progId, busName] : cases) {
    EXPECT_EQ(ProgIdToBusName(QString::fromUtf8(progId)), QString::fromUtf8(busName)) << progId;
  }
  // A D-Bus name may have at most 255 characters, so an overlong ProgID gives an empty name.
  EXPECT_TRUE(ProgIdToBusName(QString(300, QLatin1Char('A'))).isEmpty());
}

TEST(ProgIdBusName, DifferentProgIdsNeverShareAName) {
  // These would collide if underscores were kept: "A.5F" gives "A._35F", while "A._35F" gives
  // "A._5F35F".
  const QStringList progIds{QStringLiteral("A._"), QStringLiteral("A._5F"), QStringLiteral("A.5F"),
                            QStringLiteral("A."),  QStringLiteral("A.__"),  QStringLiteral("A._35F")};
  QSet<QString> names;
  for (const QString& progId : progIds) names.insert(ProgIdToBusName(progId));
  EXPECT_EQ(names.size(), progIds.size());
}

TEST(InsertCommand, TextIsSentExactlyAndUnsafeNamesAreRefused) {
  EXPECT_EQ(InsertCommandText(QStringLiteral("/home/a/Plan-01.dxf")),
            QStringLiteral("-INSERT\r\"/home/a/Plan-01.dxf\"\rS 1 R 0\r"));
  // A quote would end the quoted path and a carriage return would act as Enter. The "\x1b" literal
  // is split because the following b would be read as another hex digit.
  const std::pair<QString, bool> names[] = {
      {QStringLiteral("/home/a/図面 01.dxf"), true},  {QStringLiteral("/home/a/a\"b.dxf"), false},
      {QStringLiteral("/home/a/a\rb.dxf"), false},    {QStringLiteral("/home/a/a\nb.dxf"), false},
      {QStringLiteral("/home/a/a\tb.dxf"), false},    {QStringLiteral("/home/a/a\x1b" "b.dxf"), false},
      {QStringLiteral("/home/a/a\u2028b.dxf"), false}, {QStringLiteral("/home/a/it's.dxf"), true},
  };
  for (const auto& [name, safe] : names) EXPECT_EQ(IsSafeInsertFileName(name), safe) << name.toStdString();
}

TEST(InsertCommand, BlockNameIsTheFileNameWithoutFolderAndExtension) {
  EXPECT_EQ(InsertedBlockName(QStringLiteral("/d/Plan-01.dxf")), QStringLiteral("Plan-01"));
  // Only the last extension is removed.
  EXPECT_EQ(InsertedBlockName(QStringLiteral("/d/a.b.DWG")), QStringLiteral("a.b"));
  EXPECT_EQ(PurgeFailedMessage(QStringLiteral("Plan-01")), QStringLiteral("ブロック名: Plan-01 をパージできませんでした."));
}

TEST(StateObject, ChosenByGcadAndZwcadRule) {
  // Gcad versions are compared as numbers: 9 is below 24 although it sorts after it as text. A
  // missing number counts as old, and the prefix must match in case.
  const std::pair<const char*, const char*> cases[] = {
      {"Gcad.Application.23", "GetGcadState"},   {"Gcad.Application.24", "GetAcadState"},
      {"Gcad.Application.25", "GetAcadState"},   {"Gcad.Application", "GetGcadState"},
      {"Gcad.Application.9", "GetGcadState"},    {"ZWCAD.Application", "GetZcadState"},
      {"ZWCAD.Application.2025", "GetZcadState"}, {"gcad.application.23", "GetAcadState"},
      {"BricscadApp.AcadApplication", "GetAcadState"}, {"AutoCAD.Application.24", "GetAcadState"},
  };
  for (const auto& [progId, member] : cases) {
    EXPECT_EQ(StateObjectMember(QString::fromLatin1(progId)), QString::fromLatin1(member)) << progId;
  }
}

}  // namespace
