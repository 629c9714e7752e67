/*
 * Wraps a recognition attempt so that a refused token is replaced and the attempt repeated once.
 */
#include "service/TokenRenewal.h"

namespace glyphwell {

RecognitionOutcome RecogniseRenewingRefusedToken(const RecognitionAttempt& attempt,
                                                 std::string_view token, TokenKeeper& keeper) {
    RecognitionOutcome first = attempt(token);
    if (!first.tokenRefused || token.empty()) {
        return first;
    }
    // Forgetting comes first, so the refused token is dropped even when no new one arrives.
    keeper.Forget();
    const std::optional<std::string> renewed = keeper.Renew();
    if (!renewed || renewed->empty()) {
        return first;
    }
    return attempt(*renewed);
}

}  // namespace glyphwell
