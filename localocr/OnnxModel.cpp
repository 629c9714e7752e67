#include "localocr/OnnxModel.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace glyphwell {

cv::dnn::Net ReadOnnxModel(const std::filesystem::path& file) {
    // Opening a FIFO or a device would wait for ever: only a regular file is opened.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        CV_Error(cv::Error::StsError, "the model file is not a regular file");
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        CV_Error(cv::Error::StsError, "cannot open the model file");
    }
    // A file cut short fails to parse below.
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream),
                                  std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        CV_Error(cv::Error::StsError, "empty model file");
    }
    return cv::dnn::readNetFromONNX(bytes.data(), bytes.size());
}

}  // namespace glyphwell
