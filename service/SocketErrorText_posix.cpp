#include <cerrno>
#include <cstring>
#include <string>

#include "service/ExchangeMessages.h"

namespace glyphwell {

std::string SocketErrorDescription(int osError) {
    // The common ones spelled out, so the text never depends on the user's locale.
    switch (osError) {
        case ECONNREFUSED:
            return "Connection refused.";
        case ECONNRESET:
            return "Connection reset by peer.";
        case ECONNABORTED:
            return "Software caused connection abort.";
        case ETIMEDOUT:
            return "Connection timed out.";
        case EHOSTUNREACH:
            return "No route to host.";
        case ENETUNREACH:
            return "Network is unreachable.";
        case ENETDOWN:
            return "Network is down.";
        case EHOSTDOWN:
            return "Host is down.";
        case EPIPE:
            return "Broken pipe.";
        case EADDRNOTAVAIL:
            return "Cannot assign requested address.";
        case ENOBUFS:
            return "No buffer space available.";
        default:
            break;
    }
    // strerrordesc_np gives the untranslated text (glibc 2.32 and later).
    const char* text = strerrordesc_np(osError);
    if (text == nullptr) {
        return "Unknown error " + std::to_string(osError) + ".";
    }
    return std::string(text) + ".";
}

}  // namespace glyphwell
