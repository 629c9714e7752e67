/*
 * Turns a Windows sockets error number into a fixed English sentence, so the text does not depend
 * on the system's language. The numbers are written as literals, which keeps the code free of any
 * Windows header.
 */
#include <string>

#include "service/ExchangeMessages.h"

namespace glyphwell {

std::string SocketErrorDescription(int osError) {
    // Windows sockets error numbers (WSAE...), with the texts their users know.
    switch (osError) {
        case 10004:
            return "Interrupted system call.";
        case 10035:
            return "Resource temporarily unavailable.";
        case 10049:
            return "Cannot assign requested address.";
        case 10050:
            return "Network is down.";
        case 10051:
            return "Network is unreachable.";
        case 10052:
            return "Net dropped connection or reset.";
        case 10053:
            return "Software caused connection abort.";
        case 10054:
            return "Connection reset by peer.";
        case 10055:
            return "No buffer space available.";
        case 10060:
            return "Connection timed out.";
        case 10061:
            return "Connection refused.";
        case 10064:
            return "Host is down.";
        case 10065:
            return "No route to host.";
        // From here on the numbers report failed name lookups, not failed connections.
        case 11001:
            return "Host not found.";
        case 11002:
            return "Non-authoritative response (try again or check DNS setup).";
        case 11004:
            return "Valid name, no data record (check DNS setup).";
        default:
            // A number without its own case stays visible in the text: 12345 gives "Unknown error
            // 12345.".
            return "Unknown error " + std::to_string(osError) + ".";
    }
}

}  // namespace glyphwell
