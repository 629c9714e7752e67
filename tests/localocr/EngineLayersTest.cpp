// The engine's own layers against OpenCV's layers for the same arithmetic, on random
// values and edge shapes, with every vector set this processor runs forced in turn.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <string>

#include "localocr/EngineLayers.h"
#include "localocr/VectorIsa.h"

namespace glyphwell {
namespace {

// One row of the table below: the input's size per picture, one square kernel, one padding for all
// four sides, and the affine y = postScale * x + postShift that follows the optional HardSwish.
// The defaults of 1 and 0 leave the values as they are, so rows without an affine leave them out.
struct DepthwiseCase {
    const char* what;
    int channels, height, width, kernel, strideY, strideX, pad;
    bool hardswish;
    float postScale = 1.0f;
    float postShift = 0.0f;
};

// OpenCV's own depthwise convolution (and HardSwish after it) on the blob.
cv::Mat OpenCvDepthwise(const DepthwiseCase& c, const cv::Mat& weights, const cv::Mat& bias,
                        const cv::Mat& input) {
    cv::dnn::LayerParams conv;
    conv.set("kernel_h", c.kernel);
    conv.set("kernel_w", c.kernel);
    conv.set("stride_h", c.strideY);
    conv.set("stride_w", c.strideX);
    conv.set("pad_h", c.pad);
    conv.set("pad_w", c.pad);
    // As many groups as channels makes the convolution depthwise: each channel is filtered by its
    // own kernel, which is why the weights have the shape {channels, 1, kernel, kernel}.
    conv.set("group", c.channels);
    conv.set("num_output", c.channels);
    conv.set("bias_term", true);
    conv.blobs = {weights, bias};
    cv::dnn::Net net;
    net.addLayerToPrev("conv", "Convolution", conv);
    if (c.hardswish) {
        cv::dnn::LayerParams none;
        net.addLayerToPrev("hardswish", "HardSwish", none);
    }
    net.setInput(input);
    // The clone gives the result memory of its own, so the affine below is not written into the
    // net's blob.
    cv::Mat result = net.forward().clone();
    // convertTo computes value * postScale + postShift on each element: with 0.8 and -0.25 a 2.0
    // becomes 1.35. It comes after HardSwish, and the other order would give different numbers.
    result.convertTo(result, CV_32F, c.postScale, c.postShift);
    return result;
}

// Draws from OpenCV's default generator, which each test seeds first. The order of the calls
// therefore decides the values: a case inserted in a table changes the numbers of the cases after
// it. Equal bounds give a constant blob.
cv::Mat Random(const std::vector<int>& shape, float low, float high) {
    cv::Mat values(static_cast<int>(shape.size()), shape.data(), CV_32F);
    cv::randu(values, low, high);
    return values;
}

// The shapes are compared first, so that the flat index below stays inside both buffers. A failed
// ASSERT leaves only this function: the calling test goes on with its next vector set or case, and
// reports one differing element for each.
void ExpectClose(const cv::Mat& expected, const cv::Mat& actual, const std::string& what) {
    ASSERT_EQ(expected.dims, actual.dims) << what;
    for (int i = 0; i < expected.dims; ++i) {
        ASSERT_EQ(expected.size[i], actual.size[i]) << what << " dimension " << i;
    }
    const float* e = expected.ptr<float>();
    const float* a = actual.ptr<float>();
    for (std::size_t i = 0; i < expected.total(); ++i) {
        // An absolute part for values near zero and a relative part for large ones: an expected 10
        // may be off by 2e-4, an expected 0 by 1e-4.
        ASSERT_NEAR(e[i], a[i], 1e-4f + 1e-5f * std::abs(e[i])) << what << " at " << i;
    }
}

// The layer's output for the input, its buffer filled with a value no output has first.
cv::Mat Forward(cv::dnn::Layer& layer, const cv::Mat& input) {
    std::vector<cv::dnn::MatShape> outputShapes;
    std::vector<cv::dnn::MatShape> internals;
    // Called by hand, without a net around it, the layer has nobody to size its output, so it is
    // asked for the shape here.
    layer.getMemoryShapes({cv::dnn::MatShape(input.size.p, input.size.p + input.dims)}, 1,
                          outputShapes, internals);
    // An element the layer forgets to write, such as the last columns of a row, stays at 1e9 and
    // fails the comparison instead of passing on leftover memory.
    std::vector<cv::Mat> outputs{cv::Mat(outputShapes[0], CV_32F, cv::Scalar(1e9))};
    layer.forward(std::vector<cv::Mat>{input}, outputs, std::vector<cv::Mat>{});
    return outputs[0];
}

TEST(DepthwiseConvolutionLayer, GivesWhatOpenCvGivesOnEveryVectorSet) {
    // After the name come channels, height, width, kernel, stride down, stride across and padding.
    // The widths sit around multiples of 16 floats (AVX-512) and 8 (AVX2), since the columns left
    // over after the last full vector need handling of their own: 33 is 2 * 16 + 1 and also 4 * 8
    // + 1, 63 is 4 * 16 - 1.
    const DepthwiseCase cases[] = {
        {"the model's 5x5 at 240 channels", 240, 3, 103, 5, 1, 1, 2, true},
        {"with the affine after it", 16, 3, 70, 5, 1, 1, 2, true, 0.8f, -0.25f},
        {"3x3 with the affine after it", 8, 5, 21, 3, 2, 1, 1, true, 1.3f, 0.5f},
        {"the model's 5x5 with stride 2 down", 48, 6, 77, 5, 2, 1, 2, true},
        {"no hardswish", 8, 4, 40, 5, 1, 1, 2, false},
        {"one column", 4, 5, 1, 5, 1, 1, 2, true},
        {"one row, one column", 3, 1, 1, 5, 1, 1, 2, true},
        {"less than a vector", 5, 3, 7, 5, 1, 1, 2, true},
        {"one over two AVX-512 vectors", 5, 3, 33, 5, 1, 1, 2, true},
        {"one under four AVX-512 vectors", 5, 3, 63, 5, 1, 1, 2, true},
        {"one over four AVX-512 vectors", 5, 3, 65, 5, 1, 1, 2, true},
        {"one over four AVX2 vectors", 5, 2, 33, 5, 1, 1, 2, true},
        {"3x3", 6, 8, 45, 3, 1, 1, 1, true},
        {"3x3 with stride 2 across", 6, 8, 45, 3, 1, 2, 1, false},
        {"no padding", 4, 9, 30, 5, 1, 1, 0, true},
        {"7x7 with the affine after it", 3, 9, 21, 7, 2, 1, 3, true, -0.5f, 0.1f},
    };
    // A fixed seed makes a failure come back with the same values on the next run.
    cv::setRNGSeed(30);
    for (const DepthwiseCase& c : cases) {
        const cv::Mat weights = Random({c.channels, 1, c.kernel, c.kernel}, -0.5f, 0.5f);
        const cv::Mat bias = Random({1, c.channels}, -1.0f, 1.0f);
        // Two pictures in the batch, so that a wrong offset to the second one shows too.
        const cv::Mat input = Random({2, c.channels, c.height, c.width}, -4.0f, 4.0f);
        const cv::Mat expected = OpenCvDepthwise(c, weights, bias, input);
        // The expected blob is computed once per case and compared with each set this processor
        // can run; the others are not exercised on this machine.
        for (const VectorIsa isa : RunnableIsas()) {
            cv::dnn::LayerParams params;
            params.set("stride_y", c.strideY);
            params.set("stride_x", c.strideX);
            params.set("pad", c.pad);
            params.set("hardswish", c.hardswish ? 1 : 0);
            params.set("post_scale", c.postScale);
            params.set("post_shift", c.postShift);
            params.blobs = {weights, bias};
            DepthwiseConvolutionLayer layer(params);
            // Has to come before Forward, which then computes with the forced set. A new layer for
            // each set keeps anything an earlier one held out of the result.
            layer.UseIsa(isa);
            ExpectClose(expected, Forward(layer, input),
                        std::string(c.what) + " on " + std::string(IsaName(isa)));
        }
    }
}

// Like DepthwiseCase, but the two channel counts are free of each other, and there is no kernel,
// stride or padding to give: a 1 x 1 kernel keeps height and width.
struct PointwiseCase {
    const char* what;
    int inChannels, outChannels, height, width;
    bool hardswish;
    float postScale = 1.0f;
    float postShift = 0.0f;
};

// OpenCV's own 1 x 1 convolution (and HardSwish after it) on the blob.
cv::Mat OpenCvPointwise(const PointwiseCase& c, const cv::Mat& weights, const cv::Mat& bias,
                        const cv::Mat& input) {
    // No group is set, so each output channel sums over all the input channels, with weights of
    // the shape {outChannels, inChannels, 1, 1}.
    cv::dnn::LayerParams conv;
    conv.set("kernel_size", 1);
    conv.set("num_output", c.outChannels);
    conv.set("bias_term", true);
    conv.blobs = {weights, bias};
    cv::dnn::Net net;
    net.addLayerToPrev("conv", "Convolution", conv);
    if (c.hardswish) {
        cv::dnn::LayerParams none;
        net.addLayerToPrev("hardswish", "HardSwish", none);
    }
    net.setInput(input);
    cv::Mat result = net.forward().clone();
    result.convertTo(result, CV_32F, c.postScale, c.postShift);
    return result;
}

TEST(PointwiseConvolutionLayer, GivesWhatOpenCvGivesOnEveryVectorSet) {
    // Both the channels and the pixels have leftovers here: 13 output channels divide by neither
    // six nor eight, 257 pixels are one block of 256 and one more, and 31 is 2 * 16 - 1.
    const PointwiseCase cases[] = {
        {"the model's 240 to 240 channels", 240, 240, 6, 101, true},
        {"with the affine after it", 24, 18, 3, 41, true, 1.1f, -0.3f},
        {"with the affine, no hardswish", 8, 7, 2, 33, false, -0.7f, 0.2f},
        {"the model's 480 channels, no hardswish", 480, 64, 3, 97, false},
        {"output channels not a multiple of six or eight", 16, 13, 4, 45, true},
        {"one output channel", 7, 1, 2, 19, true},
        {"one pixel", 9, 10, 1, 1, true},
        {"less than a vector of pixels", 5, 8, 1, 7, true},
        {"one over a block of 256 pixels", 12, 16, 1, 257, true},
        {"one under two AVX-512 vectors", 3, 8, 1, 31, false},
        {"one over two AVX2 vectors", 3, 6, 1, 17, true},
    };
    cv::setRNGSeed(31);
    for (const PointwiseCase& c : cases) {
        const cv::Mat weights = Random({c.outChannels, c.inChannels, 1, 1}, -0.3f, 0.3f);
        const cv::Mat bias = Random({1, c.outChannels}, -1.0f, 1.0f);
        const cv::Mat input = Random({2, c.inChannels, c.height, c.width}, -3.0f, 3.0f);
        const cv::Mat expected = OpenCvPointwise(c, weights, bias, input);
        for (const VectorIsa isa : RunnableIsas()) {
            cv::dnn::LayerParams params;
            params.set("hardswish", c.hardswish ? 1 : 0);
            params.set("post_scale", c.postScale);
            params.set("post_shift", c.postShift);
            params.blobs = {weights, bias};
            PointwiseConvolutionLayer layer(params);
            layer.UseIsa(isa);
            ExpectClose(expected, Forward(layer, input),
                        std::string(c.what) + " on " + std::string(IsaName(isa)));
        }
    }
}

TEST(SoftmaxLayer, GivesWhatOpenCvGivesOnEveryVectorSet) {
    const struct {
        const char* what;
        std::vector<int> shape;
        float low, high;
    } cases[] = {
        {"the attention's scores", {1, 8, 40, 40}, -8.0f, 8.0f},
        {"the classes of a line", {1, 12, 6625}, -20.0f, 20.0f},
        {"one column", {3, 1}, -1.0f, 1.0f},
        {"less than a vector", {4, 7}, -5.0f, 5.0f},
        {"one over two vectors", {2, 33}, -5.0f, 5.0f},
        {"one under a vector", {2, 15}, -5.0f, 5.0f},
        {"far apart: exp underflows", {3, 50}, -200.0f, 200.0f},
        {"all equal", {2, 19}, 3.0f, 3.0f},
    };
    cv::setRNGSeed(32);
    for (const auto& c : cases) {
        const cv::Mat input = Random(c.shape, c.low, c.high);
        cv::dnn::LayerParams softmax;
        // The last axis, counted from 0: for {1, 8, 40, 40} it is 3, so each run of 40 scores sums
        // to 1. The engine's layer is given no axis below and has to match this.
        softmax.set("axis", static_cast<int>(c.shape.size()) - 1);
        cv::dnn::Net net;
        net.addLayerToPrev("softmax", "Softmax", softmax);
        net.setInput(input);
        const cv::Mat expected = net.forward().clone();
        for (const VectorIsa isa : RunnableIsas()) {
            cv::dnn::LayerParams none;
            SoftmaxLayer layer(none);
            layer.UseIsa(isa);
            const cv::Mat actual = Forward(layer, input);
            const float* e = expected.ptr<float>();
            const float* a = actual.ptr<float>();
            for (std::size_t i = 0; i < expected.total(); ++i) {
                // Much tighter than ExpectClose, because probabilities are small: spread evenly
                // over 6625 classes each is about 1.5e-4, and a tolerance of 1e-4 would let badly
                // wrong values pass. Here an expected 1 may be off by 3e-6.
                ASSERT_NEAR(e[i], a[i], 1e-6f + 2e-6f * e[i])
                    << c.what << " on " << IsaName(isa) << " at " << i;
            }
        }
    }
}

TEST(MatMulLayer, GivesWhatOpenCvsProductGivesOnEveryVectorSet) {
    const struct {
        const char* what;
        std::vector<int> shape;  // of X; its last dimension is the matrix's rows
        int columns;
    } cases[] = {
        {"the classes of a line", {1, 37, 120}, 6625},
        {"the attention's projection", {1, 250, 120}, 360},
        {"one row", {1, 1, 240}, 120},
        {"columns not a multiple of a vector", {2, 5, 9}, 21},
        {"one column over a block", {3, 24}, 257},
    };
    cv::setRNGSeed(33);
    for (const auto& c : cases) {
        const int rows = c.shape.back();
        const cv::Mat input = Random(c.shape, -2.0f, 2.0f);
        const cv::Mat matrix = Random({rows, c.columns}, -0.5f, 0.5f);
        cv::Mat expected;
        // gemm multiplies plain matrices, so the leading dimensions are folded into rows: {1, 37,
        // 120} becomes 37 x 120, and times 120 x 6625 gives 37 x 6625.
        cv::gemm(input.reshape(1, static_cast<int>(input.total() / rows)), matrix, 1.0,
                 cv::noArray(), 0.0, expected);
        for (const VectorIsa isa : RunnableIsas()) {
            cv::dnn::LayerParams params;
            params.blobs = {matrix};
            MatMulLayer layer(params);
            layer.UseIsa(isa);
            const cv::Mat actual = Forward(layer, input);
            // Checked before the reshape, which would hide it: an output of {1, 6625, 37} has as
            // many elements as the right one and would fold into 37 x 6625 as well.
            ASSERT_EQ(actual.size[actual.dims - 1], c.columns) << c.what;
            // Folded like the expected product, since ExpectClose wants the same number of
            // dimensions.
            ExpectClose(expected, actual.reshape(1, expected.rows),
                        std::string(c.what) + " on " + std::string(IsaName(isa)));
        }
    }
}

TEST(DepthwiseConvolutionLayer, IsWhatTheImporterBuildsForItsType) {
    RegisterEngineLayers();
    RegisterEngineLayers();  // twice is harmless
    // Only the reference and the failure message use this case. The parameters below repeat its
    // strides, padding and HardSwish by hand, so a change has to be made in both places.
    const DepthwiseCase c{"in a net", 16, 6, 50, 5, 2, 1, 2, true};
    const cv::Mat weights = Random({c.channels, 1, 5, 5}, -0.5f, 0.5f);
    const cv::Mat bias = Random({1, c.channels}, -1.0f, 1.0f);
    const cv::Mat input = Random({1, c.channels, c.height, c.width}, -4.0f, 4.0f);
    cv::dnn::LayerParams params;
    params.set("stride_y", 2);
    params.set("stride_x", 1);
    params.set("pad", 2);
    params.set("hardswish", 1);
    params.blobs = {weights, bias};
    cv::dnn::Net net;
    // The net finds the layer's class by this type name, which is known to it only after
    // RegisterEngineLayers. No vector set is forced here: the layer runs with its own choice.
    net.addLayerToPrev("depthwise", "GlyphwellDepthwiseConv", params);
    net.setInput(input);
    ExpectClose(OpenCvDepthwise(c, weights, bias, input), net.forward(), c.what);
}

TEST(VectorIsa, ScalarAlwaysRunsAndTheWidestIsAmongThoseThatRun) {
    const std::vector<VectorIsa> isas = RunnableIsas();
    // An ASSERT, because front() and back() on an empty vector are undefined. The two checks after
    // it fix the order of the list: scalar first, widest last.
    ASSERT_FALSE(isas.empty());
    EXPECT_EQ(isas.front(), VectorIsa::Scalar);
    EXPECT_EQ(isas.back(), WidestIsa());
}

}  // namespace
}  // namespace glyphwell
