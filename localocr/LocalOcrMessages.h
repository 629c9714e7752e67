#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// The built-in recogniser's messages to the user.
inline constexpr std::string_view LocalEngineFailedMessage = "本地识别失败。";
inline constexpr std::string_view LocalEngineTimeoutMessage =
    "本地识别超时，请截取较小的区域再试。";

// "本地识别缺少语言数据 <file>，请安装软件包 <package>。"
std::string MissingLanguageDataMessage(std::string_view file, std::string_view package);

// The module could not be opened (not installed, or Tesseract missing beneath it).
std::string EngineNotLoadedMessage(std::string_view reason);

// Tesseract refused the language data in the folder.
std::string EngineNotStartedMessage(std::string_view dataFolder);

// "图片过大（<width>×<height>），..."
std::string PictureTooLargeMessage(long long width, long long height);

// "图片过长（<width>×<height>），本地识别每边最多处理 <maxSide> 像素，..."
std::string PictureTooLongMessage(long long width, long long height, long long maxSide);

}  // namespace glyphwell
