target_link_libraries(bench_result_memo PRIVATE glyphwell_ui Qt6::Widgets)
