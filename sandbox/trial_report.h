// SPDX-License-Identifier: MIT
// How describe() waits for its trial child, which may never answer.
#ifndef SANDBOX_TRIAL_REPORT_H
#define SANDBOX_TRIAL_REPORT_H

#include <sys/types.h>

#include <chrono>
#include <string>

namespace sandbox {

// The line that the trial child writes on the pipe report, read for at most
// limit; then the child, if it has not ended, is killed, and the line says
// so. Either way the child is reaped, and report closed.
std::string trial_report(pid_t child, int report, std::chrono::seconds limit);

}  // namespace sandbox

#endif
