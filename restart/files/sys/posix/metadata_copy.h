// Internal to the POSIX layer: what a file has beside its bytes (owner,
// group, mode, extended attributes and with them the ACLs), given to the
// temporary file that is to take its name, so that the rename keeps it.
#pragma once

namespace restart::detail {

// Gives `temp` what the target has beside its bytes: owner and group (where
// the user may give them), extended attributes and ACLs, then the mode
// (last, as changing the owner clears the set-id bits). False when any of
// them cannot be given.
bool KeepWhatTheTargetHas(int temp, int target);

}  // namespace restart::detail
