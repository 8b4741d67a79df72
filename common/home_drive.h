// SPDX-License-Identifier: MIT
// The DOS drive that stands for quote-door's home folder: the plug-in's host
// directory, so that its 79-character paths reach the quotes from a folder of
// any depth.
#ifndef COMMON_HOME_DRIVE_H
#define COMMON_HOME_DRIVE_H

namespace door {

inline constexpr char HomeDrive[] = "C:\\";
// The drive's place in a runtime::DriveMap.
inline constexpr int HomeDriveIndex = HomeDrive[0] - 'A';

}  // namespace door

#endif
