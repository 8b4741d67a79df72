/* SPDX-License-Identifier: MIT */
/* The host contract compiled as C: a C host or plug-in sees the same layout. */
#include "host/host_services.h"

int host_header_compiles_as_c(void) { return (int)sizeof(struct host_variables); }
