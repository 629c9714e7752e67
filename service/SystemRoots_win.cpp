/*
 * Selects libcurl's option bit for using the Windows certificate store.
 */
#include <curl/curl.h>

#include "service/SystemRoots.h"

namespace glyphwell {

long SystemRootsSslOptions() {
    return CURLSSLOPT_NATIVE_CA;
}

}  // namespace glyphwell
