# The exchange against the local test service, beside the curl command line.
target_link_libraries(${name} PRIVATE glyphwell_service glyphwell_payload_reference glyphwell_test_support)
