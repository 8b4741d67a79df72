// SPDX-License-Identifier: MIT
// The run of the plug-in: label, path, the report, and the closing prompt.
#include <string>
#include <vector>

#include "tests/plugin_fixture.h"

namespace {

using recording::Event;
using testing_support::Stream;

// Runs the plug-in against a recording host and checks the events it leaves: the label, the path
// it asks to open, the shown quote and the closing prompt. Tests that pin a whole run compare the
// full event list with one built by Stream, so an extra or misplaced call fails too. The others
// pick out single events through the helpers here, which give the first match since the last
// clear. A test that runs the plug-in repeatedly therefore clears the host before each further
// run.
class RunTest : public PluginTest {
 protected:
  // The path the plug-in asked the host to open, or "(none)".
  std::string opened_path() const {
    for (const Event &event : host.events())
      if (event.kind == Event::Open) return event.text;
    return "(none)";
  }
  std::string label() const {
    for (const Event &event : host.events())
      if (event.kind == Event::Label) return event.text;
    // Differs from an empty label, so a label that was never reported cannot pass for one reported
    // as "".
    return "(none)";
  }
};

TEST_F(RunTest, MissingFileShowsThePromptAlone) {
  host.set_directory("/nonexistent");
  EXPECT_EQ(host.run({"QUOTE"}), 0);
  // The failed open has no close after it, and no text or colour comes before the prompt.
  EXPECT_EQ(host.events(),
            Stream().label(5, "ORVA").open("/nonexistent\\QUOTES.DAT", false).prompt().events);
  // With no file there is nothing to pick from, so the random numbers are never seeded.
  EXPECT_TRUE(host.seeds().empty());
}

TEST_F(RunTest, ShownQuoteIsFollowedByAnEmptyLineAndThePrompt) {
  std::string path = dir.write("q.txt", "Be brief. -- Anon\n");
  EXPECT_EQ(host.run({"QUOTE", "DOOR", path}), 0);
  // The file is closed before the first colour or text goes out, and the quote and its author are
  // sent separately, each after its own colour.
  EXPECT_EQ(host.events(), Stream()
                               .label(5, "DOOR")
                               .open(path, true)
                               .close()
                               .color(15)
                               .chars("  Be brief.")
                               .color(8)
                               .chars(" -- Anon")
                               .string("\n")
                               .prompt()
                               .events);
  EXPECT_EQ(host.open_files(), 0u);
}

TEST_F(RunTest, ArgumentCountAloneChoosesLabelAndPath) {
  host.set_directory("C:\\BBS");
  struct Case {
    int16_t argc;
    std::string label;
    std::string path;
  } cases[] = {
      {-5, "ORVA", "C:\\BBS\\QUOTES.DAT"},
      {0, "ORVA", "C:\\BBS\\QUOTES.DAT"},
      {1, "ORVA", "C:\\BBS\\QUOTES.DAT"},
      {2, "NAME", "C:\\BBS\\QUOTES.DAT"},
      {3, "NAME", "D:\\FILE.TXT"},
      {4, "NAME", "D:\\FILE.TXT"},  // further arguments are ignored
  };
  // The same four strings are passed for every count, so with argc 0 or -5 a label and a path are
  // still there to be read by mistake.
  const char *argv[] = {"QUOTE", "NAME", "D:\\FILE.TXT", "EXTRA", nullptr};
  for (const Case &c : cases) {
    // Drops the recorded events but keeps the host directory, which the later cases still expect.
    host.clear();
    EXPECT_EQ(host.run(c.argc, argv), 0) << "argc " << c.argc;
    // The two lookups below would run past the end of a shorter list, so the test stops here
    // instead.
    ASSERT_GE(host.events().size(), 2u);
    EXPECT_EQ(host.events()[0], (Event{Event::Label, 5, c.label})) << "argc " << c.argc;
    EXPECT_EQ(host.events()[1], (Event{Event::Open, 0, c.path})) << "argc " << c.argc;
  }
}

TEST_F(RunTest, HostDirectoryGetsOneBackslashBeforeTheFileName) {
  struct Case {
    std::string directory;
    std::string path;
  } cases[] = {
      {"C:\\BBS", "C:\\BBS\\QUOTES.DAT"},
      {"C:\\BBS\\", "C:\\BBS\\QUOTES.DAT"},
      {"", "QUOTES.DAT"},
      {"/srv/bbs/", "/srv/bbs/\\QUOTES.DAT"},  // only "\" counts as a separator
      {"C:", "C:\\QUOTES.DAT"},
      {"\\", "\\QUOTES.DAT"},
  };
  for (const Case &c : cases) {
    host.clear();
    host.set_directory(c.directory);
    host.run({"QUOTE"});
    EXPECT_EQ(opened_path(), c.path) << "directory \"" << c.directory << "\"";
  }
}

TEST_F(RunTest, EmptyArgumentsAreTakenAsGiven) {
  host.set_directory("C:\\BBS");
  host.run({"QUOTE", "", ""});
  EXPECT_EQ(label(), "");
  EXPECT_EQ(opened_path(), "");
}

// The folder does hold a QUOTES.DAT, so a plug-in that added the name would show its words.
TEST_F(RunTest, PathArgumentNamingAFolderGetsNoFileName) {
  dir.write("QUOTES.DAT", "A folder's quote\n");
  host.run({"QUOTE", "L", dir.path().string()});
  EXPECT_EQ(opened_path(), dir.path().string());
  EXPECT_EQ(testing_support::shown_words(host), "");
}

TEST_F(RunTest, HostDirectoryFindsItsQuoteFile) {
  dir.write("QUOTES.DAT", "From the host's folder\n");
  host.set_directory(dir.path().string());
  host.run({"QUOTE"});
  EXPECT_EQ(testing_support::shown_words(host), "From the host's folder");
}

TEST_F(RunTest, LabelIsReportedBeforeTheFileIsOpened) {
  std::string path = dir.write("q.txt", "A quote\n");
  // The second file cannot be opened, so the order is checked for a failed open as well.
  for (const std::string &file : {path, std::string("/nonexistent/q.txt")}) {
    host.clear();
    host.run({"QUOTE", "FIRST", file});
    ASSERT_GE(host.events().size(), 2u);
    EXPECT_EQ(host.events()[0].kind, Event::Label) << file;
    EXPECT_EQ(host.events()[1].kind, Event::Open) << file;
  }
}

TEST_F(RunTest, LongLabelIsCutToThirteenCharacters) {
  struct Case {
    std::string given;
    std::string reported;
  } cases[] = {
      {"THIRTEENCHARS", "THIRTEENCHARS"},
      {"FOURTEENCHARSX", "FOURTEENCHARS"},
      {std::string(10000, 'L'), std::string(13, 'L')},
  };
  for (const Case &c : cases) {
    host.clear();
    host.run({"QUOTE", c.given});
    EXPECT_EQ(label(), c.reported) << c.given.size() << " characters";
  }
}

// A path that does not fit is refused rather than cut: a cut path can name
// another file. The prompt still comes, and the result is still 0.
TEST_F(RunTest, TooLongPathIsRefusedNotCut) {
  // 79 characters with the slash, the longest path that is still opened.
  std::string fits = "/" + std::string(78, 'p');
  host.run({"QUOTE", "L", fits});
  EXPECT_EQ(opened_path(), fits);

  for (size_t length : {80u, 81u, 10000u}) {
    host.clear();
    EXPECT_EQ(host.run({"QUOTE", "L", "/" + std::string(length - 1, 'p')}), 0);
    // No open event at all: the host is never asked for the path, not even for a shortened one.
    EXPECT_EQ(host.events(), Stream().label(5, "L").prompt().events) << length;
  }
}

TEST_F(RunTest, TooLongHostDirectoryIsRefusedNotCut) {
  struct Case {
    std::string directory;
    bool opened;
  } cases[] = {
      {std::string(68, 'd'), true},          // 68 + "\" + 10 = 79
      {std::string(68, 'd') + "\\", true},   // the "\" is its own
      {std::string(69, 'd'), false},         // 80
      {std::string(69, 'd') + "\\", false},  // 80
      {std::string(10000, 'd'), false},
  };
  for (const Case &c : cases) {
    host.clear();
    host.set_directory(c.directory);
    EXPECT_EQ(host.run({"QUOTE"}), 0);
    // Counts attempts, not successes: these directories need not exist for an open to be recorded.
    EXPECT_EQ(testing_support::count(host, Event::Open), c.opened ? 1 : 0)
        << c.directory.size() << " characters";
    EXPECT_EQ(testing_support::count(host, Event::Key), 1);
  }
}

}  // namespace
