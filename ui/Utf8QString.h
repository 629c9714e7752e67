#pragma once

#include <QString>
#include <string_view>

namespace glyphwell {

// The program's fixed texts are UTF-8 views; Qt wants QString.
inline QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace glyphwell
