#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// Bytes in the system's ANSI code page, as UTF-8. Windows: CP_ACP. Elsewhere the locale is
// UTF-8, so valid UTF-8 is kept and anything else is read byte by byte as Latin-1.
std::string AnsiToUtf8(std::string_view bytes);

}  // namespace glyphwell
