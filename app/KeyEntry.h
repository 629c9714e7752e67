#pragma once

#include <cstddef>
#include <istream>
#include <string_view>

#include "store/Credentials.h"

// The keys of --set-keys, read from standard input.
namespace glyphwell {

// The longest line taken for a key; the service's keys are 24 and 32 characters.
inline constexpr std::size_t MaxKeyLineBytes = 4096;

// How the keys are asked for when standard input is a terminal.
class KeyPrompts {
public:
    virtual ~KeyPrompts() = default;
    virtual void Ask(std::string_view prompt) = 0;  // before its line is read
    virtual void HideTyping() = 0;                  // what is typed from now on is not shown
    virtual void ShowTyping() = 0;                  // shown again; the hidden line is ended
};

// The AppID and then the SecretKey, one line each (ended by LF, CR LF or the end of the
// input), spaces and tabs around each left out, and a UTF-8 byte-order mark before the
// first. With prompts: "AppID: " before the first, and the SecretKey typed unseen after
// "SecretKey: ", the typing shown again on every way out. An empty AppID needs no
// SecretKey line. Error when the input ends before a line it needs, or a line is longer
// than MaxKeyLineBytes.
Credentials ReadKeys(std::istream& in, KeyPrompts* prompts);

}  // namespace glyphwell
