/*
 * Makes short-lived certificate files for TLS tests by running the openssl command line.
 * MakeTestCa writes a self-signed CA pair, and IssueServerCertificate uses that pair to sign a
 * request made with a fresh key of its own. Both get their key through NewKeyRequest, and the CA
 * files must still be on disk when a server certificate is issued.
 */
#include "tests/support/TestCertificates.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace glyphwell::testing {
namespace {

const std::string OpenSsl = "/usr/bin/openssl";

// openssl req with a new P-256 key (quick to make) and the given arguments after it.
void NewKeyRequest(std::vector<std::string> arguments) {
    // The -nodes option leaves the key unencrypted, so openssl asks for no passphrase in an
    // unattended run.
    std::vector<std::string> argv{
        OpenSsl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOrThrow(argv);
}

}  // namespace

CertificateFiles MakeTestCa(const std::filesystem::path& folder, std::string_view name) {
    // The "-ca" suffix keeps the two kinds apart in one folder: the name "demo" gives demo-ca.pem
    // here and demo.pem for a server.
    const std::string base = (folder / name).string();
    CertificateFiles ca{base + "-ca.pem", base + "-ca.key"};
    NewKeyRequest({"-x509", "-keyout", ca.key, "-out", ca.certificate, "-days", "2", "-subj",
                   "/CN=" + std::string(name) + " Test CA", "-addext",
                   "basicConstraints=critical,CA:TRUE", "-addext",
                   "keyUsage=critical,keyCertSign,cRLSign"});
    return ca;
}

CertificateFiles IssueServerCertificate(const CertificateFiles& ca,
                                        const std::filesystem::path& folder,
                                        std::string_view dnsName, bool withLoopbackAddress) {
    const std::string base = (folder / dnsName).string();
    CertificateFiles server{base + ".pem", base + ".key"};
    const std::string request = base + ".csr";
    const std::string extensions = base + ".ext";
    NewKeyRequest({"-keyout", server.key, "-out", request, "-subj", "/CN=" + std::string(dnsName)});
    {
        // The stream has its own block so that it is flushed and closed before openssl reads the
        // file.
        std::ofstream ext(extensions);
        ext << "basicConstraints=CA:FALSE\n"
               "keyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n"
               "subjectAltName=DNS:"
            << dnsName << (withLoopbackAddress ? ",IP:127.0.0.1" : "") << "\n";
        if (!ext) {
            throw std::runtime_error("cannot write " + extensions);
        }
    }
    // The extensions come from the file written above, since the request carries none;
    // -CAcreateserial makes the CA's serial number file when it does not exist yet.
    RunOrThrow({OpenSsl, "x509", "-req", "-in", request, "-CA", ca.certificate, "-CAkey", ca.key,
                "-CAcreateserial", "-out", server.certificate, "-days", "2", "-extfile",
                extensions});
    return server;
}

}  // namespace glyphwell::testing
