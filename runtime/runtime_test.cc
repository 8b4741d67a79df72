// SPDX-License-Identifier: MIT
// The hosts' shared runtime services: files read in lines, random numbers, DOS paths.
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace runtime {
// gtest names a way of reading lines by its name.
void PrintTo(const LineVectors &vectors, std::ostream *out) { *out << vectors.name; }
}  // namespace runtime

namespace {

using testing_support::TempDir;

// All that a read_line returns for a file, with buffers of the given size.
std::vector<std::string> read_lines(const std::string &path, int size = 300,
                                    host_read_line_fn read_line = runtime::read_line) {
  runtime::Runtime host;
  std::vector<std::string> lines;
  host_file *file = runtime::open_file(&host, path.c_str(), "rt");
  if (!file) return {"(not opened)"};
  std::vector<char> buffer(size);
  while (char *line = read_line(&host, buffer.data(), size, file)) lines.push_back(line);
  runtime::close_file(&host, file);
  return lines;
}

TEST(ReadLine, KeepsLineEndsAndCutsLongLinesIntoPieces) {
  TempDir dir;
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\r\n\nc", {"a\n", "b\r\n", "\n", "c"}},
      {std::string(299, 'x') + "\n", {std::string(299, 'x'), "\n"}},
      {std::string(298, 'x') + "\n", {std::string(298, 'x') + "\n"}},
      {std::string(700, 'x'),
       {std::string(299, 'x'), std::string(299, 'x'), std::string(102, 'x')}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(read_lines(dir.write("f", c.content)), c.lines) << c.content.size() << " bytes";
  }
}

// Lines that straddle the host's read-ahead come back whole, in order.
TEST(ReadLine, LinesAcrossReadAheadBoundaries) {
  TempDir dir;
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; content.size() < 300000; ++i) {
    std::string line =
        std::string(static_cast<size_t>(i % 250), static_cast<char>('a' + i % 26)) + "\n";
    content += line;
    expected.push_back(line);
  }
  EXPECT_EQ(read_lines(dir.write("f", content)), expected);
}

// What fgets, which read_line stands in for, returns for a file, as C strings.
std::vector<std::string> fgets_lines(const std::string &path, int size) {
  std::vector<std::string> lines;
  FILE *file = std::fopen(path.c_str(), "rb");
  std::vector<char> buffer(size);
  while (std::fgets(buffer.data(), size, file)) lines.push_back(buffer.data());
  std::fclose(file);
  return lines;
}

// Each read_line of the runtime, forced in turn: the plain one and each width
// of vector that this processor runs.
class EachReadLine : public testing::TestWithParam<runtime::LineVectors> {
 protected:
  void SetUp() override {
    if (!GetParam().runs_here())
      GTEST_SKIP() << "this processor does not run the " << GetParam().name << " read_line";
  }
  host_read_line_fn read_line() const { return GetParam().read_line; }
};

// Lines of lengths about the sizes that matter to the host: its moves of short
// lines, the plug-in's 300-byte buffer, its 64-byte blocks, its listing of the
// line feeds 4 KiB at a time and its 64 KiB read-ahead. Each read_line agrees
// with fgets, and with the plain read_line, on every file and buffer size.
TEST_P(EachReadLine, AgreesWithFgetsAndThePlainReadLine) {
  std::mt19937 generator(20261220);
  const size_t lengths[] = {0, 1, 2, 126, 127, 128, 129, 130, 297, 298, 299, 300, 301, 1000};
  std::string mixed;
  while (mixed.size() < 3 * 65536) {
    size_t length = lengths[generator() % std::size(lengths)];
    std::string line(length, static_cast<char>('a' + generator() % 26));
    if (length > 2 && generator() % 4 == 0) line[length / 2] = '\r';
    mixed += line + "\n";
  }
  // Short lines of every length from 0 to 70, many to a block, and a line
  // feed at every place of a block and of a listing.
  std::string short_lines;
  for (size_t i = 0; short_lines.size() < 2 * 65536; ++i)
    short_lines += std::string(i * 7 % 71, static_cast<char>('a' + i % 26)) + "\n";
  std::string two_per_line;  // 32 line feeds to a block: more than are listed freely
  for (int i = 0; i < 40000; ++i) two_per_line += "x\n";
  const std::string files[] = {
      mixed,
      mixed.substr(0, mixed.size() - 1),  // no line end at the end
      short_lines,
      two_per_line,
      std::string(65535, 'x') + "\ny\n",  // a line feed at the last byte of a read
      std::string(65536, 'x') + "\ny\n",  // and at the first of the next
      std::string(4095, 'x') + "\n" + std::string(4096, 'y') + "\nz\n",  // at a listing's ends
      std::string(4000, 'x') + "\n" + std::string(300, 'y') + "\n",      // a line across listings
      std::string(200000, '\n'),
      std::string(70000, 'z'),  // more than a read without a line feed
      std::string("a\0b\n\0\n\0", 7),
  };
  TempDir dir;
  for (size_t f = 0; f < std::size(files); ++f) {
    std::string path = dir.write("f" + std::to_string(f), files[f]);
    for (int size : {2, 3, 127, 128, 129, 130, 300}) {
      std::vector<std::string> lines = read_lines(path, size, read_line());
      EXPECT_EQ(lines, fgets_lines(path, size)) << "file " << f << ", size " << size;
      EXPECT_EQ(lines, read_lines(path, size, runtime::all_line_vectors().front().read_line))
          << "file " << f << ", size " << size;
    }
  }
}

TEST_P(EachReadLine, KeepsToTheBuffersSize) {
  TempDir dir;
  std::string path = dir.write("f", "ab\n" + std::string(500, 'c') + "\n");
  runtime::Runtime host;
  host_file *file = runtime::open_file(&host, path.c_str(), "rt");
  ASSERT_NE(file, nullptr);
  // A buffer of 5 within a larger one: the bytes after it stay as they were.
  std::string buffer(600, '#');
  ASSERT_NE(read_line()(&host, buffer.data(), 5, file), nullptr);
  EXPECT_EQ(buffer.substr(0, 4), std::string("ab\n\0", 4));
  EXPECT_EQ(buffer.substr(5), std::string(595, '#'));
  EXPECT_EQ(read_line()(&host, buffer.data(), 1, file), nullptr) << "no room for a character";
  ASSERT_NE(read_line()(&host, buffer.data(), 200, file), nullptr);
  EXPECT_EQ(buffer.substr(0, 200), std::string(199, 'c') + '\0');
  EXPECT_EQ(buffer.substr(200), std::string(400, '#'));
  runtime::close_file(&host, file);
}

// The read-ahead is sized to the file as it opens; a file that grows after
// that is still read whole, as fgets reads it.
TEST_P(EachReadLine, ReadsAFileThatGrewAfterItOpened) {
  TempDir dir;
  std::string path = dir.write("f", "a\n");
  runtime::Runtime host;
  host_file *file = runtime::open_file(&host, path.c_str(), "rt");
  ASSERT_NE(file, nullptr);
  std::string more;
  for (int i = 0; more.size() < 100000; ++i) more += std::string(i % 200, 'x') + "\n";
  {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << more;
  }
  std::vector<std::string> lines;
  char buffer[300];
  while (char *line = read_line()(&host, buffer, 300, file)) lines.push_back(line);
  runtime::close_file(&host, file);
  EXPECT_EQ(lines, fgets_lines(path, 300));
}

INSTANTIATE_TEST_SUITE_P(Vectors, EachReadLine, testing::ValuesIn(runtime::all_line_vectors()),
                         [](const testing::TestParamInfo<runtime::LineVectors> &vectors) {
                           std::string name = vectors.param.name;
                           std::erase(name, '-');
                           return name;
                         });

TEST(ReadLine, NulByteEndsTheStringButNotTheLine) {
  TempDir dir;
  std::vector<std::string> lines = read_lines(dir.write("f", std::string("ab\0cd\nef\n", 9)));
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "ef\n"}));
}

TEST(ReadLine, RewindStartsAgainAtTheFirstLine) {
  TempDir dir;
  std::string path = dir.write("f", "one\ntwo\n");
  runtime::Runtime host;
  host_file *file = runtime::open_file(&host, path.c_str(), "rt");
  ASSERT_NE(file, nullptr);
  char buffer[300];
  ASSERT_NE(runtime::read_line(&host, buffer, 300, file), nullptr);
  ASSERT_NE(runtime::read_line(&host, buffer, 300, file), nullptr);
  ASSERT_EQ(runtime::read_line(&host, buffer, 300, file), nullptr);
  runtime::rewind_file(&host, file);
  ASSERT_NE(runtime::read_line(&host, buffer, 300, file), nullptr);
  EXPECT_STREQ(buffer, "one\n");
  runtime::close_file(&host, file);
}

// The plug-in reads its file twice, so only a file that can be read again opens.
TEST(OpenFile, OnlyRegularFilesForReading) {
  TempDir dir;
  std::string file = dir.write("f", "a\n");
  runtime::Runtime host;
  struct Case {
    std::string path;
    const char *mode;
    bool opens;
  };
  std::vector<Case> cases = {
      {file, "rt", true},
      {file, "r", true},
      {file, "w", false},
      {file, "r+", false},
      {file, "at", false},
      {dir.path().string(), "rt", false},
      {testing_support::NullDevice, "rt", false},
      {(dir.path() / "missing").string(), "rt", false},
  };
  if (testing_support::HasFifos) {
    std::string fifo = (dir.path() / "fifo").string();
    ASSERT_TRUE(testing_support::make_fifo(fifo));
    cases.push_back({fifo, "rt", false});  // with no writer: refused at once, never waited on
  }
  for (const Case &c : cases) {
    host_file *opened = runtime::open_file(&host, c.path.c_str(), c.mode);
    EXPECT_EQ(opened != nullptr, c.opens) << c.path << " " << c.mode;
    if (opened) runtime::close_file(&host, opened);
  }
}

TEST(Random, NonNegativeAndRepeatableFromASeed) {
  runtime::Runtime first, second;
  runtime::seed_random(&first, 1234);
  runtime::seed_random(&second, 1234);
  bool high_bit_seen = false;
  for (int i = 0; i < 1000; ++i) {
    int32_t value = runtime::next_random(&first);
    EXPECT_GE(value, 0);
    EXPECT_EQ(value, runtime::next_random(&second));
    high_bit_seen |= value >= (1 << 30);
  }
  EXPECT_TRUE(high_bit_seen) << "values should span 31 bits";
  runtime::seed_random(&second, 1235);
  EXPECT_NE(runtime::next_random(&first), runtime::next_random(&second));
}

TEST(DosPath, SeparatorsCaseAndDrives) {
  if (testing_support::NamesIgnoreCase)
    GTEST_SKIP() << "this file system matches names without regard to case itself";
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Bbs" / "Data");
  std::string quotes = dir.write("Bbs/Data/quotes.dat", "q\n");
  std::string root = dir.path().string();
  runtime::DriveMap drives;
  drives['C' - 'A'] = root + "/Bbs";
  struct Case {
    std::string path;
    std::string resolved;
  } cases[] = {
      {quotes, quotes},
      {root + "\\Bbs\\Data\\quotes.dat", quotes},
      {root + "/BBS/DATA/QUOTES.DAT", quotes},
      {root + "\\bbs\\data\\Quotes.Dat", quotes},
      {"C:\\DATA\\QUOTES.DAT", quotes},
      {"c:DATA\\QUOTES.DAT", quotes},
      {"C:\\DATA\\MISSING.DAT", root + "/Bbs/Data/MISSING.DAT"},
      {root + "/NOPE/QUOTES.DAT", root + "/NOPE/QUOTES.DAT"},  // kept as given past a miss
      {"D:\\QUOTES.DAT", "D:/QUOTES.DAT"},  // an unmapped drive is a name like any other
  };
  for (const Case &c : cases) {
    EXPECT_EQ(runtime::resolve_dos_path(c.path, drives), c.resolved) << c.path;
  }
}

}  // namespace
