// Replays every input the fuzzer once failed on: each must be probed, read and
// prepared without a crash, a sanitizer report or a hang.
#include "fuzz/read_and_prepare.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cctype>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RegressionInputs() {
  std::vector<std::string> names;
  for (const QString& name : QDir(QStringLiteral(KORVALE_FUZZ_REGRESSIONS)).entryList(QDir::Files, QDir::Name)) {
    names.push_back(name.toStdString());
  }
  return names;
}

class FuzzRegression : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, ReadsAndPrepares) {
  ProbeReadAndPrepare(QDir(QStringLiteral(KORVALE_FUZZ_REGRESSIONS)).filePath(QString::fromStdString(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(RegressionInputs()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(FuzzRegressions, TheFolderIsThere) { EXPECT_FALSE(RegressionInputs().empty()); }

}  // namespace
