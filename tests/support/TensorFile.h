#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>

namespace glyphwell::testing {

// A float blob as the ONNX Runtime scripts read it: int32 rank, the dimensions, then the
// float32 values, all in the machine's (little-endian) order. Only for code that links
// OpenCV already.
inline void WriteTensor(const std::filesystem::path& file, const cv::Mat& blob) {
    std::ofstream out(file, std::ios::binary);
    const std::int32_t rank = blob.dims;
    out.write(reinterpret_cast<const char*>(&rank), sizeof rank);
    for (int i = 0; i < blob.dims; ++i) {
        const std::int32_t size = blob.size[i];
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
    }
    out.write(reinterpret_cast<const char*>(blob.ptr<float>()),
              static_cast<std::streamsize>(blob.total() * sizeof(float)));
}

}  // namespace glyphwell::testing
