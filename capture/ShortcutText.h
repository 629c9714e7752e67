#pragma once

#include <optional>
#include <string>
#include <string_view>

// The capture's global shortcut as the user writes it in Config.ini ("Ctrl+Alt+Shift+T"),
// read without Qt or a window system; each platform half maps the key to its own code.
namespace glyphwell {

struct KeyCombination {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool super = false;  // the Windows key (Super, Win or Meta in the text)
    // The key's name as KeyCombinationText writes it: "A".."Z", "0".."9", "F1".."F24", or
    // one of Space, Tab, Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left,
    // Right, Print, Pause.
    std::string key;

    bool operator==(const KeyCombination&) const = default;
};

// Three modifiers: Ctrl+Alt alone is AltGr on Windows, which types characters on many
// keyboard layouts, and no desktop or chat program takes this one.
inline constexpr std::string_view DefaultCaptureShortcut = "Ctrl+Alt+Shift+T";

// "Ctrl+Alt+Q", names without regard to case, spaces around each part allowed. Nothing for
// text that names no key, a key twice, an unknown part, or a key that types (a letter, a
// digit, Space, Tab) without Ctrl, Alt or Super, which would take it from every program.
[[nodiscard]] std::optional<KeyCombination> ParseKeyCombination(std::string_view text);

// The combination in the form the parser reads: modifiers in the order Ctrl, Alt, Shift,
// Super, then the key.
[[nodiscard]] std::string KeyCombinationText(const KeyCombination& combination);

// The X11 keysym name of the combination's key ("t", "7", "F9", "space", "Page_Up"), which
// XStringToKeysym reads and the desktop portal's triggers use.
[[nodiscard]] std::string KeysymName(const KeyCombination& combination);

// The combination as the desktop portal's GlobalShortcuts take a preferred trigger
// ("CTRL+ALT+SHIFT+t"; Super is LOGO).
[[nodiscard]] std::string PortalTriggerText(const KeyCombination& combination);

// What the setting asks for: no setting is the default; an empty one or "none" turns the
// shortcut off.
struct ShortcutChoice {
    enum class Kind { Off, On, Invalid };
    Kind kind = Kind::Off;
    KeyCombination combination;  // for On
};
[[nodiscard]] ShortcutChoice ChooseCaptureShortcut(std::optional<std::string_view> setting);

// The status line's texts: a setting that names no usable shortcut (quoted, shortened),
// and a shortcut that is not held, with the reason.
[[nodiscard]] std::string InvalidShortcutMessage(std::string_view setting);
[[nodiscard]] std::string ShortcutTakenMessage(const KeyCombination& combination);
[[nodiscard]] std::string ShortcutRefusedMessage(const KeyCombination& combination,
                                                 std::string_view reason);

}  // namespace glyphwell
