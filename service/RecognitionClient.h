#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/LocalDateTime.h"
#include "service/RecognitionEngine.h"
#include "service/ServiceEndpoint.h"

namespace glyphwell {

// The two keys the token request sends, as the settings page holds them.
struct TokenCredentials {
    std::u16string apiKey;
    std::u16string secretKey;
};

// The cloud OCR service: the token request and the recognition request, from values to
// results, with no window. Each call reads the endpoint afresh (so a changed environment
// counts at the next press) and makes one exchange over a new connection; failures of the
// exchange throw Error with the user's message (HttpsExchange.h).
class RecognitionClient final : public RecognitionEngine {
public:
    using EndpointSource = std::function<ServiceEndpoint()>;

    // By default the endpoint comes from the environment (ServiceEndpointFromEnvironment).
    RecognitionClient();
    explicit RecognitionClient(EndpointSource endpoint);

    // The access token of the token request's reply, the multipart boundary made from
    // `clock`; nothing when the reply holds no "access_token".
    std::optional<std::string> FetchToken(const TokenCredentials& credentials,
                                          const LocalDateTime& clock) const;

    // Posts the picture to the kind's endpoint with the token in the query exactly as given,
    // and returns the reply's result lines and whether it refuses the token. A picture too
    // large for the service in every format (BuildRecognitionRequest) is not sent: the
    // outcome says so. Throws before anything is sent when the body cannot be built.
    RecognitionOutcome Recognise(const PreviewBitmap& picture, int kind,
                                 std::string_view token) override;

private:
    EndpointSource endpoint_;
};

}  // namespace glyphwell
