#pragma once

#include <filesystem>
#include <opencv2/dnn.hpp>

namespace glyphwell {

// The net of an ONNX model file. The file is read here, through the wide file API on
// Windows, because OpenCV opens a file name in the ANSI code page, which cannot hold every
// folder a program may be unpacked into. Throws cv::Exception when the file cannot be read
// or is no model OpenCV can import.
cv::dnn::Net ReadOnnxModel(const std::filesystem::path& file);

}  // namespace glyphwell
