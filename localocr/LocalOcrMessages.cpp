/*
 * Builds the user's messages by joining fixed Chinese text with the caller's details, which are
 * inserted as they come. The views are copied into std::string first, since operator+ does not
 * join a string and a view.
 */
#include "localocr/LocalOcrMessages.h"

namespace glyphwell {

std::string EngineNotLoadedMessage(std::string_view reason, std::string_view package) {
    return "无法加载本地识别引擎（" + std::string(reason) + "），请安装软件包 " +
           std::string(package) + "。";
}

std::string MissingModelFileMessage(std::string_view file) {
    return "本地识别缺少模型文件 " + std::string(file) +
           "，请运行 tools/fetch-models.sh 并重新构建。";
}

std::string ModelsNotReadMessage(std::string_view folder) {
    return "本地识别引擎无法读取模型（" + std::string(folder) +
           "），请运行 tools/fetch-models.sh 并重新构建。";
}

// The pixel limit is written into the text here, while PictureTooLongMessage takes its limit from
// the caller; a change of the pixel limit must be repeated in this wording.
std::string PictureTooLargeMessage(long long width, long long height) {
    return "图片过大（" + std::to_string(width) + "×" + std::to_string(height) +
           "），本地识别最多处理 5000 万像素，请截取较小的区域。";
}

std::string PictureTooLongMessage(long long width, long long height, long long maxSide) {
    return "图片过长（" + std::to_string(width) + "×" + std::to_string(height) +
           "），本地识别每边最多处理 " + std::to_string(maxSide) + " 像素，请截取较短的区域。";
}

}  // namespace glyphwell
