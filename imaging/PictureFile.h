#pragma once

#include <cstdint>
#include <filesystem>

#include "imaging/PictureKind.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Picture files larger than this are refused before they are read (1 GiB).
inline constexpr std::uintmax_t MaxPictureFileBytes = std::uintmax_t{1} << 30;

// Every failure of the two loaders is an Error whose message names the file and says what
// is wrong in the user's words: "无法打开图片“<full path>”：<reason>", the reason being the
// decoder's (DecoderLimits.h) or the file's ("文件不存在", "没有读取这个文件的权限", "这是
// 一个文件夹，不是图片文件", "不是普通文件（设备、管道或套接字），不能作为图片读取", "文件太大
// （N 字节），图片文件最大 1 GiB", ...).

// Reads the whole file and decodes it as the given kind (DecodeJpeg, DecodePng or
// DecodeGif); the content is not sniffed.
PreviewBitmap LoadPictureFile(const std::filesystem::path& file, PictureKind kind);

// Reads the whole file and decodes it by what its first bytes say it is: JPEG, PNG, GIF,
// BMP, WebP or TIFF, whatever its name. Anything else is refused with the reason
// NotAPictureReason.
PreviewBitmap LoadPictureFileByContent(const std::filesystem::path& file);

inline constexpr std::string_view NotAPictureReason =
    "不是图片文件（可以打开 JPEG、PNG、GIF、BMP、WebP 和 TIFF 图片）";

// "无法打开图片“<path>”：<reason>", for any picture source that names a file.
std::string PictureFileMessage(const std::filesystem::path& file, std::string_view reason);

}  // namespace glyphwell

namespace glyphwell {

// True when the file is a regular file whose first bytes announce one of the formats of
// LoadPictureFileByContent; false for anything else, a file that cannot be read included.
// Reads at most a few bytes, and never opens what is no regular file (a FIFO would block).
[[nodiscard]] bool LooksLikePictureFile(const std::filesystem::path& file);

}  // namespace glyphwell
