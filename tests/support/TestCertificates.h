#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace glyphwell::testing {

struct CertificateFiles {
    std::string certificate;  // PEM
    std::string key;          // PEM, unencrypted
};

// A throw-away CA (EC P-256, two days) made with the openssl command line in folder;
// name picks the file names and goes into the subject.
CertificateFiles MakeTestCa(const std::filesystem::path& folder, std::string_view name);

// A server certificate signed by ca for dnsName, and for 127.0.0.1 when asked.
CertificateFiles IssueServerCertificate(const CertificateFiles& ca,
                                        const std::filesystem::path& folder,
                                        std::string_view dnsName, bool withLoopbackAddress);

}  // namespace glyphwell::testing
