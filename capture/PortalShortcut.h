#pragma once

#include <memory>

#include "capture/GlobalShortcut.h"

namespace glyphwell {

// The shortcut through org.freedesktop.portal.GlobalShortcuts on the session bus, asked for
// without waiting: a portal without that interface (no version property) is left alone
// without a word, and a session or binding the portal refuses goes to `failed`. Null when
// there is no session bus.
[[nodiscard]] std::unique_ptr<GlobalShortcut> HoldPortalShortcut(const KeyCombination& combination,
                                                                 ShortcutHandlers handlers);

}  // namespace glyphwell
