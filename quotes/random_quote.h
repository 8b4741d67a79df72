// SPDX-License-Identifier: MIT
// The quote file and the random choice of one of its quotes.
#ifndef QUOTES_RANDOM_QUOTE_H
#define QUOTES_RANDOM_QUOTE_H

#include "host/contract_values.h"

// The chosen quote: its text lines joined by single spaces.
extern char QuoteBuffer[QuoteBufferSize];

// Chooses one quote of the file at path at random and leaves its text in
// QuoteBuffer. Returns 1 when it left a non-empty quote there, else 0; a file
// that cannot be opened or holds no quote leaves QuoteBuffer as it was.
int load_random_quote(const char *path);

#endif
