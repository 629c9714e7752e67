#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// The built-in recogniser's messages to the user.
inline constexpr std::string_view LocalEngineFailedMessage = "本地识别失败。";
inline constexpr std::string_view LocalEngineTimeoutMessage =
    "本地识别超时，请截取较小的区域再试。";

// The module could not be opened (not installed, or the library beneath it missing):
// "无法加载本地识别引擎（<reason>），请安装软件包 <package>。"
std::string EngineNotLoadedMessage(std::string_view reason, std::string_view package);

// A model file of the built-in recogniser is missing; the fetch script and a build bring it.
std::string MissingModelFileMessage(std::string_view file);

// The engine could not read the models in the folder (damaged files).
std::string ModelsNotReadMessage(std::string_view folder);

// "图片过大（<width>×<height>），..."
std::string PictureTooLargeMessage(long long width, long long height);

// "图片过长（<width>×<height>），本地识别每边最多处理 <maxSide> 像素，..."
std::string PictureTooLongMessage(long long width, long long height, long long maxSide);

}  // namespace glyphwell
