// Runs the original PP-OCRv4 model files with ONNX Runtime on the engine's inputs written
// by localocr_engine_tests, and writes what the rewritten models must give back.
// Usage: node oracle_references.js MODELS INPUTS OUT (remake_references.sh runs it)
//   NAME.det (detector input) -> NAME.map.gz: the probability map, uint32 rows and
//       columns, then each value as a uint16 of value * 4096 rounded, gzip-compressed
//   NAME.rec (recogniser input) -> NAME.txt: the text, decoded greedily
// Inputs: int32 number of dimensions, the dimensions, then float32 values (little-endian).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const ort = require('onnxruntime-node');
const {readTensor, bestClasses} = require(
    path.join(__dirname, '..', '..', '..', 'tests', 'support', 'onnx_tensors.js'));

function decode(scores, dims, classes) {
    return bestClasses(scores, dims).reduce((text, best) => text + classes[best], '');
}

async function main() {
    const [models, inputs, out] = process.argv.slice(2);
    const detector = await ort.InferenceSession.create(
        path.join(models, 'ch_PP-OCRv4_det_infer.onnx'));
    const recogniser = await ort.InferenceSession.create(
        path.join(models, 'ch_PP-OCRv4_rec_infer.onnx'));
    const keys = fs.readFileSync(path.join(models, 'ppocr_keys_v1.txt'), 'utf8');
    const classes = [''].concat(keys.split('\n').map((l) => l.replace(/\r$/, ''))
                                    .filter((l) => l !== ''), [' ']);
    for (const file of fs.readdirSync(inputs).sort()) {
        const name = file.replace(/\.(det|rec)$/, '');
        const input = readTensor(ort, path.join(inputs, file));
        if (file.endsWith('.det')) {
            const result = await detector.run({x: input});
            const map = result[detector.outputNames[0]];
            const [, , rows, columns] = map.dims;
            const bytes = Buffer.alloc(8 + 2 * rows * columns);
            bytes.writeUInt32LE(rows, 0);
            bytes.writeUInt32LE(columns, 4);
            map.data.forEach((value, i) => {
                bytes.writeUInt16LE(Math.round(Math.min(1, Math.max(0, value)) * 4096), 8 + 2 * i);
            });
            fs.writeFileSync(path.join(out, name + '.map.gz'), zlib.gzipSync(bytes, {level: 9}));
        } else if (file.endsWith('.rec')) {
            const result = await recogniser.run({x: input});
            const scores = result[recogniser.outputNames[0]];
            fs.writeFileSync(path.join(out, name + '.txt'),
                             decode(scores.data, scores.dims, classes) + '\n');
        }
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
