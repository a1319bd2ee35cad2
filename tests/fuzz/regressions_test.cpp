// Replays every input a fuzz target once failed on, through the target's own
// function: each must run without a crash, a sanitizer report or a hang.
#include "fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using TargetFunction = void (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* folder;
  TargetFunction run;
};

const Target kTargets[] = {
    {"dxf_reader", FuzzDxfReader},
    {"header_probes", FuzzHeaderProbes},
    {"text_decoders", FuzzTextDecoders},
    {"settings_file", FuzzSettingsFile},
    {"dwg_preview", FuzzDwgPreview},
};

struct Input {
  std::string folder;
  std::string name;
};

// Printed as its folder and file when a test names it.
[[maybe_unused]] void PrintTo(const Input& input, std::ostream* out) { *out << input.folder << "/" << input.name; }

std::vector<Input> RegressionInputs() {
  std::vector<Input> inputs;
  for (const Target& target : kTargets) {
    const QDir dir(QStringLiteral(KORVALE_FUZZ_REGRESSIONS "/") + QString::fromLatin1(target.folder));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) inputs.push_back({target.folder, name.toStdString()});
  }
  return inputs;
}

class FuzzRegression : public testing::TestWithParam<Input> {};

TEST_P(FuzzRegression, RunsThroughItsTarget) {
  const Input& input = GetParam();
  QFile file(QStringLiteral(KORVALE_FUZZ_REGRESSIONS "/%1/%2")
                 .arg(QString::fromStdString(input.folder), QString::fromStdString(input.name)));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  for (const Target& target : kTargets) {
    if (input.folder == target.folder) target.run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(RegressionInputs()),
                         [](const testing::TestParamInfo<Input>& info) {
                           std::string name = info.param.folder + "_" + info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(FuzzRegressions, TheReaderHasItsInputs) {
  EXPECT_FALSE(QDir(QStringLiteral(KORVALE_FUZZ_REGRESSIONS "/dxf_reader")).isEmpty());
}

}  // namespace
