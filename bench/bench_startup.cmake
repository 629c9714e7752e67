find_package(X11 REQUIRED)
add_executable(bench_bare_window ${CMAKE_CURRENT_SOURCE_DIR}/support/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE glyphwell_settings Qt6::Widgets)
target_link_libraries(${name} PRIVATE X11::X11 glyphwell_test_support)
target_compile_definitions(${name} PRIVATE
    GLYPHWELL_BINARY="$<TARGET_FILE:glyphwell>"
    BARE_WINDOW_BINARY="$<TARGET_FILE:bench_bare_window>")
add_dependencies(${name} glyphwell bench_bare_window)
