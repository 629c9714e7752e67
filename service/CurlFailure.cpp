#include "service/CurlFailure.h"

#include <openssl/x509_vfy.h>

#include "service/CurlLibrary.h"
#include "service/ExchangeMessages.h"

namespace glyphwell {
namespace {

bool IsTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return true;
        default:
            return false;
    }
}

// OpenSSL's own words for the failure. A failed chain check has its verify result; a
// name mismatch is checked by libcurl after the chain (leaving no specific result) and
// gets OpenSSL's text for that case; anything else is in the error buffer after
// libcurl's "OpenSSL/x.y.z: ".
std::string TlsReason(const CurlOutcome& outcome) {
    std::string_view text = outcome.errorText;
    if (outcome.code == CURLE_PEER_FAILED_VERIFICATION) {
        if (outcome.verifyResult != X509_V_OK && outcome.verifyResult != X509_V_ERR_UNSPECIFIED) {
            return X509_verify_cert_error_string(outcome.verifyResult);
        }
        if (text.find("host name") != std::string_view::npos) {
            return X509_verify_cert_error_string(X509_V_ERR_HOSTNAME_MISMATCH);
        }
    }
    if (text.starts_with("OpenSSL/")) {
        if (const auto colon = text.find(": "); colon != std::string_view::npos) {
            text.remove_prefix(colon + 2);
        }
    }
    if (text.empty()) {
        text = Curl().easy_strerror(outcome.code);
    }
    return std::string(text);
}

}  // namespace

std::string CurlFailureMessage(const CurlOutcome& outcome) {
    if (outcome.readTimedOut) {
        return std::string(ReadTimedOutMessage);
    }
    if (IsTlsFailure(outcome.code)) {
        return std::string(TlsFailurePrefix) + TlsReason(outcome);
    }
    switch (outcome.code) {
        case CURLE_FAILED_INIT:
            return std::string(CouldNotLoadTlsMessage);
        case CURLE_OPERATION_TIMEDOUT:
            // Only the connect time-out is handed to libcurl (it covers the name
            // lookup, TCP and the TLS handshake); the read time-out is ours.
            return std::string(ConnectTimedOutMessage);
        case CURLE_OUT_OF_MEMORY:
            // libcurl's own limit on one header line (100 KiB) ends in this code.
            if (outcome.inHeader) {
                return std::string(ReplyHeaderTooLargeMessage);
            }
            break;
        case CURLE_FILESIZE_EXCEEDED:
            return std::string(ReplyTooLargeMessage);
        case CURLE_COULDNT_RESOLVE_HOST:
            return SocketErrorMessage(HostNotFoundErrorNumber, HostNotFoundDescription);
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return std::string(ClosedGracefullyMessage);
        case CURLE_RECV_ERROR:
            if (outcome.osError == 0) {
                // A TLS stream that ends without close_notify: the peer closed.
                return std::string(ClosedGracefullyMessage);
            }
            break;
        default:
            break;
    }
    if (outcome.osError != 0) {
        const int number = static_cast<int>(outcome.osError);
        return SocketErrorMessage(number, SocketErrorDescription(number));
    }
    std::string text(outcome.errorText.empty() ? Curl().easy_strerror(outcome.code)
                                               : outcome.errorText);
    return text;
}

}  // namespace glyphwell
