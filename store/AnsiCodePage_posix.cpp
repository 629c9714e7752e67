/*
 * Tests the whole input once: one invalid byte makes all of it Latin-1.
 */
#include "store/AnsiCodePage.h"

#include "common/Utf8Text.h"

namespace glyphwell {

std::string AnsiToUtf8(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : Latin1ToUtf8(bytes);
}

}  // namespace glyphwell
