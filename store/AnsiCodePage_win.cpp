/*
 * Converts by way of UTF-16, the form Windows converts code pages through.
 */
#include <windows.h>

#include <string>

#include "common/WideText.h"
#include "store/AnsiCodePage.h"

namespace glyphwell {

std::string AnsiToUtf8(std::string_view bytes) {
    return ToUtf8(ToWide(bytes, CP_ACP));
}

}  // namespace glyphwell
