#!/usr/bin/python3
"""Rewrites PaddleOCR's PP-OCRv4 detector and recogniser (ONNX, as paddle2onnx exports them)
into graphs that OpenCV 4.6's ONNX importer reads and runs right. The arithmetic stays the
same; only its form changes. Deterministic: the same input gives the same bytes.

Usage: rewrite_models.py DETECTOR_IN RECOGNISER_IN DETECTOR_OUT RECOGNISER_OUT

What OpenCV 4.6 cannot take, and what it gets instead:
- Constant nodes: initialisers (its layers then see their operands as weights).
- Clip with its bounds as inputs (opset 11): the bounds as attributes.
- Reshape targets computed at run time from Shape: constants (0 copies a dimension, -1
  takes what is left), so the importer needs no shapes of its own.
- ConvTranspose followed by a bias and a BatchNormalization: one ConvTranspose with both
  folded in (unfused, a net reused on a second picture size gives a wrong map silently).
- Mul and Add by a per-channel vector on the last axis of a 3-D tensor: the axis given,
  else the importer scales along axis 1.
- ReduceMean over the last axis: a MatMul with a column of 1/C (the importer's ReduceMean
  keeps the shape it saw first, so a second line width would fail).
- Squeeze: a Reshape to a constant target.
- A convolution followed by a Mul and an Add of single numbers (the learnable affine of
  the backbones' blocks): the two folded into its weights and bias.
- hardswish written out as x * Clip(x + 3, 0, 6) / 6: one HardSwish node, which OpenCV
  runs in one pass (and joins to a convolution before it).
- A 3 x 3 or 5 x 5 depthwise convolution with a stride of 1 across, with the HardSwish
  after it: one node of the engine's own layer GlyphwellDepthwiseConv
  (localocr/EngineLayers.h); OpenCV 4.6 runs the 5 x 5 ones at a few GFLOP/s.
  Attributes stride_y, stride_x, pad, hardswish; inputs X, the weights, the bias.
- A 1 x 1 convolution with the HardSwish after it: GlyphwellPointwiseConv, the same way
  (attribute hardswish).
- The engine's convolution followed by a Mul and an Add of single numbers (the affine
  after a block's activation): their numbers as its post_scale and post_shift.
- Softmax along the last axis: GlyphwellSoftmax (OpenCV's takes exp one value at a time).
- A product by a constant matrix: GlyphwellMatMul (inputs X and the matrix).
- The recogniser's input: a fixed shape (1 x 3 x 48 x 320) written into the graph, which
  its Concat layers need at import; other widths still run.
"""
import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper, shape_inference

RECOGNISER_INPUT_SHAPE = [1, 3, 48, 320]


def constants_to_initialisers(graph):
    kept = []
    for node in graph.node:
        if node.op_type == "Constant":
            tensor = numpy_helper.to_array(node.attribute[0].t)
            graph.initializer.append(numpy_helper.from_array(tensor, node.output[0]))
        else:
            kept.append(node)
    replace_nodes(graph, kept)


def replace_nodes(graph, nodes):
    # Copies first: the messages in `nodes` belong to the list that is emptied.
    copies = []
    for node in nodes:
        copy = onnx.NodeProto()
        copy.CopyFrom(node)
        copies.append(copy)
    del graph.node[:]
    graph.node.extend(copies)


def initialisers(graph):
    return {tensor.name: tensor for tensor in graph.initializer}


def value_of(graph, name):
    tensor = initialisers(graph).get(name)
    return None if tensor is None else numpy_helper.to_array(tensor)


def set_initialiser(graph, name, array):
    for index, tensor in enumerate(graph.initializer):
        if tensor.name == name:
            graph.initializer[index].CopyFrom(numpy_helper.from_array(array, name))
            return
    graph.initializer.append(numpy_helper.from_array(array, name))


def producers(graph):
    return {output: node for node in graph.node for output in node.output}


def consumers(graph, name):
    return [node for node in graph.node if name in node.input]


def remove_unused(graph):
    """Drops nodes and initialisers that no graph output depends on."""
    needed = {output.name for output in graph.output}
    kept = []
    for node in reversed(list(graph.node)):
        if any(output in needed for output in node.output):
            kept.append(node)
            needed.update(name for name in node.input if name)
    replace_nodes(graph, reversed(kept))
    used = [onnx.TensorProto() for _ in graph.initializer]
    for copy, tensor in zip(used, graph.initializer):
        copy.CopyFrom(tensor)
    used = [tensor for tensor in used if tensor.name in needed]
    del graph.initializer[:]
    graph.initializer.extend(used)


def clip_bounds_as_attributes(graph):
    for node in graph.node:
        if node.op_type != "Clip" or len(node.input) == 1:
            continue
        bounds = [value_of(graph, name) if name else None for name in node.input[1:]]
        for name, bound in zip(["min", "max"], bounds):
            if bound is not None:
                node.attribute.append(helper.make_attribute(name, float(bound)))
        del node.input[1:]


def shape_piece(graph, name, data, position):
    """One piece of a run-time Reshape target: the constant it is, 0 when it copies the
    same dimension of the reshaped tensor, None when it varies with the input."""
    made = producers(graph)
    constant = value_of(graph, name)
    if constant is not None:
        return [int(v) for v in constant.flatten()]
    node = made.get(name)
    while node is not None and node.op_type == "Cast":
        constant = value_of(graph, node.input[0])
        if constant is not None:
            return [int(v) for v in constant.flatten()]
        node = made.get(node.input[0])
    if node is not None and node.op_type == "Slice":
        source = made.get(node.input[0])
        while source is not None and source.op_type == "Cast":
            source = made.get(source.input[0])
        attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
        starts, ends = attributes.get("starts", [0]), attributes.get("ends", [0])
        if (source is not None and source.op_type == "Shape" and source.input[0] == data
                and starts[0] == position):
            return [0] * (ends[0] - starts[0])
    return None


def constant_reshape_targets(graph):
    made = producers(graph)
    for index, node in enumerate(graph.node):
        if node.op_type != "Reshape" or value_of(graph, node.input[1]) is not None:
            continue
        concat = made[node.input[1]]
        assert concat.op_type == "Concat", node.name
        target = []
        for piece_name in concat.input:
            piece = shape_piece(graph, piece_name, node.input[0], len(target))
            target.extend(piece if piece is not None else [-1])
        assert target.count(-1) <= 1, (node.output[0], target)
        name = f"{node.output[0]}.target"
        set_initialiser(graph, name, np.array(target, dtype=np.int64))
        node.input[1] = name


def fold_into_conv_transpose(graph):
    """ConvTranspose (no bias) -> Add(bias) [-> BatchNormalization] becomes one
    ConvTranspose with weights and bias scaled per output channel."""
    removed = set()
    for node in list(graph.node):
        if node.op_type != "ConvTranspose" or len(node.input) > 2:
            continue
        assert all(a.i == 1 for a in node.attribute if a.name == "group"), node.output[0]
        weight = value_of(graph, node.input[1]).astype(np.float64)
        channels = weight.shape[1]
        bias = np.zeros(channels)
        last = node
        following = consumers(graph, last.output[0])
        if len(following) == 1 and following[0].op_type == "Add":
            add = following[0]
            other = add.input[1] if add.input[0] == last.output[0] else add.input[0]
            value = value_of(graph, other)
            if value is not None:
                bias = bias + np.broadcast_to(value.reshape(-1), (channels,))
                removed.add(add.output[0])
                last = add
        following = consumers(graph, last.output[0])
        if len(following) == 1 and following[0].op_type == "BatchNormalization":
            norm = following[0]
            scale, shift, mean, variance = (value_of(graph, name).astype(np.float64)
                                            for name in norm.input[1:5])
            epsilon = next((a.f for a in norm.attribute if a.name == "epsilon"), 1e-5)
            factor = scale / np.sqrt(variance + epsilon)
            weight = weight * factor.reshape(1, -1, 1, 1)
            bias = (bias - mean) * factor + shift
            removed.add(norm.output[0])
            last = norm
        if last is node:
            continue
        weight_name = f"{node.output[0]}.folded_weight"
        bias_name = f"{node.output[0]}.folded_bias"
        set_initialiser(graph, weight_name, weight.astype(np.float32))
        set_initialiser(graph, bias_name, bias.astype(np.float32))
        node.input[1] = weight_name
        node.input.append(bias_name)
        # What read the last folded node's output now reads the ConvTranspose.
        for reader in graph.node:
            for position, name in enumerate(reader.input):
                if name == last.output[0]:
                    reader.input[position] = node.output[0]
        for output in graph.output:
            assert output.name != last.output[0]
    replace_nodes(graph, [n for n in graph.node if n.output[0] not in removed])


def fixed_input_shape(graph, shape):
    dims = graph.input[0].type.tensor_type.shape.dim
    for dim, value in zip(dims, shape):
        dim.Clear()
        dim.dim_value = value


def inferred_shapes(model):
    inferred = shape_inference.infer_shapes(model)
    shapes = {}
    for value in list(inferred.graph.value_info) + list(inferred.graph.input) + list(
            inferred.graph.output):
        dims = value.type.tensor_type.shape.dim
        shapes[value.name] = [d.dim_value if d.HasField("dim_value") else None for d in dims]
    return shapes


def varying_shapes(model, width_a, width_b):
    """The shapes of every tensor with the dimensions that depend on the input width as -1,
    from shape inference at two widths."""
    def at(width):
        probe = onnx.ModelProto()
        probe.CopyFrom(model)
        fixed_input_shape(probe.graph, RECOGNISER_INPUT_SHAPE[:3] + [width])
        return inferred_shapes(probe)
    a, b = at(width_a), at(width_b)
    shapes = {}
    for name, dims in a.items():
        other = b.get(name)
        if other is None or None in dims or None in other or len(dims) != len(other):
            continue
        shapes[name] = [x if x == y else -1 for x, y in zip(dims, other)]
    return shapes


def explicit_channel_axis(graph, shapes):
    """Mul/Add of a 3-D tensor by a vector along its last axis: the axis written out."""
    for node in graph.node:
        if node.op_type not in ("Mul", "Add"):
            continue
        constant = [value_of(graph, name) for name in node.input]
        variable = [name for name, value in zip(node.input, constant) if value is None]
        vectors = [value for value in constant if value is not None and value.ndim == 1
                   and value.size > 1]
        if len(variable) != 1 or len(vectors) != 1:
            continue
        shape = shapes.get(variable[0])
        assert shape is not None and len(shape) == 3 and shape[2] == vectors[0].size, (
            node.output[0], shape)
        node.attribute.append(helper.make_attribute("axis", 2))


def reduce_mean_as_matmul(graph, shapes):
    for node in graph.node:
        if node.op_type != "ReduceMean":
            continue
        attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
        shape = shapes[node.input[0]]
        assert attributes.get("keepdims", 1) == 1
        assert attributes["axes"] in ([-1], [len(shape) - 1]), node.output[0]
        channels = shape[-1]
        name = f"{node.output[0]}.mean_column"
        set_initialiser(graph, name, np.full((channels, 1), 1.0 / channels, dtype=np.float32))
        node.op_type = "MatMul"
        del node.attribute[:]
        node.input.append(name)


def squeeze_as_reshape(graph, shapes):
    for node in graph.node:
        if node.op_type != "Squeeze":
            continue
        target = shapes[node.output[0]]
        assert target.count(-1) <= 1, (node.output[0], target)
        name = f"{node.output[0]}.target"
        set_initialiser(graph, name, np.array(target, dtype=np.int64))
        node.op_type = "Reshape"
        del node.attribute[:]
        node.input.append(name)


def single_consumer(graph, name, op_type):
    following = consumers(graph, name)
    if len(following) == 1 and following[0].op_type == op_type:
        return following[0]
    return None


def scalar_operand(graph, node, name):
    """The single number `node` combines with `name`, or None."""
    others = [other for other in node.input if other != name]
    if len(others) != 1:
        return None
    value = value_of(graph, others[0])
    if value is None or value.size != 1:
        return None
    return float(value.reshape(-1)[0])


def bypass(graph, old, new):
    """What read `old` reads `new`."""
    for reader in graph.node:
        for position, name in enumerate(reader.input):
            if name == old:
                reader.input[position] = new
    for output in graph.output:
        assert output.name != old


def fold_affine_into_conv(graph):
    removed = set()
    for node in list(graph.node):
        if node.op_type != "Conv":
            continue
        mul = single_consumer(graph, node.output[0], "Mul")
        if mul is None or scalar_operand(graph, mul, node.output[0]) is None:
            continue
        add = single_consumer(graph, mul.output[0], "Add")
        if add is None or scalar_operand(graph, add, mul.output[0]) is None:
            continue
        scale = scalar_operand(graph, mul, node.output[0])
        shift = scalar_operand(graph, add, mul.output[0])
        weight = value_of(graph, node.input[1]).astype(np.float64)
        channels = weight.shape[0]
        bias = (value_of(graph, node.input[2]).astype(np.float64) if len(node.input) > 2
                else np.zeros(channels))
        weight_name = f"{node.output[0]}.affine_weight"
        bias_name = f"{node.output[0]}.affine_bias"
        set_initialiser(graph, weight_name, (weight * scale).astype(np.float32))
        set_initialiser(graph, bias_name, (bias * scale + shift).astype(np.float32))
        del node.input[1:]
        node.input.extend([weight_name, bias_name])
        bypass(graph, add.output[0], node.output[0])
        removed.update([mul.output[0], add.output[0]])
    replace_nodes(graph, [n for n in graph.node if n.output[0] not in removed])


def hardswish_as_one_node(graph):
    removed = set()
    for node in list(graph.node):
        if node.op_type != "Add" or len(node.input) != 2:
            continue
        for x in node.input:
            if scalar_operand(graph, node, x) == 3.0:
                break
        else:
            continue
        clip = single_consumer(graph, node.output[0], "Clip")
        if clip is None:
            continue
        bounds = {a.name: a.f for a in clip.attribute}
        if bounds != {"min": 0.0, "max": 6.0}:
            continue
        mul = single_consumer(graph, clip.output[0], "Mul")
        if mul is None or sorted(mul.input) != sorted([x, clip.output[0]]):
            continue
        div = single_consumer(graph, mul.output[0], "Div")
        if (div is None or div.input[0] != mul.output[0]
                or scalar_operand(graph, div, mul.output[0]) != 6.0):
            continue
        div.op_type = "HardSwish"
        del div.input[:]
        div.input.append(x)
        del div.attribute[:]
        removed.update([node.output[0], clip.output[0], mul.output[0]])
    replace_nodes(graph, [n for n in graph.node if n.output[0] not in removed])


ENGINE_DEPTHWISE_KERNELS = (3, 5)


def depthwise_as_engine_layer(graph):
    removed = set()
    for node in graph.node:
        if node.op_type != "Conv":
            continue
        attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
        weight = value_of(graph, node.input[1])
        kernel = attributes.get("kernel_shape", list(weight.shape[2:]))
        pads = attributes.get("pads", [0, 0, 0, 0])
        if (weight.shape[1] != 1 or attributes.get("group", 1) != weight.shape[0]
                or kernel[0] != kernel[1] or kernel[0] not in ENGINE_DEPTHWISE_KERNELS
                or len(set(pads)) != 1 or any(d != 1 for d in attributes.get("dilations", [1]))
                or attributes.get("auto_pad", b"NOTSET") not in (b"NOTSET", "NOTSET")):
            continue
        strides = attributes.get("strides", [1, 1])
        if strides[1] != 1:
            continue  # the engine's kernel strides down only
        if len(node.input) < 3:
            name = f"{node.output[0]}.zero_bias"
            set_initialiser(graph, name, np.zeros(weight.shape[0], dtype=np.float32))
            node.input.append(name)
        hardswish = single_consumer(graph, node.output[0], "HardSwish")
        node.op_type = "GlyphwellDepthwiseConv"
        del node.attribute[:]
        node.attribute.extend([
            helper.make_attribute("stride_y", int(strides[0])),
            helper.make_attribute("stride_x", int(strides[1])),
            helper.make_attribute("pad", int(pads[0])),
            helper.make_attribute("hardswish", 1 if hardswish is not None else 0),
        ])
        if hardswish is not None:
            bypass(graph, hardswish.output[0], node.output[0])
            removed.add(hardswish.output[0])
    replace_nodes(graph, [n for n in graph.node if n.output[0] not in removed])


def pointwise_as_engine_layer(graph):
    """A 1 x 1 convolution (with the HardSwish after it) as the engine's layer, unless a
    BatchNormalization follows, which OpenCV folds into its own."""
    removed = set()
    for node in graph.node:
        if node.op_type != "Conv":
            continue
        attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
        weight = value_of(graph, node.input[1])
        if (weight is None or list(weight.shape[2:]) != [1, 1]
                or attributes.get("group", 1) != 1
                or any(v != 1 for v in attributes.get("strides", [1, 1]))
                or any(v != 0 for v in attributes.get("pads", [0, 0, 0, 0]))
                or single_consumer(graph, node.output[0], "BatchNormalization") is not None):
            continue
        if len(node.input) < 3:
            name = f"{node.output[0]}.zero_bias"
            set_initialiser(graph, name, np.zeros(weight.shape[0], dtype=np.float32))
            node.input.append(name)
        hardswish = single_consumer(graph, node.output[0], "HardSwish")
        node.op_type = "GlyphwellPointwiseConv"
        del node.attribute[:]
        node.attribute.append(helper.make_attribute("hardswish", 1 if hardswish else 0))
        if hardswish is not None:
            bypass(graph, hardswish.output[0], node.output[0])
            removed.add(hardswish.output[0])
    replace_nodes(graph, [n for n in graph.node if n.output[0] not in removed])


def softmax_as_engine_layer(graph, shapes):
    """Softmax along the last axis as the engine's layer (opset 9's Softmax at the last
    axis is a softmax of each row along it)."""
    for node in graph.node:
        if node.op_type != "Softmax":
            continue
        axis = next((helper.get_attribute_value(a) for a in node.attribute if a.name == "axis"),
                    1)
        rank = len(shapes[node.input[0]])
        if axis not in (-1, rank - 1):
            continue
        node.op_type = "GlyphwellSoftmax"
        del node.attribute[:]


def matmul_as_engine_layer(graph):
    """A product by a constant matrix of at least 16 columns as the engine's layer (the
    means written as products by a column stay with OpenCV)."""
    for node in graph.node:
        if node.op_type != "MatMul":
            continue
        weight = value_of(graph, node.input[1])
        if (value_of(graph, node.input[0]) is not None or weight is None or weight.ndim != 2
                or weight.shape[1] < 16):
            continue
        node.op_type = "GlyphwellMatMul"


def post_affine_into_engine_layer(graph):
    """The engine's convolution followed by a Mul and an Add of single numbers (the
    learnable affine after a block's activation): both as its post_scale and post_shift."""
    removed = set()
    for node in graph.node:
        if node.op_type not in ("GlyphwellDepthwiseConv", "GlyphwellPointwiseConv"):
            continue
        mul = single_consumer(graph, node.output[0], "Mul")
        if mul is None or scalar_operand(graph, mul, node.output[0]) is None:
            continue
        add = single_consumer(graph, mul.output[0], "Add")
        if add is None or scalar_operand(graph, add, mul.output[0]) is None:
            continue
        node.attribute.extend([
            helper.make_attribute("post_scale", scalar_operand(graph, mul, node.output[0])),
            helper.make_attribute("post_shift", scalar_operand(graph, add, mul.output[0])),
        ])
        bypass(graph, add.output[0], node.output[0])
        removed.update([mul.output[0], add.output[0]])
    replace_nodes(graph, [n for n in graph.node if n.output[0] not in removed])


def rewrite_detector(model):
    graph = model.graph
    constants_to_initialisers(graph)
    clip_bounds_as_attributes(graph)
    fold_into_conv_transpose(graph)
    fold_affine_into_conv(graph)
    hardswish_as_one_node(graph)
    depthwise_as_engine_layer(graph)
    pointwise_as_engine_layer(graph)
    post_affine_into_engine_layer(graph)
    remove_unused(graph)
    return model


def rewrite_recogniser(model):
    graph = model.graph
    constants_to_initialisers(graph)
    clip_bounds_as_attributes(graph)
    constant_reshape_targets(graph)
    remove_unused(graph)
    shapes = varying_shapes(model, 320, 640)
    explicit_channel_axis(graph, shapes)
    reduce_mean_as_matmul(graph, shapes)
    squeeze_as_reshape(graph, shapes)
    fold_affine_into_conv(graph)
    hardswish_as_one_node(graph)
    depthwise_as_engine_layer(graph)
    pointwise_as_engine_layer(graph)
    post_affine_into_engine_layer(graph)
    softmax_as_engine_layer(graph, shapes)
    matmul_as_engine_layer(graph)
    remove_unused(graph)
    fixed_input_shape(graph, RECOGNISER_INPUT_SHAPE)
    del graph.value_info[:]
    return model


def main():
    detector_in, recogniser_in, detector_out, recogniser_out = sys.argv[1:5]
    onnx.save(rewrite_detector(onnx.load(detector_in)), detector_out)
    onnx.save(rewrite_recogniser(onnx.load(recogniser_in)), recogniser_out)


if __name__ == "__main__":
    main()
