#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace glyphwell {

// The largest picture a decoder accepts, checked against the file's header before any
// pixel memory is taken: 2^26 pixels (256 MiB at 32 bits per pixel; a few bytes of file
// may declare any size), and no side longer than 1,000,000 pixels (which keeps a
// decoder's row buffers small).
inline constexpr std::uint64_t MaxPicturePixels = std::uint64_t{1} << 26;
inline constexpr std::uint64_t MaxPictureSide = 1'000'000;

// Throws Error("图片太大（W × H 像素），最多可打开 N 像素、每边 1000000 像素") when the
// size exceeds either limit, and Error("图片的宽度或高度为 0（W × H 像素）") when a side is 0.
// The format is not named: the size is what the user can act on.
void CheckPictureSize(std::string_view format, std::uint64_t width, std::uint64_t height,
                      std::uint64_t maxPixels);

// What the decoders say, in the user's words; the file's name is added by whoever read it
// (PictureFile.h). None ends in punctuation, so that the error report's "." ends them.
//
// "不是 PNG 图片文件" (with what it is instead, when its first bytes tell: "，而是 JPEG
// 图片，请把扩展名改为与内容一致"), or "图片文件是空的" for no bytes at all.
std::string NotThisFormatMessage(std::string_view format, std::span<const std::uint8_t> bytes);

// "图片文件不完整（PNG 数据在文件结束前中断），可能没有下载或复制完".
std::string TruncatedMessage(std::string_view format);

// "PNG 图片文件已损坏，无法读取", with a detail the user can understand when there is one:
// "PNG 图片文件已损坏（没有颜色表）".
std::string DamagedMessage(std::string_view format, std::string_view detail = {});

// "不支持这种 TIFF 图片（每个样本 32 位）": a valid file of a kind the decoder does not read.
std::string UnsupportedMessage(std::string_view format, std::string_view detail);

// "内存不足，无法解码 PNG 图片".
std::string OutOfMemoryMessage(std::string_view format);

}  // namespace glyphwell
