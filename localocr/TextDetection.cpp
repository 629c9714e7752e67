/*
 * Turns a picture into a map of text probabilities. ForDetection pads and perhaps shrinks the
 * picture, DetectionBlob normalises the result into a tensor, and TextDetector::ProbabilityMap
 * runs the net on that tensor. The constructor checks the model's last layers and keeps a copy of
 * the upscaling weights and bias. The net is then run only as far as the layer before them, and
 * UpscaledProbabilities does the rest.
 */
#include "localocr/TextDetection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/dnn/all_layers.hpp>
#include <opencv2/imgproc.hpp>
#include <tuple>

#include "localocr/EngineLayers.h"
#include "localocr/OnnxModel.h"

namespace glyphwell {
namespace {

// Integer division drops the remainder, so 33 becomes 64 while 64 stays 64.
int RoundUpTo32(int side) {
    return (side + 31) / 32 * 32;
}

}  // namespace

// Counts exact colours, so near shades compete separately. On a tie the lowest blue, then green,
// then red wins, since the map is ordered and max_element keeps the first maximum. The picture
// must be 8-bit with three channels and not empty.
cv::Scalar BackgroundColour(const cv::Mat& bgr) {
    std::map<std::tuple<int, int, int>, int> counts;
    const auto count = [&](int x, int y) {
        const cv::Vec3b& pixel = bgr.at<cv::Vec3b>(y, x);
        ++counts[{pixel[0], pixel[1], pixel[2]}];
    };
    for (int x = 0; x < bgr.cols; ++x) {
        count(x, 0);
        count(x, bgr.rows - 1);
    }
    // The first and last rows are already counted, corners included, so the sides leave them out.
    for (int y = 1; y + 1 < bgr.rows; ++y) {
        count(0, y);
        count(bgr.cols - 1, y);
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto [blue, green, red] = most->first;
    return {static_cast<double>(blue), static_cast<double>(green), static_cast<double>(red)};
}

DetectionPicture ForDetection(const cv::Mat& bgr, int margin, double maximumArea) {
    DetectionPicture picture;
    const int width = RoundUpTo32(bgr.cols + 2 * margin);
    const int height = RoundUpTo32(bgr.rows + 2 * margin);
    picture.offset = {margin, margin};
    // The rounding surplus goes to the right and bottom, which keeps the offset equal to the
    // margin. A 100x50 picture with margin 16 becomes 160x96, with 44 columns added on the right
    // and 30 rows below.
    cv::copyMakeBorder(bgr, picture.padded, margin, height - bgr.rows - margin, margin,
                       width - bgr.cols - margin, cv::BORDER_CONSTANT, BackgroundColour(bgr));
    const double area = static_cast<double>(width) * height;
    if (area <= maximumArea) {
        // Both Mats share the same pixels here: drawing on one changes the other.
        picture.input = picture.padded;
        return picture;
    }
    // The square root spreads the reduction over both sides. 4032x2048 at a limit of 2.6e6 gives
    // about 0.561, and rounding down to multiples of 32 gives 2240x1120. The floor of 32 keeps a
    // thin picture's short side from becoming 0.
    const double factor = std::sqrt(maximumArea / area);
    const int smallWidth = std::max(32, static_cast<int>(width * factor) / 32 * 32);
    const int smallHeight = std::max(32, static_cast<int>(height * factor) / 32 * 32);
    cv::resize(picture.padded, picture.input, cv::Size(smallWidth, smallHeight), 0, 0,
               cv::INTER_AREA);
    // Each side is rounded on its own, so the two scales can differ: 0.556 across and 0.547 down
    // in that example.
    picture.scale = {static_cast<float>(smallWidth) / width,
                     static_cast<float>(smallHeight) / height};
    return picture;
}

cv::Mat DetectionBlob(const cv::Mat& bgr) {
    cv::Mat values;
    bgr.convertTo(values, CV_32FC3, 1.0 / 255);
    // PaddleOCR feeds the picture as OpenCV reads it, B first, with the ImageNet values
    // listed for R, G, B: the model was trained that way.
    cv::subtract(values, cv::Scalar(0.485, 0.456, 0.406), values);
    cv::divide(values, cv::Scalar(0.229, 0.224, 0.225), values);
    return cv::dnn::blobFromImage(values);
}

namespace {

// The 2x2 transposed convolution with a stride of 2 (and no padding) from the features
// (1 x C x h x w) to one channel, through the sigmoid: a 2h x 2w map.
cv::Mat UpscaledProbabilities(const cv::Mat& features, const cv::Mat& weights, float bias) {
    const int channels = features.size[1];
    const int height = features.size[2];
    const int width = features.size[3];
    cv::Mat map(2 * height, 2 * width, CV_32F);
    cv::Mat block(height, width, CV_32F);
    // Each pass computes one of the four positions in every 2x2 block over the whole plane. With
    // dy = 1 and dx = 0 it uses weight 2 of each channel and fills the odd rows at even columns.
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            block.setTo(cv::Scalar::all(bias));
            for (int channel = 0; channel < channels; ++channel) {
                // Wraps the channel's values without copying; the const_cast is only for the Mat
                // constructor, as the plane is just read.
                const cv::Mat plane(height, width, CV_32F,
                                    const_cast<float*>(features.ptr<float>(0, channel)));
                const float weight = weights.ptr<float>(channel, 0)[dy * 2 + dx];
                cv::scaleAdd(plane, weight, block, block);
            }
            // The sigmoid: 1 / (1 + e^-x).
            cv::exp(-block, block);
            block += 1;
            cv::divide(1.0, block, block);
            for (int y = 0; y < height; ++y) {
                const float* from = block.ptr<float>(y);
                float* to = map.ptr<float>(2 * y + dy) + dx;
                for (int x = 0; x < width; ++x) {
                    to[2 * x] = from[x];
                }
            }
        }
    }
    return map;
}

cv::dnn::Net ReadDetectorModel(const std::filesystem::path& model) {
    RegisterEngineLayers();  // the rewritten model names the engine's own layers
    return ReadOnnxModel(model);
}

}  // namespace

TextDetector::TextDetector(const std::filesystem::path& model) : net_(ReadDetectorModel(model)) {
    // The model ends: ... -> features -> ConvTranspose (2x2, stride 2, C -> 1) -> Sigmoid
    // -> its output.
    const std::vector<std::string> names = net_.getLayerNames();
    // The last three layers are looked up by position from the end, and a fourth must exist to
    // supply the features.
    CV_Assert(names.size() >= 4);
    const std::string& upscaleName = names[names.size() - 3];
    const cv::Ptr<cv::dnn::Layer> upscale = net_.getLayer(upscaleName);
    // Ordinary convolutions share this base class, hence the check of the type name as well.
    const auto* convolution = dynamic_cast<const cv::dnn::BaseConvolutionLayer*>(upscale.get());
    CV_Assert(convolution != nullptr && upscale->type == "Deconvolution");
    CV_Assert(convolution->kernel_size == std::vector<std::size_t>({2, 2}));
    CV_Assert(convolution->strides == std::vector<std::size_t>({2, 2}));
    CV_Assert(convolution->pads_begin == std::vector<std::size_t>({0, 0}));
    CV_Assert(convolution->pads_end == std::vector<std::size_t>({0, 0}));
    CV_Assert(convolution->dilations == std::vector<std::size_t>({1, 1}));
    CV_Assert(convolution->adjust_pads == std::vector<std::size_t>({0, 0}));
    CV_Assert(net_.getLayer(names[names.size() - 2])->type == "Sigmoid");
    CV_Assert(upscale->blobs.size() == 2 && upscale->blobs[0].dims == 4 &&
              upscale->blobs[0].size[1] == 1 && upscale->blobs[0].size[2] == 2 &&
              upscale->blobs[0].size[3] == 2 && upscale->blobs[1].total() == 1);
    const std::vector<cv::Ptr<cv::dnn::Layer>> inputs =
        net_.getLayerInputs(net_.getLayerId(upscaleName));
    CV_Assert(inputs.size() == 1);
    features_ = inputs.front()->name;
    // An own copy, independent of the layer's storage.
    weights_ = upscale->blobs[0].clone();
    bias_ = upscale->blobs[1].ptr<float>()[0];
}

cv::Mat TextDetector::ProbabilityMap(const cv::Mat& blob) {
    net_.setInput(blob);
    // Stopping at this layer keeps OpenCV's own transposed convolution from running.
    const cv::Mat features = net_.forward(features_);  // 1 x C x H/2 x W/2
    // UpscaledProbabilities takes its channel count from the features and indexes the weights with
    // it unchecked.
    CV_Assert(features.dims == 4 && features.size[1] == weights_.size[0]);
    return UpscaledProbabilities(features, weights_, bias_);
}

void TextDetector::ReleaseBuffers() {
    // 32x32 is the smallest input ForDetection can produce.
    net_.setInput(cv::Mat(std::vector<int>{1, 3, 32, 32}, CV_32F, cv::Scalar(0)));
    net_.forward(features_);
}

}  // namespace glyphwell
