#include "service/SystemRoots.h"

namespace glyphwell {

long SystemRootsSslOptions() {
    return 0;  // OpenSSL's default verify paths are the system's roots
}

}  // namespace glyphwell
