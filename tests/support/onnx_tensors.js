// What the ONNX Runtime scripts share (bench/reference/read_lines.js,
// tests/localocr/oracle/oracle_references.js): the engine's input files and the greedy
// reading of the recogniser's scores. No require of ONNX Runtime here: each script brings
// its own installed copy.
'use strict';
const fs = require('fs');

// NAME.det / NAME.rec: int32 rank, the dimensions, then float32 values (little-endian).
function readTensor(ort, file) {
    const bytes = fs.readFileSync(file);
    const rank = bytes.readInt32LE(0);
    const dims = [];
    for (let i = 0; i < rank; ++i) {
        dims.push(bytes.readInt32LE(4 + 4 * i));
    }
    const start = 4 + 4 * rank;
    const values = new Float32Array(bytes.buffer.slice(bytes.byteOffset + start,
                                                       bytes.byteOffset + bytes.length));
    return new ort.Tensor('float32', values, dims);
}

// The best class of each step, blanks (class 0) and repeats dropped.
function bestClasses(scores, dims) {
    const [, steps, count] = dims;
    const classes = [];
    let previous = 0;
    for (let step = 0; step < steps; ++step) {
        let best = 0;
        for (let c = 1; c < count; ++c) {
            if (scores[step * count + c] > scores[step * count + best]) {
                best = c;
            }
        }
        if (best !== 0 && best !== previous) {
            classes.push(best);
        }
        previous = best;
    }
    return classes;
}

module.exports = {readTensor, bestClasses};
