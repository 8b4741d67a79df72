// SPDX-License-Identifier: MIT
// What a run of the plug-in shows, as the tests and the fuzz targets read it.
#ifndef RECORDING_HOST_SHOWN_H
#define RECORDING_HOST_SHOWN_H

#include <algorithm>
#include <string>
#include <string_view>

namespace recording {

// The closing prompt that ends every run, from its newline to the one after
// the key: 31 spaces centre its 17 characters on an 80-column screen.
inline const std::string Prompt = "\n" + std::string(31, ' ') + "[ PRESS ANY KEY ]\n";

// The words of text, which spaces and line ends separate, joined by single
// spaces: a quote as shown, without its wrap and indents.
inline std::string words_of(std::string_view text) {
  std::string words;
  size_t start = 0;
  while ((start = text.find_first_not_of(" \n", start)) != std::string_view::npos) {
    size_t end = std::min(text.find_first_of(" \n", start), text.size());
    if (!words.empty()) words += ' ';
    words += text.substr(start, end - start);
    start = end;
  }
  return words;
}

}  // namespace recording

#endif
