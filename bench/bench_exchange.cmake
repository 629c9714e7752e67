# The exchange against the local test service, beside the curl command line.
if(NOT TARGET glyphwell_test_support)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/bench/test_support)
endif()
target_link_libraries(${name} PRIVATE glyphwell_service glyphwell_test_support)
