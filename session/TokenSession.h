#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service/RecognitionClient.h"
#include "service/RecognitionEngine.h"
#include "store/Credentials.h"

namespace glyphwell {

// The status text of a token request whose exchange failed: the support contact follows.
std::string TokenRequestFailedMessage();
// The message of a token reply that holds no "access_token".
inline constexpr std::string_view EmptyTokenMessage = "取得的token为空";

// What one token request came to.
struct TokenReply {
    enum class End {
        Received,        // `token` came (possibly the empty text); it is not kept yet
        ExchangeFailed,  // the exchange failed: TokenRequestFailedMessage
        NoToken,         // the reply held no token: EmptyTokenMessage
    };
    End end = End::NoToken;
    std::string token;
    std::string message;   // the user's text when no token came
    Credentials sentWith;  // the keys the request sent, to which a received token belongs
};

// The token exchange of one request: the token of the reply, nothing when it holds none.
using TokenExchange = std::function<std::optional<std::string>()>;

// How a caller shows a token request. The defaults show nothing and run the exchange at
// once, as a script does; the window shows its status text and runs it on a worker thread.
class TokenRequestView {
public:
    virtual ~TokenRequestView() = default;
    // The request is sure to go out (its secret key is readable).
    virtual void Begin() {}
    // Runs the exchange and gives its result or its exception.
    virtual std::optional<std::string> Run(const TokenExchange& exchange) { return exchange(); }
};

// The two keys of a token request, as the caller holds them at the time of the call.
using CredentialsSource = std::function<Credentials()>;

// One recognition with `token`.
using RecognitionAttempt = std::function<RecognitionOutcome(std::string_view token)>;

// Where the caller holds the token in use (the window's token field), as the renewal of a
// refused token needs it. set.dat is the session's own.
class TokenHolder {
public:
    virtual ~TokenHolder() = default;
    // Drops the refused token where the caller holds it; the session then empties set.dat.
    virtual void Forget() = 0;
    // Asks for a new token with the caller's usual token request (its status texts and
    // messages) and keeps it; the new token, or nothing when none came.
    virtual std::optional<std::string> Renew() = 0;
};

// The access token of one program run, the same for the window, the command line and the
// quick capture: the token request through the client, set.dat, and the renewal of a token
// the service refuses. Qt-free; the caller shows what the results say in its own way (the
// window in its status line and message boxes, a script as its error).
class TokenSession {
public:
    // `cacheFile` is set.dat; `settingsFile` (Config.ini) is named in the message about a
    // secret key that can no longer be read.
    TokenSession(const RecognitionClient& client, std::filesystem::path cacheFile,
                 std::filesystem::path settingsFile);

    // set.dat's token while it is within its time (ReadTokenCache): nothing when the file
    // is missing or the time has come. Throws Error for a file that cannot be read.
    std::optional<std::string> CachedToken() const;

    // The token request with the two keys. A secret key that can no longer be unprotected
    // is never sent: Error before the view begins. The keys are read once more after Begin
    // (a window's pending handlers may run there), and the view runs the exchange; any
    // failure of it (other than Abort, which passes: the window is closing) is the
    // ExchangeFailed reply. Nothing is kept: a received token goes to Keep.
    TokenReply RequestToken(const CredentialsSource& keys, TokenRequestView& view) const;
    TokenReply RequestToken(const Credentials& credentials) const;

    // Stores a received token in set.dat, reused for TokenLifetimeSeconds from now, when
    // Config.ini still holds the keys it was fetched with; false, and set.dat untouched, when
    // another run has changed them meanwhile: the token then belongs to keys that are no
    // longer the settings' and is of no use. Holds the settings lock (SettingsLock.h) for the
    // check and the write, as a change of keys does. A write failure throws (TokenCache.h).
    [[nodiscard]] bool Keep(std::string_view token, const Credentials& fetchedWith) const;
    // Rewrites set.dat with no token and its time already come, so that the next start
    // begins without one.
    void Forget() const;

    // For a caller with no window: the token request, then the token kept; Error with the
    // request's message when no token came. With `keepFailure`, a token that cannot be kept
    // (set.dat cannot be written) is still the run's, and the write's message goes there;
    // without it the write's Error passes.
    std::string FetchToken(const Credentials& credentials,
                           std::string* keepFailure = nullptr) const;

    // The recognition of one press: `attempt` with `token`. When the service refuses that
    // token (revoked or expired), the holder forgets it, set.dat is emptied (Forget), the
    // holder renews it, and with the new token the recognition is made once more; its
    // outcome is the press's, whatever it says. So a press makes at most two attempts and
    // one renewal, never a loop. Without a new token the first outcome stands. An empty
    // token is no token the service revoked (the press has already asked for one), so its
    // refusal is shown as it is.
    RecognitionOutcome Recognise(const RecognitionAttempt& attempt, std::string_view token,
                                 TokenHolder& holder) const;
    // The same for a caller that holds its token nowhere but in set.dat: the renewal is
    // FetchToken with `credentials`, and when it fails the first outcome stands.
    RecognitionOutcome Recognise(const RecognitionAttempt& attempt, std::string_view token,
                                 const Credentials& credentials,
                                 std::string* keepFailure = nullptr) const;

private:
    const RecognitionClient& client_;
    std::filesystem::path cacheFile_;
    std::filesystem::path settingsFile_;
};

}  // namespace glyphwell
