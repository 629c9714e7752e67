# The built-in recogniser (the module, opened as the program opens it) beside the tesseract
# command line on the same picture file.
target_link_libraries(${name} PRIVATE glyphwell_localocr glyphwell_test_support)
target_compile_definitions(${name} PRIVATE
    GLYPHWELL_CORPUS_SCRIPT="${CMAKE_SOURCE_DIR}/tests/localocr/make_corpus.py"
    GLYPHWELL_PYTHON="${GLYPHWELL_PYTHON}")
