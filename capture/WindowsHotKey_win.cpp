/*
 * Registers the capture shortcut as a system-wide Windows hot key for as long as a WindowsHotKey
 * object lives. The constructor translates the combination into modifier flags and a virtual key
 * and throws a status-line text if that or the registration fails. IsPress then picks the hot
 * key's messages out of the thread's queue by the same id, and the destructor gives the key back.
 */
#include <windows.h>

#include <string>

#include "capture/WindowsHotKey.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// The program holds one hot key; its id is in the application's range (0x0000..0xBFFF).
constexpr int CaptureHotKeyId = 0x4757;

struct NamedVirtualKey {
    const char* name;
    UINT key;
};

constexpr NamedVirtualKey NamedVirtualKeys[] = {
    {"Space", VK_SPACE},    {"Tab", VK_TAB},     {"Insert", VK_INSERT}, {"Delete", VK_DELETE},
    {"Home", VK_HOME},      {"End", VK_END},     {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT},
    {"Up", VK_UP},          {"Down", VK_DOWN},   {"Left", VK_LEFT},     {"Right", VK_RIGHT},
    {"Print", VK_SNAPSHOT}, {"Pause", VK_PAUSE},
};

// The virtual key of a key name the shortcut parser gives; 0 for none.
UINT VirtualKeyOf(const std::string& key) {
    // Windows gives letters and digits virtual keys equal to their ASCII capitals and digits, so
    // no table is needed.
    if (key.size() == 1) {
        return static_cast<UINT>(static_cast<unsigned char>(key.front()));  // 'A'..'Z', '0'..'9'
    }
    // A bare "F" was taken as a letter above. VK_F1 to VK_F24 are consecutive: "F12" gives VK_F1 +
    // 11.
    if (key.size() >= 2 && key.front() == 'F' && key[1] >= '1' && key[1] <= '9') {
        return VK_F1 + static_cast<UINT>(std::stoi(key.substr(1)) - 1);
    }
    for (const NamedVirtualKey& named : NamedVirtualKeys) {
        if (key == named.name) {
            return named.key;
        }
    }
    return 0;
}

}  // namespace

WindowsHotKey::WindowsHotKey(const KeyCombination& combination) : id_(CaptureHotKeyId) {
    UINT modifiers = MOD_NOREPEAT;  // a held key is one press
    if (combination.ctrl) {
        modifiers |= MOD_CONTROL;
    }
    if (combination.alt) {
        modifiers |= MOD_ALT;
    }
    if (combination.shift) {
        modifiers |= MOD_SHIFT;
    }
    if (combination.super) {
        modifiers |= MOD_WIN;
    }
    const UINT key = VirtualKeyOf(combination.key);
    if (key == 0) {
        throw Error(ShortcutRefusedMessage(combination, "键盘上没有这个键"));
    }
    // A null window ties the hot key to the calling thread, so construct the object on the thread
    // whose event loop calls IsPress.
    if (!::RegisterHotKey(nullptr, id_, modifiers, key)) {
        // Read at once, before another system call can overwrite it.
        const DWORD error = ::GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED) {
            throw Error(ShortcutTakenMessage(combination));
        }
        throw Error(ShortcutRefusedMessage(combination, "系统错误 " + std::to_string(error)));
    }
}

// Must run on the registering thread, as Windows frees a hot key only there. After a throwing
// constructor it does not run, and nothing is registered then.
WindowsHotKey::~WindowsHotKey() {
    ::UnregisterHotKey(nullptr, id_);
}

bool WindowsHotKey::IsPress(const void* message) const {
    const MSG* msg = static_cast<const MSG*>(message);
    // A hot key registered without a window arrives with a null hwnd, and wParam carries its id.
    return msg->hwnd == nullptr && msg->message == WM_HOTKEY &&
           static_cast<int>(msg->wParam) == id_;
}

}  // namespace glyphwell
