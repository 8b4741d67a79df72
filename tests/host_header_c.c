/* SPDX-License-Identifier: MIT */
/* The host contract compiled as C: its static assertions hold for a C host or
 * plug-in too, or this file, and the tests, do not build. */
#include "host/host_services.h"

typedef struct host_variables host_variables_in_c;
