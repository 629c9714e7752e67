#pragma once

#include <memory>

#include "capture/GlobalShortcut.h"

namespace glyphwell {

// The shortcut through org.freedesktop.portal.GlobalShortcuts on the session bus. Null,
// without a word, when the desktop's portal has no such interface (no version property);
// a session or binding the portal refuses later goes to `failed`.
[[nodiscard]] std::unique_ptr<GlobalShortcut> HoldPortalShortcut(const KeyCombination& combination,
                                                                 ShortcutHandlers handlers);

}  // namespace glyphwell
