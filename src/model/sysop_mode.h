// SPDX-License-Identifier: MIT
// What the run does with the SysOp's record (record 0 of USERS.DAT).
#pragma once

namespace model {

enum class SysOpMode {
  None,        // read, but neither totalled nor ranked
  Include,     // totalled, and ranked as "<name> (SysOp)"
  TotalsOnly,  // totalled, not ranked
};

}  // namespace model
