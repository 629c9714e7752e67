#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service/RecognitionEngine.h"

namespace glyphwell {

// Where the window keeps its access token, as the renewal of a refused token needs it.
class TokenKeeper {
public:
    virtual ~TokenKeeper() = default;
    // Drops the refused token wherever it is kept (the token field and the token cache).
    virtual void Forget() = 0;
    // Asks for a new token with the usual token request and keeps it; the new token, or
    // nothing when none came.
    virtual std::optional<std::string> Renew() = 0;
};

// One recognition with `token`.
using RecognitionAttempt = std::function<RecognitionOutcome(std::string_view token)>;

// The recognition of one press: `attempt` with `token`. When the service refuses that
// token (revoked or expired), the keeper forgets it and renews it, and with the new token
// the recognition is made once more; its outcome is the press's, whatever it says. So a
// press makes at most two attempts and one renewal, never a loop. Without a new token the
// first outcome stands. An empty token is no token the service revoked (the press has
// already asked for one), so its refusal is shown as it is.
RecognitionOutcome RecogniseRenewingRefusedToken(const RecognitionAttempt& attempt,
                                                 std::string_view token, TokenKeeper& keeper);

}  // namespace glyphwell
