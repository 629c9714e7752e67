#pragma once

#include <array>
#include <string_view>

namespace glyphwell {

// The four fixed recognition kinds, in list order: the item text and the endpoint path.
struct RecognitionKind {
    std::string_view text;
    std::string_view endpointPath;
};

inline constexpr std::array<RecognitionKind, 4> RecognitionKinds{{
    {"通用文字识别", "/rest/2.0/ocr/v1/general_basic"},
    {"通用文字识别（高精度版）", "/rest/2.0/ocr/v1/accurate_basic"},
    {"网络图片文字识别", "/rest/2.0/ocr/v1/webimage"},
    {"手写文字识别", "/rest/2.0/ocr/v1/handwriting"},
}};

}  // namespace glyphwell
