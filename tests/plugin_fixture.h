// SPDX-License-Identifier: MIT
// A recording host with the built module loaded, and a folder for its files.
#ifndef TESTS_PLUGIN_FIXTURE_H
#define TESTS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include "tests/test_support.h"

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host.load(QUOTE_PLUGIN_PATH, error)) << error;
    host.fix_random(0);
  }

  // Runs the plug-in on a quote file of this content with next_random fixed.
  void run_on(std::string_view content, int32_t random = 0) {
    std::string path = dir.write("quotes.txt", content);
    host.fix_random(random);
    EXPECT_EQ(host.run({"QUOTE", "TEST", path}), 0);
  }

  // The events from the end of the file's reading on: the quote and the prompt.
  std::vector<recording::Event> shown() const {
    const auto &events = host.events();
    auto close = std::find_if(events.begin(), events.end(), [](const recording::Event &event) {
      return event.kind == recording::Event::Close;
    });
    return close == events.end() ? events : std::vector<recording::Event>(close + 1, events.end());
  }

  recording::RecordingHost host;
  testing_support::TempDir dir;
};

#endif
