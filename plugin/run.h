// SPDX-License-Identifier: MIT
// The plug-in's main routine.
#ifndef PLUGIN_RUN_H
#define PLUGIN_RUN_H

// Settles the label (argv[1], default "ORVA") and the quote file's path
// (argv[2], or the host directory and "QUOTES.DAT"), reports the label, shows
// a random quote when there is one, then the key prompt. Returns 0.
int run(int argc, const char *const *argv);

#endif
