// SPDX-License-Identifier: MIT
// The sizes and names of the contract beyond its service table: the plug-in
// is built on them, and a host that reads a quote file as the plug-in does,
// or checks what it hands the plug-in, uses the same.
#ifndef HOST_CONTRACT_VALUES_H
#define HOST_CONTRACT_VALUES_H

// read_line's buffer: a line of up to 299 bytes comes whole, a longer one in pieces.
inline constexpr int LineBufferSize = 300;
// QuoteBuffer: up to 1199 bytes of a quote's text, and the NUL.
inline constexpr int QuoteBufferSize = 1200;
// The quote file's path: 79 characters and the NUL.
inline constexpr int PathSize = 80;
// The label: 13 characters and the NUL.
inline constexpr int LabelSize = 14;

inline constexpr char DefaultLabel[] = "ORVA";
inline constexpr char DefaultFileName[] = "QUOTES.DAT";
// What report_label is given before the label.
inline constexpr int LabelReportNumber = 5;

#endif
