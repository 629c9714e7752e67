#pragma once

#include <cstdint>
#include <filesystem>

#include "imaging/PictureKind.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Picture files larger than this are refused before they are read (1 GiB).
inline constexpr std::uintmax_t MaxPictureFileBytes = std::uintmax_t{1} << 30;

// Reads the whole file and decodes it as the given kind (DecodeJpeg, DecodePng or
// DecodeGif); the content is not sniffed. Throws Error
// "Cannot open file "<full path>". <system reason>" when the file cannot be opened or
// read, and the decoder's Error when it does not decode.
PreviewBitmap LoadPictureFile(const std::filesystem::path& file, PictureKind kind);

// Reads the whole file and decodes it by what its first bytes say it is: JPEG, PNG, GIF or
// BMP, whatever its name. Throws like LoadPictureFile, and
// Error("Not a JPEG, PNG, GIF or BMP file: starts with 0x.. 0x..") for anything else.
PreviewBitmap LoadPictureFileByContent(const std::filesystem::path& file);

}  // namespace glyphwell
