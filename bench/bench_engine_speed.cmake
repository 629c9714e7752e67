# The engine's speed at 1, 2, 4 and all threads on browser-rendered pages, against ONNX
# Runtime (npm onnxruntime-node, reference/install.sh) on the same line inputs in the same
# run, and its memory.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/localocr/Corpus.cpp)
target_link_libraries(${name} PRIVATE glyphwell_localocr glyphwell_ppocr_engine
    glyphwell_test_support)
target_compile_definitions(${name} PRIVATE
    GLYPHWELL_CORPUS_SCRIPT="${CMAKE_SOURCE_DIR}/tests/localocr/make_corpus.py"
    GLYPHWELL_PAGES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/pages/render_bench_pages.py"
    GLYPHWELL_REFERENCE_FOLDER="${CMAKE_CURRENT_SOURCE_DIR}/reference"
    GLYPHWELL_ORIGINAL_RECOGNISER="${GLYPHWELL_MODELS_CACHE}/ch_PP-OCRv4_rec_infer.onnx"
    GLYPHWELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GLYPHWELL_PYTHON="${GLYPHWELL_PYTHON}")
