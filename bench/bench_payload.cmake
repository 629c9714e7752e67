find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE glyphwell_imaging glyphwell_service glyphwell_payload_reference OpenSSL::Crypto)
