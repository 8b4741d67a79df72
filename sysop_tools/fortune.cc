// SPDX-License-Identifier: MIT
// The converter from fortune files: each entry's words kept, its tab-indented
// "-- Name" made the quote's attribution, and every line the quote format
// would read otherwise given the closest form that it reads as meant.
#include "sysop_tools/fortune.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/control_names.h"
#include "quote_format/quote_reading.h"
#include "runtime/runtime.h"
#include "runtime/system.h"

namespace door {

namespace {

using quote_reading::LineKind;
using quote_reading::PieceLimit;

constexpr size_t ReadSize = 64 * 1024;

struct Line {
  std::string text;
  size_t number;  // in the fortune file
};

class Converter {
 public:
  Converter(const std::string &name, std::FILE *out, std::FILE *notes)
      : name_(name), out_(out), notes_(notes) {}

  // An entry's lines; from line cut_from on (when not 0), bytes past the
  // limit of an entry were left out.
  void entry(std::vector<Line> raw, size_t cut_from) {
    if (cut_from != 0)
      note(cut_from, "the entry holds more than " + std::to_string(EntryLimit) +
                         " bytes: what follows here, to the entry's end, is left out");
    if (!raw.empty()) convert(std::move(raw));  // none between two "%" lines, or after the last
    write_notes();
  }

  FortuneReport &report() { return report_; }

 private:
  void convert(std::vector<Line> raw) {
    bool non_ascii = false;
    for (Line &line : raw) {
      non_ascii |= std::any_of(line.text.begin(), line.text.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 128; });
      note_controls(line);
    }
    std::vector<Line> body;
    std::vector<Line> attribution = split_attribution(raw, body);
    drop_empty(body);
    if (body.empty() && attribution.empty()) {
      ++report_.skipped;
      return;
    }
    keep_stars(body, attribution);
    for (size_t i = 1; i < attribution.size();) {
      if (quote_reading::kind_of(attribution[i].text) != LineKind::Separator) {
        ++i;
        continue;
      }
      note(attribution[i].number, "a lone \"*\" would end the quote: joined to the line before");
      attribution[i - 1].text += " " + attribution[i].text;
      attribution.erase(attribution.begin() + static_cast<long>(i));
    }
    keep_attribution_late(body, attribution);
    std::vector<Line> lines = std::move(body);
    lines.insert(lines.end(), attribution.begin(), attribution.end());
    lines = fit_pieces(lines);
    note_left_out(lines);
    // A separator after every quote, so that two quote files join safely.
    for (const Line &line : lines) {
      std::fwrite(line.text.data(), 1, line.text.size(), out_);
      std::fputc('\n', out_);
    }
    std::fputs("*\n", out_);
    ++report_.entries;
    report_.non_ascii += non_ascii;
  }

  // Noted per entry, and written in line order once the entry is done.
  void note(size_t line, const std::string &text) {
    ++report_.notes;
    pending_.push_back({text, line});
  }

  void write_notes() {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Line &a, const Line &b) { return a.number < b.number; });
    for (const Line &note : pending_)
      std::fprintf(notes_, "%s:%zu: note: %s\n", runtime::printable(name_).c_str(), note.number,
                   note.text.c_str());
    pending_.clear();
  }

  // Fortune's whitespace is spaces and tabs; only the space separates words
  // in a quote, so tabs become spaces, and a line's ends are trimmed.
  static std::string trimmed(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
  }

  void note_controls(const Line &line) {
    for (unsigned char c : line.text) {
      if ((c < 32 && c != '\t') || c == 127) {
        note(line.number, std::string("the control character ") + control_name(c) + " (" +
                              std::to_string(c) + ") is copied as it is");
        return;
      }
    }
  }

  // The attribution is the last line that starts with "--" after the text,
  // with the indented lines that carry it on; it becomes "-- Name".
  std::vector<Line> split_attribution(const std::vector<Line> &raw, std::vector<Line> &body) {
    size_t last = raw.size();
    while (last > 0 && trimmed(raw[last - 1].text).empty()) --last;
    size_t at = last;
    while (at > 0) {
      --at;
      std::string text = trimmed(raw[at].text);
      if (text.starts_with("--") && text.find_first_not_of('-') == 2) break;
      bool indented = !raw[at].text.empty() && (raw[at].text[0] == ' ' || raw[at].text[0] == '\t');
      if (!indented || text.empty() || at == 0) {
        at = last;
        break;
      }
    }
    bool has_text_before = std::any_of(raw.begin(), raw.begin() + at, [](const Line &line) {
      return !trimmed(line.text).empty();
    });
    if (at == last || !has_text_before) at = raw.size();
    for (size_t i = 0; i < at; ++i) body.push_back({trimmed(raw[i].text), raw[i].number});
    std::vector<Line> attribution;
    for (size_t i = at; i < last; ++i) {
      std::string text = trimmed(raw[i].text);
      if (i == at) text = "-- " + trimmed(text.substr(2));
      attribution.push_back({text, raw[i].number});
    }
    return attribution;
  }

  void drop_empty(std::vector<Line> &body) {
    size_t dropped = 0;
    size_t first = 0;
    bool words_before = false;
    for (const Line &line : body) {
      bool empty = quote_reading::kind_of(line.text) == LineKind::Empty;
      if (empty && words_before && dropped++ == 0) first = line.number;
      words_before |= !empty;
    }
    std::erase_if(body, [](const Line &line) {
      return quote_reading::kind_of(line.text) == LineKind::Empty;
    });
    // Empty lines before the last words part paragraphs; the quote joins them.
    if (dropped > 0 && !body.empty() && body.back().number > first)
      note(first,
           "empty line dropped: a quote's lines are joined into one paragraph" +
               (dropped > 1 ? " (" + std::to_string(dropped) + " in this entry)" : std::string()));
  }

  // A lone "*" would end the quote: it joins the line before, or after.
  void keep_stars(std::vector<Line> &body, std::vector<Line> &attribution) {
    for (size_t i = 0; i < body.size();) {
      if (quote_reading::kind_of(body[i].text) != LineKind::Separator) {
        ++i;
        continue;
      }
      if (i > 0) {
        note(body[i].number, "a lone \"*\" would end the quote: joined to the line before");
        body[i - 1].text += " " + body[i].text;
        body.erase(body.begin() + static_cast<long>(i));
        continue;
      }
      Line *next = body.size() > 1 ? &body[1] : attribution.empty() ? nullptr : &attribution[0];
      if (next) {
        note(body[i].number, "a lone \"*\" would end the quote: joined to the line after");
        next->text = body[i].text + " " + next->text;
        body.erase(body.begin());
      } else {
        note(body[i].number, "a lone \"*\" would end the quote: written as \"*\" and a tab");
        body[i].text = "*\t";
        ++i;
      }
    }
  }

  // The first " -- " of the joined text starts the attribution: one in the
  // text before it becomes " --- ", a dash that marks nothing.
  void keep_attribution_late(std::vector<Line> &body, const std::vector<Line> &attribution) {
    for (size_t guard = 0; guard < 1000; ++guard) {
      std::string joined;
      std::vector<size_t> starts;
      for (const Line &line : body) {
        if (!joined.empty()) joined += ' ';
        starts.push_back(joined.size());
        joined += line.text;
      }
      size_t attribution_at = joined.size() + 1;
      if (!attribution.empty()) joined += (joined.empty() ? "" : " ") + attribution[0].text;
      size_t hyphens = quote_reading::attribution_start(joined);
      if (hyphens == std::string::npos || hyphens >= attribution_at) return;
      size_t i = std::upper_bound(starts.begin(), starts.end(), hyphens) - starts.begin() - 1;
      note(body[i].number,
           "\" -- \" inside the text would start the attribution early: "
           "written as \"---\"");
      body[i].text.insert(hyphens - starts[i], "-");
    }
  }

  // Lines of at most PieceLimit bytes, split between words; a longer word is
  // cut, and shown with a space at the cut.
  std::vector<Line> fit_pieces(const std::vector<Line> &lines) {
    std::vector<Line> fitted;
    for (const Line &line : lines) {
      if (line.text.size() <= PieceLimit) {
        fitted.push_back(line);
        continue;
      }
      std::string_view rest = line.text;
      size_t parts = 0;
      bool word_cut = false;
      while (!rest.empty()) {
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        if (rest.empty()) break;
        size_t cut = rest.size() <= PieceLimit ? rest.size() : rest.rfind(' ', PieceLimit);
        if (cut == 0 || cut == std::string_view::npos) {
          cut = PieceLimit;
          word_cut = true;
        }
        fitted.push_back({std::string(rest.substr(0, cut)), line.number});
        rest.remove_prefix(cut);
        ++parts;
      }
      note(line.number, "a line of " + std::to_string(line.text.size()) + " bytes written as " +
                            std::to_string(parts) + " lines" +
                            (word_cut ? ", a word longer than " + std::to_string(PieceLimit) +
                                            " bytes cut, which shows a space in it"
                                      : ", split between words"));
    }
    return fitted;
  }

  // A quote holds 1,199 bytes of text; the lines past that are not shown.
  void note_left_out(const std::vector<Line> &lines) {
    quote_reading::QuoteAssembler quotes;
    for (const Line &line : lines) {
      quote_reading::Piece piece;
      piece.bytes = piece.text = line.text;
      piece.kind = quote_reading::kind_of(line.text);
      piece.line = line.number;
      piece.ends_line = true;
      quotes.take(piece);
    }
    if (!quotes.finish()) return;
    const quote_reading::Quote &quote = quotes.quote();
    size_t left_out = 0;
    for (const quote_reading::QuoteLine &line : quote.lines)
      if (!line.kept) left_out += line.lines;
    if (left_out == 0) return;
    auto first = std::find_if(quote.lines.begin(), quote.lines.end(),
                              [](const auto &line) { return !line.kept; });
    note(first->line, "the entry is too long for a quote's " +
                          std::to_string(quote_reading::QuoteRoom - 1) +
                          " bytes: " + std::to_string(left_out) +
                          " of its lines, from this one, are not "
                          "shown");
  }

  std::string name_;
  std::FILE *out_;
  std::FILE *notes_;
  FortuneReport report_;
  std::vector<Line> pending_;  // the entry's notes, each with its line
};

}  // namespace

bool convert_fortunes(int fd, const std::string &name, std::FILE *out, std::FILE *notes,
                      FortuneReport &report, int &read_error, runtime::Cp437Counts *cp437) {
  Converter converter(name, out, notes);
  std::vector<Line> entry;
  size_t held = 0;      // bytes of the entry's lines kept
  size_t cut_from = 0;  // the first line of the entry not kept whole, or 0
  std::string line;
  std::string converted;
  size_t number = 0;
  auto end_line = [&] {
    ++number;
    if (line.ends_with('\r')) line.pop_back();  // CR LF ends a line too
    // A line an entry cannot hold is left out, and not read.
    if (cp437 && line.size() < EntryLimit) {
      converted.clear();
      size_t bad_at = 0;
      if (!runtime::utf8_to_cp437(line, converted, *cp437, bad_at)) {
        converter.report().bad_utf8_line = number;
        converter.report().bad_utf8_at = bad_at;
        return false;
      }
      line.swap(converted);
    }
    if (line == "%") {
      converter.entry(std::move(entry), cut_from);
      entry.clear();
      held = cut_from = 0;
    } else if (held + line.size() < EntryLimit) {
      held += line.size() + 1;
      entry.push_back({std::move(line), number});
    } else if (cut_from == 0) {
      cut_from = number;
    }
    line.clear();
    return true;
  };
  auto bad_utf8 = [&] {
    report = converter.report();
    read_error = EILSEQ;
    return false;
  };
  std::string chunk(ReadSize, '\0');
  ptrdiff_t got;
  while ((got = runtime::system::read_file(fd, chunk.data(), chunk.size())) != 0 &&
         !std::ferror(out)) {
    if (got < 0) {
      read_error = errno;
      return false;
    }
    std::string_view bytes(chunk.data(), static_cast<size_t>(got));
    while (!bytes.empty()) {
      size_t feed = bytes.find('\n');
      std::string_view part = bytes.substr(0, feed);
      // Of a line longer than an entry holds, no more is kept than it holds.
      line.append(
          part.substr(0, std::min(part.size(), EntryLimit - std::min(EntryLimit, line.size()))));
      bytes.remove_prefix(feed == std::string_view::npos ? bytes.size() : feed + 1);
      if (feed != std::string_view::npos && !end_line()) return bad_utf8();
    }
  }
  if (!line.empty() && !end_line()) return bad_utf8();
  converter.entry(std::move(entry), cut_from);
  report = converter.report();
  return true;
}

}  // namespace door
