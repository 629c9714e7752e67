# The built-in recogniser: the module, opened as the program opens it, and the engine's
# pieces linked directly.
target_link_libraries(${name} PRIVATE glyphwell_localocr glyphwell_ppocr_engine
    glyphwell_test_support)
target_compile_definitions(${name} PRIVATE
    GLYPHWELL_CORPUS_SCRIPT="${CMAKE_SOURCE_DIR}/tests/localocr/make_corpus.py"
    GLYPHWELL_PYTHON="${GLYPHWELL_PYTHON}")
