# The one-gesture capture through the real program on an X display, beside the built-in
# recogniser linked as the program opens it; the capture picture rendered as its tests do.
find_package(X11 REQUIRED)
target_link_libraries(${name} PRIVATE X11::X11 glyphwell_localocr glyphwell_imaging
    glyphwell_test_support)
target_compile_definitions(${name} PRIVATE
    GLYPHWELL_BINARY="$<TARGET_FILE:glyphwell>"
    GLYPHWELL_CORPUS_SCRIPT="${CMAKE_SOURCE_DIR}/tests/localocr/make_corpus.py"
    GLYPHWELL_PYTHON="${GLYPHWELL_PYTHON}")
add_dependencies(${name} glyphwell)
