target_link_libraries(bench_overlay_paint PRIVATE glyphwell_capture Qt6::Gui)
