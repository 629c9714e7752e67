#include "localocr/OnnxModel.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace glyphwell {

cv::dnn::Net ReadOnnxModel(const std::filesystem::path& file) {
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
