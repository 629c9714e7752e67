#pragma once

#include <opencv2/dnn.hpp>
#include <vector>

#include "localocr/VectorIsa.h"

namespace glyphwell {

// The engine's own layers, which the rewritten recogniser names (rewrite_models.py), made
// known to OpenCV's importer before a model is read. Idempotent and thread-safe; they stay
// registered while the module is loaded.
void RegisterEngineLayers();

// The depthwise convolution with bias and an optional hardswish, in one pass
// (DepthwiseKernel.h): OpenCV 4.6 runs a 5 x 5 depthwise convolution at a few GFLOP/s.
// The ONNX node "GlyphwellDepthwiseConv": inputs X (N x C x H x W), the weights
// (C x 1 x k x k), the bias (C); attributes stride_y, stride_x, pad, hardswish (0 or 1),
// post_scale and post_shift (1 and 0 unless given).
class DepthwiseConvolutionLayer final : public cv::dnn::Layer {
public:
    explicit DepthwiseConvolutionLayer(const cv::dnn::LayerParams& params);
    static cv::Ptr<cv::dnn::Layer> Create(cv::dnn::LayerParams& params);

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int requiredOutputs,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& internals) const override;
    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs,
                 cv::OutputArrayOfArrays internals) override;

    // The vector set its kernel uses: the widest here, unless a test forces another.
    void UseIsa(VectorIsa isa) { isa_ = isa; }

private:
    int strideY_;
    int strideX_;
    int pad_;
    bool hardswish_;
    float postScale_;
    float postShift_;
    VectorIsa isa_;
};

// The 1 x 1 convolution with bias and an optional hardswish, in one pass
// (PointwiseKernel.h). The ONNX node "GlyphwellPointwiseConv": inputs X (N x C x H x W),
// the weights (M x C x 1 x 1), the bias (M); attributes hardswish (0 or 1), post_scale
// and post_shift.
class PointwiseConvolutionLayer final : public cv::dnn::Layer {
public:
    explicit PointwiseConvolutionLayer(const cv::dnn::LayerParams& params);
    static cv::Ptr<cv::dnn::Layer> Create(cv::dnn::LayerParams& params);

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int requiredOutputs,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& internals) const override;
    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs,
                 cv::OutputArrayOfArrays internals) override;

    void UseIsa(VectorIsa isa) { isa_ = isa; }

private:
    bool hardswish_;
    float postScale_;
    float postShift_;
    VectorIsa isa_;
};

// A product by a constant matrix along the last axis, X (... x K) times W (K x M), on the
// 1 x 1 convolution's kernel with the roles swapped (the rows of X as its weights). The
// ONNX node "GlyphwellMatMul": inputs X and W.
class MatMulLayer final : public cv::dnn::Layer {
public:
    explicit MatMulLayer(const cv::dnn::LayerParams& params);
    static cv::Ptr<cv::dnn::Layer> Create(cv::dnn::LayerParams& params);

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int requiredOutputs,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& internals) const override;
    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs,
                 cv::OutputArrayOfArrays internals) override;

    void UseIsa(VectorIsa isa) { isa_ = isa; }

private:
    VectorIsa isa_;
};

// Softmax along the last axis (SoftmaxKernel.h): OpenCV 4.6's calls exp one value at a
// time. The ONNX node "GlyphwellSoftmax": one input, any shape.
class SoftmaxLayer final : public cv::dnn::Layer {
public:
    explicit SoftmaxLayer(const cv::dnn::LayerParams& params);
    static cv::Ptr<cv::dnn::Layer> Create(cv::dnn::LayerParams& params);

    bool getMemoryShapes(const std::vector<cv::dnn::MatShape>& inputs, int requiredOutputs,
                         std::vector<cv::dnn::MatShape>& outputs,
                         std::vector<cv::dnn::MatShape>& internals) const override;
    void forward(cv::InputArrayOfArrays inputs, cv::OutputArrayOfArrays outputs,
                 cv::OutputArrayOfArrays internals) override;

    void UseIsa(VectorIsa isa) { isa_ = isa; }

private:
    VectorIsa isa_;
};

}  // namespace glyphwell
