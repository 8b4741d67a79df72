// SPDX-License-Identifier: MIT
// Writes a quote file of made-up sayings of about 47 characters a line, of about the size asked
// for, for the benchmark.
//
// Usage: make_quotes BYTES FILE. Prints the number of quotes written. The same size gives the
// same file, so that runs compare.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/write_quotes.h"

namespace {

constexpr const char *Syllables[] = {"ka",  "lo",  "mir", "ten", "dra", "vu", "sel", "quo",
                                     "ban", "ri",  "om",  "ae",  "zu",  "pe", "tor", "nim",
                                     "fa",  "gre", "shu", "wen", "ix",  "bo", "lan", "ce"};

std::vector<std::string> make_words(Random &random, int count, bool capital) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) {
    std::string word;
    for (int n = random.between(1, 3); n > 0; --n)
      word += Syllables[random.next() % std::size(Syllables)];
    if (capital) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    words.push_back(word);
  }
  return words;
}

class Writer {
 public:
  Writer(Random &random, std::FILE *out) : random_(random), out_(out) {
    words_ = make_words(random, 4000, false);
    names_ = make_words(random, 600, true);
  }

  // Writes one quote and its separator; returns the bytes written.
  size_t quote() {
    text_.clear();
    int shape = random_.between(0, 99);
    if (shape < 50) {  // one line, attributed on it
      sentence(9, 19);
      attribution(" -- ");
    } else if (shape < 70) {  // attributed on a line of its own
      sentence(10, 21);
      attribution("\n-- ");
    } else if (shape < 85) {  // several lines, wrapped by hand
      for (int lines = random_.between(2, 3); lines > 1; --lines) {
        sentence(10, 13);
        text_ += '\n';
      }
      sentence(5, 10);
      attribution(" -- ");
    } else if (shape < 95) {  // one line too long for the screen
      sentence(18, 30);
      attribution(" -- ");
    } else {
      sentence(4, 9);
    }
    text_ += "\n*\n";
    std::fwrite(text_.data(), 1, text_.size(), out_);
    return text_.size();
  }

 private:
  void sentence(int fewest, int most) {
    size_t start = text_.size();
    for (int n = random_.between(fewest, most); n > 0; --n) {
      text_ += words_[random_.next() % words_.size()];
      text_ += n > 1 ? " " : ".";
    }
    text_[start] = static_cast<char>(text_[start] - 'a' + 'A');
  }
  void attribution(const char *before) {
    text_ += before;
    text_ += names_[random_.next() % names_.size()];
    text_ += ' ';
    text_ += names_[random_.next() % names_.size()];
  }

  Random &random_;
  std::FILE *out_;
  std::vector<std::string> words_, names_;
  std::string text_;
};

}  // namespace

int main(int argc, char **argv) { return write_quotes<Writer>(argc, argv); }
