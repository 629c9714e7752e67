#pragma once

#include <array>
#include <string_view>

namespace glyphwell {

// The built-in recogniser's files in its models folder: PaddleOCR's PP-OCRv4 mobile text
// detector and line recogniser (rewritten at build time for OpenCV 4.6), and the
// recogniser's dictionary.
inline constexpr std::string_view DetectorModelFile = "ch_PP-OCRv4_det_infer.onnx";
inline constexpr std::string_view RecogniserModelFile = "ch_PP-OCRv4_rec_infer.onnx";
inline constexpr std::string_view DictionaryFile = "ppocr_keys_v1.txt";
inline constexpr std::array<std::string_view, 3> ModelFiles{DetectorModelFile, RecogniserModelFile,
                                                            DictionaryFile};

}  // namespace glyphwell
