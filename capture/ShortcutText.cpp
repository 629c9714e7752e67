/*
 * Turns the text of a shortcut setting into a KeyCombination, and a combination back into the
 * spellings that the status line, X11 and the desktop portal need. ChooseCaptureShortcut sorts the
 * setting into off, on or invalid and leaves the reading to ParseKeyCombination, which splits at
 * the plus signs, matches the leading parts as modifiers and the last one as the key. The parser
 * stores one canonical key name whatever spelling was typed, and the writers below rely on that.
 * The functions share no mutable state, only the constant key table.
 */
#include "capture/ShortcutText.h"

#include <array>
#include <utility>
#include <vector>

#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

constexpr std::size_t ShownSettingBytes = 40;  // a longer setting is cut in the status line

// Only blanks and tabs count; another control byte stays in the part and makes it unknown.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal lengths are settled first, so the loop can index both views with one counter.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// One key with a name longer than a character. ReadKey accepts name or alias, but only name ends
// up in a KeyCombination. Where a key has no second spelling, the alias repeats the name.
struct NamedKey {
    std::string_view name;  // as written back
    std::string_view alias;
    // Case matters here, since X11 keysym names are case-sensitive.
    std::string_view keysym;
    bool types;  // the key types a character
};

// The names must also stand in the Windows half's NamedVirtualKeys, which compares them exactly; a
// key added only here would parse but be refused there.
constexpr std::array NamedKeys{
    NamedKey{"Space", "Space", "space", true},
    NamedKey{"Tab", "Tab", "Tab", true},
    NamedKey{"Insert", "Ins", "Insert", false},
    NamedKey{"Delete", "Del", "Delete", false},
    NamedKey{"Home", "Home", "Home", false},
    NamedKey{"End", "End", "End", false},
    NamedKey{"PageUp", "PgUp", "Page_Up", false},
    NamedKey{"PageDown", "PgDown", "Page_Down", false},
    NamedKey{"Up", "Up", "Up", false},
    NamedKey{"Down", "Down", "Down", false},
    NamedKey{"Left", "Left", "Left", false},
    NamedKey{"Right", "Right", "Right", false},
    NamedKey{"Print", "PrintScreen", "Print", false},
    NamedKey{"Pause", "Pause", "Pause", false},
};

// A key as read: its canonical name, and whether it types a character and so needs a modifier
// other than Shift.
struct KeyName {
    std::string name;
    bool types = false;
};

// Tries a single character first, then F plus digits, then the table. A lone "f" is therefore the
// letter F and never an unfinished function key.
std::optional<KeyName> ReadKey(std::string_view part) {
    if (part.size() == 1) {
        const char c = part.front();
        if (c >= '0' && c <= '9') {
            return KeyName{std::string(1, c), true};
        }
        const char lower = LowerAscii(c);
        if (lower >= 'a' && lower <= 'z') {
            // Stored as a capital, so "q" and "Q" give equal combinations.
            return KeyName{std::string(1, static_cast<char>(lower - 'a' + 'A')), true};
        }
        return std::nullopt;
    }
    // At most two digits follow the F, so number stays below 100. Returning early on a non-digit
    // hides no table entry, as no name or alias there begins with F.
    if (LowerAscii(part.front()) == 'f' && part.size() <= 3) {
        int number = 0;
        for (const char c : part.substr(1)) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            number = number * 10 + (c - '0');
        }
        // A leading zero is refused so that each function key has one spelling: "F5" passes, while
        // "F05", "F0" and "F25" do not.
        if (part[1] == '0' || number < 1 || number > 24) {
            return std::nullopt;
        }
        // Appended rather than "F" + digits: GCC 12 misreads that insert as an overlap.
        std::string name{"F"};
        name.append(part.substr(1));
        return KeyName{std::move(name), false};
    }
    for (const NamedKey& key : NamedKeys) {
        if (SameLetters(part, key.name) || SameLetters(part, key.alias)) {
            return KeyName{std::string(key.name), key.types};
        }
    }
    return std::nullopt;
}

// The modifier a part names, or null.
bool* Modifier(KeyCombination& combination, std::string_view part) {
    // The pointer leads into the caller's combination, which lets the parser both test and set the
    // flag through it.
    if (SameLetters(part, "Ctrl") || SameLetters(part, "Control")) {
        return &combination.ctrl;
    }
    if (SameLetters(part, "Alt")) {
        return &combination.alt;
    }
    if (SameLetters(part, "Shift")) {
        return &combination.shift;
    }
    if (SameLetters(part, "Super") || SameLetters(part, "Win") || SameLetters(part, "Meta")) {
        return &combination.super;
    }
    return nullptr;
}

}  // namespace

std::optional<KeyCombination> ParseKeyCombination(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find('+', start);
        // For the last part plus is npos; substr then clamps the huge count to the end of the
        // text. "Ctrl + Alt+q" gives "Ctrl", "Alt" and "q".
        parts.push_back(Trimmed(text.substr(start, plus - start)));
        if (plus == std::string_view::npos) {
            break;
        }
        start = plus + 1;
    }
    KeyCombination combination;
    // Every part but the last has to be a modifier. The loop above pushes at least one part, so
    // parts.back() below exists.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        bool* modifier = Modifier(combination, parts[i]);
        // A flag already set means a repeated modifier, also under another name, as in
        // "Ctrl+Control+T".
        if (modifier == nullptr || *modifier) {
            return std::nullopt;
        }
        *modifier = true;
    }
    const std::optional<KeyName> key = ReadKey(parts.back());
    if (!key) {
        return std::nullopt;
    }
    // Shift does not count, because Shift with a letter still types: "Shift+T" is refused, while
    // "Shift+F5" and a bare "F9" pass.
    if (key->types && !combination.ctrl && !combination.alt && !combination.super) {
        return std::nullopt;
    }
    combination.key = key->name;
    return combination;
}

std::string KeyCombinationText(const KeyCombination& combination) {
    std::string text;
    const std::pair<bool, std::string_view> modifiers[] = {{combination.ctrl, "Ctrl+"},
                                                           {combination.alt, "Alt+"},
                                                           {combination.shift, "Shift+"},
                                                           {combination.super, "Super+"}};
    for (const auto& [held, name] : modifiers) {
        if (held) {
            text += name;
        }
    }
    return text + combination.key;
}

// Expects the canonical key name, hence the exact comparison. The table goes first; "PageUp"
// becomes "Page_Up", "T" becomes "t", and digits pass through LowerAscii unchanged.
std::string KeysymName(const KeyCombination& combination) {
    for (const NamedKey& key : NamedKeys) {
        if (combination.key == key.name) {
            return std::string(key.keysym);
        }
    }
    if (combination.key.size() == 1) {  // a letter's keysym is its small letter
        return std::string(1, LowerAscii(combination.key.front()));
    }
    return combination.key;  // F1..F24
}

// Modifier names are the portal's, the key its keysym: Super+PageUp becomes "LOGO+Page_Up".
std::string PortalTriggerText(const KeyCombination& combination) {
    std::string text;
    const std::pair<bool, std::string_view> modifiers[] = {{combination.ctrl, "CTRL+"},
                                                           {combination.alt, "ALT+"},
                                                           {combination.shift, "SHIFT+"},
                                                           {combination.super, "LOGO+"}};
    for (const auto& [held, name] : modifiers) {
        if (held) {
            text += name;
        }
    }
    return text + KeysymName(combination);
}

ShortcutChoice ChooseCaptureShortcut(std::optional<std::string_view> setting) {
    // A missing setting and an empty one part ways here: the first takes the default, the second
    // stays empty and means off.
    const std::string_view text = Trimmed(setting.value_or(DefaultCaptureShortcut));
    if (text.empty() || SameLetters(text, "none")) {
        return {ShortcutChoice::Kind::Off, {}};
    }
    if (std::optional<KeyCombination> combination = ParseKeyCombination(text)) {
        return {ShortcutChoice::Kind::On, std::move(*combination)};
    }
    return {ShortcutChoice::Kind::Invalid, {}};
}

std::string InvalidShortcutMessage(std::string_view setting) {
    std::string shown = Utf8Lossy(Trimmed(setting));
    if (shown.size() > ShownSettingBytes) {
        std::size_t cut = ShownSettingBytes;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a lead
        // byte. With three-byte characters, byte 40 is the middle of the fourteenth; the cut falls
        // to 39 and keeps thirteen whole ones. shown[cut] is in range because the text is longer
        // than the limit.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) {
            --cut;  // not inside a character
        }
        shown = shown.substr(0, cut) + "…";
    }
    return "快捷键设置“" + shown + "”无效，全局快捷键未启用";
}

std::string ShortcutTakenMessage(const KeyCombination& combination) {
    return "快捷键 " + KeyCombinationText(combination) + " 已被其他程序占用，全局快捷键未启用";
}

std::string ShortcutRefusedMessage(const KeyCombination& combination, std::string_view reason) {
    return "快捷键 " + KeyCombinationText(combination) + " 未能启用：" + std::string(reason);
}

}  // namespace glyphwell
