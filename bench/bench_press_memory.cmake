target_link_libraries(${name} PRIVATE glyphwell_imaging glyphwell_service)
