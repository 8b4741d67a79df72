// SPDX-License-Identifier: MIT
// The sandbox on Windows: there is none. Its layers are the Linux kernel's,
// and this build has no counterpart of them, which --version says.
#include "sandbox/sandbox.h"

namespace sandbox {

std::string describe() {
  return "sandbox: none on Windows: no_new_privs, Landlock and seccomp are Linux's, and this build "
         "has no counterpart of them\n";
}

}  // namespace sandbox
