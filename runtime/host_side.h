// SPDX-License-Identifier: MIT
// Included by every header of the runtime, which is the hosts' own: the
// plug-in reaches its host only through host/, and its build says so.
#ifndef RUNTIME_HOST_SIDE_H
#define RUNTIME_HOST_SIDE_H

#ifdef QUOTE_PLUGIN_CODE
#error "the plug-in reaches its host only through host/, never through the runtime"
#endif

#endif
