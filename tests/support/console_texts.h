// SPDX-License-Identifier: MIT
// Console texts that several test executables expect, written out here once, independently of
// the program's own copies, so that a change to them in the program shows as a failure.
#pragma once

namespace support {

inline constexpr char kExpectedUsage[] =
    "\n"
    "Use like this : VELMORAN KESTRA-configfile BULLET-filename /{S|N|X]}\n"
    "\n"
    "Note that the BULLET-filename MUST be WITHOUT any filename-extension!!\n"
    "\n"
    "(Parameter /N -> statistics won't include SysOp-count at all)\n"
    "(Parameter /S -> statistics will include SysOp-count i both TOP10-listing\n"
    "                 and total-counts)\n"
    "(Parameter /X -> statistics will include SysOp-count in total-counts,\n"
    "                 but not in the TOP10-listing)\n"
    "\n";

}  // namespace support
