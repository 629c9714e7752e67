#pragma once

#include <string>
#include <string_view>

// Windows only: the system speaks UTF-16 ("wide" text); the program keeps UTF-8.
namespace glyphwell {

// Bytes in the given Windows code page (CP_UTF8 by default, CP_ACP for the ANSI code page)
// as UTF-16. Invalid sequences become U+FFFD.
std::wstring ToWide(std::string_view bytes, unsigned codePage = 65001);

// UTF-16 as UTF-8. A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view wide);

}  // namespace glyphwell
