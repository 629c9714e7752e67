#pragma once

#include <string_view>

namespace glyphwell {

// Takes the lock `name` for the graphical session and holds it for the rest of the
// process's life; the system drops it when the process ends, normally or not.
// False when another process of the session holds it. Throws Error with the user's
// message when no lock can be made (on Linux: its folder is missing, someone else's,
// open to others or a symbolic link), so that a refusal is never silent.
bool HoldSingleInstanceLock(std::string_view name);

}  // namespace glyphwell
