#include "converter/dxf_repair.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Crlf(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const std::string kLayers = Crlf(
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
    "  0\nLAYER\n  5\n10\n  2\n0\n 70\n     0\n 62\n    -7\n"
    "  0\nLAYER\n  5\n27a\n  2\nHidden\n 70\n     0\n 62\n    -7\n"
    "  0\nLAYER\n  5\n27B\n  2\nRed\n 70\n     0\n 62\n     1\n"
    "  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nHidden\n 62\n    -3\n  0\nENDSEC\n  0\nEOF\n");

// Every layer is written as off: only those the drawing switched off stay so.
TEST(DxfRepair, LayersAreOnUnlessTheDrawingSwitchedThemOff) {
  const RepairedDxf repaired = RepairDxf(kLayers, DxfRepair{.offLayers = {"27A", "27B"}});
  ASSERT_TRUE(repaired.complete);
  EXPECT_EQ(repaired.layersMended, 2);
  EXPECT_NE(repaired.text.find("  5\r\n10\r\n  2\r\n0\r\n 70\r\n     0\r\n 62\r\n     7\r\n"), std::string::npos);
  EXPECT_NE(repaired.text.find("  2\r\nHidden\r\n 70\r\n     0\r\n 62\r\n    -7\r\n"), std::string::npos);
  EXPECT_NE(repaired.text.find("  2\r\nRed\r\n 70\r\n     0\r\n 62\r\n    -1\r\n"), std::string::npos);
  // An entity's colour is not a layer's state.
  EXPECT_NE(repaired.text.find("  8\r\nHidden\r\n 62\r\n    -3\r\n"), std::string::npos);
  // A number no colour can be is left as it stands.
  const std::string odd = Crlf("  0\nLAYER\n  5\n10\n 62\n-2147483648\n  0\nEOF\n");
  EXPECT_EQ(RepairDxf(odd, DxfRepair{}).text, odd);
}

// A line break inside a value would end the value and shift every pair after
// it; it becomes a paragraph in an MTEXT and a space elsewhere.
TEST(DxfRepair, LineBreaksInsideValuesKeepThePairsInStep) {
  const struct {
    const char* what;
    std::string dxf;
    std::string expected;  // a run of pairs that must appear
    int mended;
  } cases[] = {
      {"lone LF in a TEXT", Crlf("  0\nTEXT\n  1\n") + "one\ntwo" + Crlf("\n  0\nEOF\n"), Crlf("  1\none two\n  0\nEOF\n"), 1},
      {"lone CR in a TEXT", Crlf("  0\nTEXT\n  1\n") + "one\rtwo" + Crlf("\n  0\nEOF\n"), Crlf("  1\none two\n  0\nEOF\n"), 1},
      {"LF in an MTEXT", Crlf("  0\nMTEXT\n  1\n") + "one\ntwo" + Crlf("\n  0\nEOF\n"), Crlf("  1\none\\Ptwo\n  0\nEOF\n"), 1},
      {"CR LF in an MTEXT", Crlf("  0\nMTEXT\n  3\none\ntwo\n  1\nend\n  0\nEOF\n"),
       Crlf("  3\none\\Ptwo\n  1\nend\n  0\nEOF\n"), 1},
      {"nothing to mend", Crlf("  0\nTEXT\n  1\none two\n  0\nEOF\n"), Crlf("  1\none two\n  0\nEOF\n"), 0},
  };
  for (const auto& c : cases) {
    const RepairedDxf repaired = RepairDxf(c.dxf, DxfRepair{});
    ASSERT_TRUE(repaired.complete) << c.what;
    EXPECT_NE(repaired.text.find(c.expected), std::string::npos) << c.what << ": " << repaired.text;
    EXPECT_EQ(repaired.breaksMended, c.mended) << c.what;
  }
}

// Output that stops before EOF (a converter that died while writing) is
// never taken for a drawing.
TEST(DxfRepair, AnUnfinishedDxfIsNotComplete) {
  for (const std::string& dxf : {std::string(), kLayers.substr(0, kLayers.size() / 2),
                                 kLayers.substr(0, kLayers.rfind("EOF")), std::string("garbage")}) {
    EXPECT_FALSE(RepairDxf(dxf, DxfRepair{}).complete) << dxf;
  }
}

TEST(DxfRepair, OnlyR13ToR2018AreConverted) {
  for (const char* stamp : {"AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    EXPECT_TRUE(IsConvertibleDwgStamp(stamp)) << stamp;
  }
  for (const char* stamp : {"AC1.40", "AC2.10", "AC1004", "AC1009", "AC1040", "Autoca", ""}) {
    EXPECT_FALSE(IsConvertibleDwgStamp(stamp)) << stamp;
  }
}

}  // namespace
