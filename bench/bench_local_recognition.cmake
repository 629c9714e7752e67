# The built-in recogniser: the module, opened as the program opens it, and the engine's
# pieces linked directly; the recogniser's test pictures rendered as its tests render them.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/localocr/Corpus.cpp)
target_link_libraries(${name} PRIVATE glyphwell_localocr glyphwell_ppocr_engine
    glyphwell_test_support)
target_compile_definitions(${name} PRIVATE
    GLYPHWELL_CORPUS_SCRIPT="${CMAKE_SOURCE_DIR}/tests/localocr/make_corpus.py"
    GLYPHWELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GLYPHWELL_PYTHON="${GLYPHWELL_PYTHON}")
