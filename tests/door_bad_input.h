// SPDX-License-Identifier: MIT
// What the tests of quote-door on bad quote files, paths, labels and homes
// share: a case that makes its files and gives quote-door's operands, and
// the fixture whose test runs each case to the prompt.
#ifndef TESTS_DOOR_BAD_INPUT_H
#define TESTS_DOOR_BAD_INPUT_H

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace bad_input {

using testing_support::TempDir;
// Makes a case's files in the run's folder and gives quote-door's operands and options.
using Arrange = std::function<std::vector<std::string>(const TempDir &)>;

inline const std::string PromptOnly = "";

struct Case {
  const char *name;
  Arrange arrange;
  // The words of the quote shown; PromptOnly for none; no value where any quote will do.
  std::optional<std::string> shown;
  // Where no quote shows, the file and the reason that standard error gives; null for no line.
  const char *why = nullptr;
  std::chrono::milliseconds limit = std::chrono::seconds(20);
};

inline void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

inline std::string case_name(const ::testing::TestParamInfo<Case> &row) { return row.param.name; }

// A case that runs quote-door on one quote file, made only when the case runs.
inline Arrange file(std::function<std::string()> make, std::string pick = "0") {
  return [make, pick](const TempDir &dir) -> std::vector<std::string> {
    dir.write("q.txt", make());
    return {"--pick", pick, "L", "q.txt"};
  };
}

inline Arrange file(std::string content, std::string pick = "0") {
  return file([content] { return content; }, pick);
}

inline Arrange path(std::string operand) {
  return [operand](const TempDir &) -> std::vector<std::string> { return {"L", operand}; };
}

// Each case, run in a folder of its own, still ends with the prompt.
class DoorBadInputTest : public ::testing::TestWithParam<Case> {};

}  // namespace bad_input

#endif
