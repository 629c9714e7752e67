/*
 * Connects the project's own kernels to OpenCV's dnn module as four layer types: depthwise and
 * pointwise convolution, a product with a constant matrix, and softmax. RegisterEngineLayers has
 * to run before a network that names these types is built, since OpenCV creates the layers through
 * its factory. A constructor then checks and converts the weights, getMemoryShapes tells OpenCV
 * what output to allocate, and forward passes raw float pointers to the kernel, split over
 * OpenCV's threads. Forward only reads the layer's fields, so its threads share them without a
 * lock.
 */
#include "localocr/EngineLayers.h"

#include <algorithm>
#include <mutex>
#include <opencv2/core/utility.hpp>

#include "localocr/DepthwiseKernel.h"
#include "localocr/PointwiseKernel.h"
#include "localocr/SoftmaxKernel.h"

namespace glyphwell {
namespace {

// OpenCV finds a layer by these strings, so a network has to name its layer types exactly so.
constexpr const char* DepthwiseLayerType = "GlyphwellDepthwiseConv";
constexpr const char* PointwiseLayerType = "GlyphwellPointwiseConv";
constexpr const char* SoftmaxLayerType = "GlyphwellSoftmax";
constexpr const char* MatMulLayerType = "GlyphwellMatMul";

// The kernels read the weights through float pointers, so a blob stored in another type, such as
// half precision, would be misread. Converting in the constructor costs this once rather than on
// each forward.
void EnsureFloat(std::vector<cv::Mat>& blobs) {
    for (cv::Mat& blob : blobs) {
        if (blob.type() != CV_32F) {
            blob.convertTo(blob, CV_32F);
        }
    }
}

// A layer's one input and one output: float and continuous. Headers of OpenCV's own
// buffers, so what is written into the output lands there.
struct Tensors {
    cv::Mat in;
    cv::Mat out;
};

// Takes the first tensor of each list, which is enough because getMemoryShapes insists on one
// input and announces one output. The data must be continuous, since the kernels find planes and
// rows by arithmetic from a single pointer.
Tensors FloatTensors(cv::InputArrayOfArrays inputsArray, cv::OutputArrayOfArrays outputsArray) {
    std::vector<cv::Mat> inputs;
    std::vector<cv::Mat> outputs;
    inputsArray.getMatVector(inputs);
    outputsArray.getMatVector(outputs);
    Tensors tensors{inputs[0], outputs[0]};
    CV_Assert(tensors.in.type() == CV_32F && tensors.in.isContinuous() &&
              tensors.out.isContinuous());
    return tensors;
}

// Pixels [0, pixels) in stretches of 64 spread over OpenCV's threads (one, while lines run
// in parallel): work(begin, end) for each.
template <typename Work>
void ForEachStretch(int pixels, const Work& work) {
    constexpr int Stretch = 64;
    // Rounds up, so that a shorter last stretch is counted too: 150 pixels give 3 stretches, 0 to
    // 64, 64 to 128 and 128 to 150.
    const int stretches = (pixels + Stretch - 1) / Stretch;
    cv::parallel_for_(cv::Range(0, stretches), [&](const cv::Range& range) {
        // A thread may get several stretches in a row, which become one call. Every begin is a
        // multiple of 64, and the minimum cuts the last end back to the real pixel count.
        work(range.start * Stretch, std::min(pixels, range.end * Stretch));
    });
}

// Registered once; unregistered when the module is unloaded, so that OpenCV, if it stays
// loaded, keeps no pointer into the module.
struct Registration {
    Registration() {
        cv::dnn::LayerFactory::registerLayer(DepthwiseLayerType,
                                             &DepthwiseConvolutionLayer::Create);
        cv::dnn::LayerFactory::registerLayer(PointwiseLayerType,
                                             &PointwiseConvolutionLayer::Create);
        cv::dnn::LayerFactory::registerLayer(SoftmaxLayerType, &SoftmaxLayer::Create);
        cv::dnn::LayerFactory::registerLayer(MatMulLayerType, &MatMulLayer::Create);
    }
    // Has to name every type the constructor registers.
    ~Registration() {
        cv::dnn::LayerFactory::unregisterLayer(DepthwiseLayerType);
        cv::dnn::LayerFactory::unregisterLayer(PointwiseLayerType);
        cv::dnn::LayerFactory::unregisterLayer(SoftmaxLayerType);
        cv::dnn::LayerFactory::unregisterLayer(MatMulLayerType);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
};

}  // namespace

void RegisterEngineLayers() {
    // A local static is built on the first call, even when several threads arrive together, and
    // later calls do nothing.
    static const Registration registration;
}

// A parameter missing from the network takes its default, which together make a plain convolution:
// stride 1, no padding, no activation, scale 1 and shift 0. The instruction set is picked once
// here and kept for every forward.
DepthwiseConvolutionLayer::DepthwiseConvolutionLayer(const cv::dnn::LayerParams& params)
    : strideY_(params.get<int>("stride_y", 1)),
      strideX_(params.get<int>("stride_x", 1)),
      pad_(params.get<int>("pad", 0)),
      hardswish_(params.get<int>("hardswish", 0) != 0),
      postScale_(params.get<float>("post_scale", 1.0f)),
      postShift_(params.get<float>("post_shift", 0.0f)),
      isa_(WidestIsa()) {
    setParamsFrom(params);
    // The weights are channels x 1 x kernel x kernel with a square kernel, and the bias holds one
    // value a channel. The kernel code indexes both without checks, so a wrong shape has to stop
    // here.
    CV_Assert(blobs.size() == 2 && blobs[0].dims == 4 && blobs[0].size[1] == 1 &&
              blobs[0].size[2] == blobs[0].size[3] &&
              blobs[1].total() == static_cast<std::size_t>(blobs[0].size[0]));
    // The output size is divided by the strides, so a zero would divide by zero.
    CV_Assert(strideY_ >= 1 && strideX_ >= 1 && pad_ >= 0);
    EnsureFloat(blobs);
}

cv::Ptr<cv::dnn::Layer> DepthwiseConvolutionLayer::Create(cv::dnn::LayerParams& params) {
    return cv::makePtr<DepthwiseConvolutionLayer>(params);
}

bool DepthwiseConvolutionLayer::getMemoryShapes(
    const std::vector<cv::dnn::MatShape>& inputs, int /*requiredOutputs*/,
    std::vector<cv::dnn::MatShape>& outputs, std::vector<cv::dnn::MatShape>& /*internals*/) const {
    CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][1] == blobs[0].size[0]);
    const int kernel = blobs[0].size[2];
    const cv::dnn::MatShape& in = inputs[0];
    // OpenCV allocates the output from this, while the kernel writes as many rows and columns as
    // DepthwiseShape computes, so the two formulas must agree. Height 48 with kernel 3, pad 1 and
    // stride 2 gives (48 + 2 - 3) / 2 + 1 = 24.
    outputs.assign(1, {in[0], in[1], (in[2] + 2 * pad_ - kernel) / strideY_ + 1,
                       (in[3] + 2 * pad_ - kernel) / strideX_ + 1});
    // False tells OpenCV that the layer doesn't work in place, so input and output get separate
    // buffers.
    return false;
}

void DepthwiseConvolutionLayer::forward(cv::InputArrayOfArrays inputsArray,
                                        cv::OutputArrayOfArrays outputsArray,
                                        cv::OutputArrayOfArrays /*internals*/) {
    auto [in, out] = FloatTensors(inputsArray, outputsArray);
    DepthwiseShape shape;
    shape.channels = in.size[1];
    shape.height = in.size[2];
    shape.width = in.size[3];
    shape.kernel = blobs[0].size[2];
    shape.strideY = strideY_;
    shape.strideX = strideX_;
    shape.pad = pad_;
    shape.hardswish = hardswish_;
    shape.postScale = postScale_;
    shape.postShift = postShift_;
    // Floats in one picture of the batch, the step from one picture to the next.
    const std::size_t inPicture = in.total() / static_cast<std::size_t>(in.size[0]);
    const std::size_t outPicture = out.total() / static_cast<std::size_t>(out.size[0]);
    const VectorIsa isa = isa_;
    for (int n = 0; n < in.size[0]; ++n) {
        const float* source = in.ptr<float>() + inPicture * static_cast<std::size_t>(n);
        float* target = out.ptr<float>() + outPicture * static_cast<std::size_t>(n);
        // Channels spread over OpenCV's threads; with one thread (the engine reads whole
        // lines in parallel) this runs on the caller's.
        cv::parallel_for_(
            cv::Range(0, shape.channels),
            [&](const cv::Range& range) {
                // Each range writes only its own channels' planes, so the threads never meet in
                // the output. The last argument of the loop asks for about one part per 16
                // channels, 6 parts for 96, since every call sets up a padded buffer of its own.
                DepthwiseConvolution(isa, shape, source, blobs[0].ptr<float>(),
                                     blobs[1].ptr<float>(), target, range.start, range.end);
            },
            shape.channels / 16.0);
    }
}

PointwiseConvolutionLayer::PointwiseConvolutionLayer(const cv::dnn::LayerParams& params)
    : hardswish_(params.get<int>("hardswish", 0) != 0),
      postScale_(params.get<float>("post_scale", 1.0f)),
      postShift_(params.get<float>("post_shift", 0.0f)),
      isa_(WidestIsa()) {
    setParamsFrom(params);
    // The weights are output channels x input channels x 1 x 1, and the bias holds one value for
    // each output channel.
    CV_Assert(blobs.size() == 2 && blobs[0].dims == 4 && blobs[0].size[2] == 1 &&
              blobs[0].size[3] == 1 &&
              blobs[1].total() == static_cast<std::size_t>(blobs[0].size[0]));
    EnsureFloat(blobs);
}

cv::Ptr<cv::dnn::Layer> PointwiseConvolutionLayer::Create(cv::dnn::LayerParams& params) {
    return cv::makePtr<PointwiseConvolutionLayer>(params);
}

bool PointwiseConvolutionLayer::getMemoryShapes(
    const std::vector<cv::dnn::MatShape>& inputs, int /*requiredOutputs*/,
    std::vector<cv::dnn::MatShape>& outputs, std::vector<cv::dnn::MatShape>& /*internals*/) const {
    CV_Assert(inputs.size() == 1 && inputs[0].size() == 4 && inputs[0][1] == blobs[0].size[1]);
    const cv::dnn::MatShape& in = inputs[0];
    // A 1 x 1 kernel keeps height and width; only the channel count changes, to that of the
    // weights.
    outputs.assign(1, {in[0], blobs[0].size[0], in[2], in[3]});
    return false;
}

void PointwiseConvolutionLayer::forward(cv::InputArrayOfArrays inputsArray,
                                        cv::OutputArrayOfArrays outputsArray,
                                        cv::OutputArrayOfArrays /*internals*/) {
    auto [in, out] = FloatTensors(inputsArray, outputsArray);
    PointwiseShape shape;
    shape.inChannels = in.size[1];
    shape.outChannels = out.size[1];
    // No pixel looks at its neighbours, so the rows are treated as one long run that can be cut
    // anywhere.
    shape.pixels = in.size[2] * in.size[3];
    shape.hardswish = hardswish_;
    shape.postScale = postScale_;
    shape.postShift = postShift_;
    const std::size_t inPicture = in.total() / static_cast<std::size_t>(in.size[0]);
    const std::size_t outPicture = out.total() / static_cast<std::size_t>(out.size[0]);
    const VectorIsa isa = isa_;
    for (int n = 0; n < in.size[0]; ++n) {
        const float* source = in.ptr<float>() + inPicture * static_cast<std::size_t>(n);
        float* target = out.ptr<float>() + outPicture * static_cast<std::size_t>(n);
        // The work is split by pixels here, not by channels as in the depthwise layer: each call
        // computes the pixels from begin to end for all output channels.
        ForEachStretch(shape.pixels, [&](int begin, int end) {
            PointwiseConvolution(isa, shape, source, blobs[0].ptr<float>(), blobs[1].ptr<float>(),
                                 target, begin, end);
        });
    }
}

MatMulLayer::MatMulLayer(const cv::dnn::LayerParams& params) : isa_(WidestIsa()) {
    setParamsFrom(params);
    // The one blob is the constant right-hand matrix, rows x columns; there is no bias.
    CV_Assert(blobs.size() == 1 && blobs[0].dims == 2);
    EnsureFloat(blobs);
}

cv::Ptr<cv::dnn::Layer> MatMulLayer::Create(cv::dnn::LayerParams& params) {
    return cv::makePtr<MatMulLayer>(params);
}

bool MatMulLayer::getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs,
                                  int /*requiredOutputs*/, std::vector<cv::dnn::MatShape>& outputs,
                                  std::vector<cv::dnn::MatShape>& /*internals*/) const {
    CV_Assert(inputs.size() == 1 && !inputs[0].empty() && inputs[0].back() == blobs[0].rows);
    // Only the last dimension changes: 1 x 40 x 120 times a 120 x 500 matrix gives 1 x 40 x 500.
    cv::dnn::MatShape shape = inputs[0];
    shape.back() = blobs[0].cols;
    outputs.assign(1, shape);
    return false;
}

// Computes the product with the pointwise kernel by swapping the roles: the layer's input serves
// as the weights and the constant matrix as the picture. Each output value is then the sum over i
// of input[row][i] * matrix[i][column], which is the matrix product.
void MatMulLayer::forward(cv::InputArrayOfArrays inputsArray, cv::OutputArrayOfArrays outputsArray,
                          cv::OutputArrayOfArrays /*internals*/) {
    auto [in, out] = FloatTensors(inputsArray, outputsArray);
    PointwiseShape shape;
    shape.inChannels = blobs[0].rows;
    // All leading dimensions are folded into one row count: 1 x 40 x 120 with a 120 x 500 matrix
    // gives 4800 / 120 = 40 output channels of 500 pixels each.
    shape.outChannels = static_cast<int>(in.total() / static_cast<std::size_t>(blobs[0].rows));
    shape.pixels = blobs[0].cols;
    // The product adds nothing, so each output row gets a bias of zero.
    const std::vector<float> noBias(static_cast<std::size_t>(shape.outChannels), 0.0f);
    const VectorIsa isa = isa_;
    ForEachStretch(shape.pixels, [&](int begin, int end) {
        PointwiseConvolution(isa, shape, blobs[0].ptr<float>(), in.ptr<float>(), noBias.data(),
                             out.ptr<float>(), begin, end);
    });
}

SoftmaxLayer::SoftmaxLayer(const cv::dnn::LayerParams& params) : isa_(WidestIsa()) {
    setParamsFrom(params);
}

cv::Ptr<cv::dnn::Layer> SoftmaxLayer::Create(cv::dnn::LayerParams& params) {
    return cv::makePtr<SoftmaxLayer>(params);
}

bool SoftmaxLayer::getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs,
                                   int /*requiredOutputs*/, std::vector<cv::dnn::MatShape>& outputs,
                                   std::vector<cv::dnn::MatShape>& /*internals*/) const {
    CV_Assert(inputs.size() == 1 && !inputs[0].empty());
    outputs.assign(1, inputs[0]);
    return false;
}

void SoftmaxLayer::forward(cv::InputArrayOfArrays inputsArray, cv::OutputArrayOfArrays outputsArray,
                           cv::OutputArrayOfArrays /*internals*/) {
    auto [in, out] = FloatTensors(inputsArray, outputsArray);
    CV_Assert(in.total() == out.total());
    // Softmax runs along the last dimension and the others are folded into rows: 1 x 40 x 500
    // means 40 rows of 500 values.
    const int columns = in.size[in.dims - 1];
    const int rows = static_cast<int>(in.total() / static_cast<std::size_t>(columns));
    // SoftmaxRows gets a single pointer and works in place, so the input is copied into the output
    // first and stays unchanged itself.
    std::copy(in.ptr<float>(), in.ptr<float>() + in.total(), out.ptr<float>());
    const VectorIsa isa = isa_;
    float* values = out.ptr<float>();
    // Each row is normalised by itself, so the rows can be shared out among threads freely.
    cv::parallel_for_(cv::Range(0, rows), [&](const cv::Range& range) {
        SoftmaxRows(isa, values + static_cast<std::size_t>(range.start) * columns,
                    range.end - range.start, columns);
    });
}

}  // namespace glyphwell
