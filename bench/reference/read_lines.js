// The benchmark's reference: ONNX Runtime runs the original recogniser model on the very
// inputs the engine gave its own recogniser for a page, with the same number of threads.
// Usage: node read_lines.js MODEL INPUTS THREADS PASSES OUT.json   (install.sh installs it)
//   INPUTS: NAME.rec files (int32 rank, the dimensions, float32 values; little-endian)
//   OUT.json: {"milliseconds": [one figure a timed pass], "texts": {NAME: text}}
// One pass first, untimed, so that both sides are measured warm.
'use strict';
const fs = require('fs');
const path = require('path');
const ort = require('onnxruntime-node');
const {readTensor, bestClasses} = require(
    path.join(__dirname, '..', '..', 'tests', 'support', 'onnx_tensors.js'));

// The best class of each step, blanks and repeats dropped: the classes' numbers, which the
// benchmark turns into text with its own dictionary.
function decode(scores, dims) {
    return bestClasses(scores, dims).join(' ');
}

async function main() {
    const [model, inputs, threads, passes, out] = process.argv.slice(2);
    const session = await ort.InferenceSession.create(model, {
        intraOpNumThreads: Number(threads),
        interOpNumThreads: 1,
        executionMode: 'sequential',
        graphOptimizationLevel: 'all',
    });
    const names = fs.readdirSync(inputs).filter((f) => f.endsWith('.rec')).sort();
    const tensors = names.map((name) => readTensor(ort, path.join(inputs, name)));
    const texts = {};
    const milliseconds = [];
    for (let pass = 0; pass <= Number(passes); ++pass) {
        const begin = process.hrtime.bigint();
        for (let i = 0; i < tensors.length; ++i) {
            const result = await session.run({x: tensors[i]});
            if (pass === 0) {
                const scores = result[session.outputNames[0]];
                texts[names[i].replace(/\.rec$/, '')] = decode(scores.data, scores.dims);
            }
        }
        if (pass > 0) {
            milliseconds.push(Number(process.hrtime.bigint() - begin) / 1e6);
        }
    }
    fs.writeFileSync(out, JSON.stringify({milliseconds, texts}));
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
