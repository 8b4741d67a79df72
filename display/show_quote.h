// SPDX-License-Identifier: MIT
// Shows the chosen quote to the caller, word-wrapped and in colour.
#ifndef DISPLAY_SHOW_QUOTE_H
#define DISPLAY_SHOW_QUOTE_H

// Prints n spaces; n of 0 or less prints nothing.
void print_spaces(int n);

// Prints QuoteBuffer wrapped at 76 columns under a two-space indent, in bright
// white, with the attribution from its first " -- " on in dark grey.
void show_quote();

#endif
