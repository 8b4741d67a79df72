// SPDX-License-Identifier: MIT
// Writes a quote file of short lines, of about the size asked for, for the benchmark: quotes of
// one to four lines of common short words, each with an attribution line of its own that starts
// with spaces, as many quote files are laid out.
//
// Usage: make_short_quotes BYTES FILE. Prints the number of quotes written. The same size gives
// the same file, so that runs compare.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bench/write_quotes.h"

namespace {

constexpr const char *Words[] = {
    "a",    "all",  "and",  "are",  "as",   "at",   "be",   "but",  "by",   "can",  "day",
    "do",   "for",  "from", "get",  "go",   "good", "has",  "have", "he",   "her",  "his",
    "how",  "I",    "if",   "in",   "is",   "it",   "just", "know", "like", "make", "man",
    "me",   "more", "my",   "no",   "not",  "now",  "of",   "on",   "one",  "or",   "out",
    "say",  "see",  "she",  "so",   "some", "take", "than", "that", "the",  "them", "then",
    "they", "this", "time", "to",   "up",   "us",   "want", "was",  "way",  "we",   "well",
    "what", "when", "who",  "will", "with", "work", "year", "you",  "your", "old",  "new"};
constexpr const char *Names[] = {"Anon", "Ada", "Bo",  "Cy",   "Dee", "Eli", "Fay",
                                 "Gus",  "Hal", "Ivy", "Jo",   "Kit", "Lou", "Max",
                                 "Ned",  "Ola", "Pat", "Quin", "Roy", "Sue", "Ty",
                                 "Una",  "Vic", "Wes", "Xena", "Yul", "Zed", "Moe"};

class Writer {
 public:
  Writer(Random &random, std::FILE *out) : random_(random), out_(out) {}

  // Writes one quote and its separator; returns the bytes written.
  size_t quote() {
    text_.clear();
    for (int lines = random_.between(1, 4); lines > 0; --lines) line(lines == 1);
    // The attribution, indented by some spaces, on a line of its own.
    text_.append(static_cast<size_t>(random_.between(2, 8)), ' ');
    text_ += "-- ";
    text_ += Names[random_.next() % std::size(Names)];
    if (random_.between(0, 1)) {
      text_ += ' ';
      text_ += Names[random_.next() % std::size(Names)];
    }
    text_ += "\n*\n";
    std::fwrite(text_.data(), 1, text_.size(), out_);
    return text_.size();
  }

 private:
  // A line of words, of about 24 to 46 characters; the last one of the quote ends in a full stop.
  void line(bool last) {
    size_t start = text_.size();
    size_t length = static_cast<size_t>(random_.between(24, 46));
    while (text_.size() - start < length) {
      if (text_.size() != start) text_ += ' ';
      text_ += Words[random_.next() % std::size(Words)];
    }
    if (last) text_ += '.';
    text_ += '\n';
  }

  Random &random_;
  std::FILE *out_;
  std::string text_;
};

}  // namespace

int main(int argc, char **argv) { return write_quotes<Writer>(argc, argv); }
