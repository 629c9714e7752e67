#pragma once

#include <string_view>

namespace glyphwell {

// Takes the lock `name` for the graphical session and holds it for the rest of the
// process's life; the system drops it when the process ends, normally or not.
// False when another process of the session holds it, or it cannot be made.
bool HoldSingleInstanceLock(std::string_view name);

}  // namespace glyphwell
