#pragma once

#include <optional>
#include <string_view>

namespace glyphwell {

// The picture files the open dialog offers.
enum class PictureKind { Jpeg, Png, Gif };

// The kind that the file name's extension names: the text from the last "." of the name
// part (after the last "/" or "\"), which must be ".jpg", ".png" or ".gif" in any mix of
// upper and lower case. Every other extension (".jpeg" included), and a name part without
// ".", gives nothing. The content of the file is not looked at.
std::optional<PictureKind> PictureKindForFileName(std::string_view fileName);

}  // namespace glyphwell
