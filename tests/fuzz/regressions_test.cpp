// Replays every input a fuzz target once failed on, through the target's own
// function: each must run without a crash, a sanitizer report or a hang.
#include "fuzz/fuzz_targets.h"

#include "model/dxf_pair_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Input {
  std::string root;  // regressions or seeds
  std::string folder;
  std::string name;
};

// Printed as its folder and file when a test names it.
[[maybe_unused]] void PrintTo(const Input& input, std::ostream* out) { *out << input.folder << "/" << input.name; }

// The files a target's findings were kept in, and its seeds: a seed that
// breaks a target's promise is a finding too.
std::vector<Input> RegressionInputs() {
  std::vector<Input> inputs;
  for (const char* root : {KORVALE_FUZZ_REGRESSIONS, KORVALE_FUZZ_SEEDS}) {
    for (const FuzzTarget& target : FuzzTargets()) {
      const QDir dir(QString::fromUtf8(root) + QLatin1Char('/') + QString::fromLatin1(target.name));
      for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        inputs.push_back({root, target.name, name.toStdString()});
      }
    }
  }
  return inputs;
}

class FuzzRegression : public testing::TestWithParam<Input> {};

TEST_P(FuzzRegression, RunsThroughItsTarget) {
  const Input& input = GetParam();
  QFile file(QStringLiteral("%1/%2/%3").arg(QString::fromStdString(input.root), QString::fromStdString(input.folder),
                                             QString::fromStdString(input.name)));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const FuzzFunction run = FindFuzzTarget(input.folder);
  ASSERT_NE(run, nullptr) << "no fuzz target for the folder " << input.folder;
  run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(RegressionInputs()),
                         [](const testing::TestParamInfo<Input>& info) {
                           const bool seed = info.param.root == KORVALE_FUZZ_SEEDS;
                           std::string name = (seed ? "seed_" : "") + info.param.folder + "_" + info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(FuzzRegressions, TheReaderHasItsInputs) {
  EXPECT_FALSE(QDir(QStringLiteral(KORVALE_FUZZ_REGRESSIONS "/dxf_reader")).isEmpty());
}

TEST(FuzzRegressions, EveryFolderBelongsToATarget) {
  const QDir dir(QStringLiteral(KORVALE_FUZZ_REGRESSIONS));
  for (const QString& folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    EXPECT_NE(FindFuzzTarget(folder.toStdString()), nullptr) << folder.toStdString() << " is replayed by no target";
  }
}

// Hostile inputs too big to keep as files are made here and replayed the same
// way: each must finish (the test's time limit catches a hang) without a
// crash or a sanitizer report.

std::string Repeated(std::string_view text, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + text.size());
  while (out.size() < bytes) out += text;
  return out;
}

std::string LwPolylineOfAMillionVertices() {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n1000000\n70\n1\n";
  dxf.reserve(16 << 20);
  for (int i = 0; i < 1'000'000; ++i) {
    dxf += "10\n" + std::to_string(i % 1000) + "\n20\n" + std::to_string(i / 1000) + "\n";
  }
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

// A value line of one byte more than any line may have, without a line end:
// what a value claiming gigabytes comes to, as the reader stops there.
std::string ValueLineLongerThanAnyLine() {
  return "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n1\n" + std::string(kMaxDxfLineLength + 1, 'x');
}

// Formatting nested ten thousand deep, with stacking, fonts and line breaks,
// repeated to ten megabytes.
std::string NestedMtextFormatting() {
  const std::string open = Repeated("{\\fArial|b1|i0|c128|p34;{\\H2.5x;{\\C1;\\S1^2;\\W0.8;", 400'000);
  const std::string close(open.size() / 10, '}');
  return Repeated(open + "text\\P%%c\\U+8A66\\M+18A8A^J" + close, 10 << 20);
}

// Stacks that never find their ";": each once searched to the end of the text.
std::string StacksWithoutTheirSemicolon() { return Repeated("\\S1/2", 10 << 20); }

// An MTEXT whose string is the one above, in chunks of 250 as drawings hold it.
std::string MtextOfTenMegabytes() {
  const std::string text = NestedMtextFormatting();
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n41\n100\n";
  dxf.reserve(text.size() * 11 / 10);
  std::size_t at = 0;
  for (; text.size() - at > 250; at += 250) dxf += "3\n" + text.substr(at, 250) + "\n";
  return dxf + "1\n" + text.substr(at) + "\n0\nENDSEC\n0\nEOF\n";
}

// A pattern hatch of twenty thousand line families, each far wider than the
// hatch, over a ring of twenty thousand edges: hardly a line to draw, but
// every family once walked every edge.
std::string HatchOfThousandsOfFamiliesOverThousandsOfEdges() {
  constexpr int kCount = 20'000;
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n2\nUSER\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n" +
                    std::to_string(kCount) + "\n";
  dxf.reserve(2 << 20);
  for (int i = 0; i < kCount; ++i) {
    const double a = i * 6.283185307179586 / kCount;
    dxf += "10\n" + std::to_string(100 * std::cos(a)) + "\n20\n" + std::to_string(100 * std::sin(a)) + "\n";
  }
  dxf += "97\n0\n75\n0\n76\n1\n52\n0\n41\n1\n77\n0\n78\n" + std::to_string(kCount) + "\n";
  for (int i = 0; i < kCount; ++i) {
    dxf += "53\n" + std::to_string(i % 60) + "\n43\n0\n44\n0\n45\n0\n46\n1000000\n79\n0\n";
  }
  return dxf + "98\n0\n0\nENDSEC\n0\nEOF\n";
}

// An MLINE of two hundred vertices in a style of a million elements: each
// point of each element once looked through all of them.
std::string MlineStyleOfAMillionElements() {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nMLINE\n8\n0\n2\nSTANDARD\n40\n1\n70\n0\n71\n0\n";
  for (int i = 0; i < 200; ++i) {
    dxf += "11\n" + std::to_string(i * 20) + "\n21\n" + std::to_string(i % 2 * 10) + "\n12\n1\n22\n0\n13\n0\n23\n1\n";
  }
  dxf += "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nMLINESTYLE\n5\n1F\n2\nSTANDARD\n70\n1361\n71\n16\n";
  dxf.reserve(8 << 20);
  for (int i = 0; i < 1'000'000; ++i) dxf += "49\n" + std::to_string(i % 1000) + "\n";
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

// Five thousand splines of four control points, the middle two weighted so
// heavily that each span is cut into the most chords a span may have: once
// five million lines from 800 KB.
std::string SplinesBentToTheMostChordsASpan() {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  dxf.reserve(1 << 20);
  for (int i = 0; i < 5000; ++i) {
    const std::string y = std::to_string(i);
    dxf += "0\nSPLINE\n8\n0\n70\n8\n71\n3\n10\n0\n20\n" + y + "\n10\n1\n20\n" + std::to_string(i + 1000) +
           "\n10\n2\n20\n" + std::to_string(i - 1000) + "\n10\n3\n20\n" + y + "\n41\n1\n41\n1e15\n41\n1e15\n41\n1\n";
  }
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

std::string SettingsLinesOfTenMegabytes() {
  const std::string line = Repeated("/home/ユーザー/図面 ", 10 << 20);
  return "[Menu]\r\nPath0=" + line + "\r\n;" + line + "\r\n" + line + "\r\n[Form]\r\nLeft=" + line + "\r\n";
}

struct MadeInput {
  const char* target;
  const char* name;
  std::string (*make)();
};

const MadeInput kMadeInputs[] = {
    {"dxf_reader", "lwpolyline_of_a_million_vertices", LwPolylineOfAMillionVertices},
    {"dxf_reader", "value_line_longer_than_any_line", ValueLineLongerThanAnyLine},
    {"dxf_reader", "mtext_of_ten_megabytes_nested_formatting", MtextOfTenMegabytes},
    {"dxf_reader", "hatch_of_thousands_of_families_over_thousands_of_edges",
     HatchOfThousandsOfFamiliesOverThousandsOfEdges},
    {"dxf_reader", "mline_style_of_a_million_elements", MlineStyleOfAMillionElements},
    {"dxf_reader", "splines_bent_to_the_most_chords_a_span", SplinesBentToTheMostChordsASpan},
    {"text_decoders", "ten_megabytes_of_nested_formatting", NestedMtextFormatting},
    {"text_decoders", "ten_megabytes_of_stacks_without_their_semicolon", StacksWithoutTheirSemicolon},
    {"settings_file", "lines_of_ten_megabytes", SettingsLinesOfTenMegabytes},
};

// Printed as its target and name when a test names it.
[[maybe_unused]] void PrintTo(const MadeInput& input, std::ostream* out) { *out << input.target << "/" << input.name; }

class FuzzMadeRegression : public testing::TestWithParam<MadeInput> {};

TEST_P(FuzzMadeRegression, RunsThroughItsTarget) {
  const MadeInput& input = GetParam();
  const std::string bytes = input.make();
  const FuzzFunction run = FindFuzzTarget(input.target);
  ASSERT_NE(run, nullptr);
  run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Made, FuzzMadeRegression, testing::ValuesIn(kMadeInputs),
                         [](const testing::TestParamInfo<MadeInput>& info) {
                           return std::string(info.param.target) + "_" + info.param.name;
                         });

}  // namespace
