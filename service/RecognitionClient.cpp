#include "service/RecognitionClient.h"

#include <utility>

#include "service/HttpsExchange.h"
#include "service/MultipartForm.h"
#include "service/RecognitionKinds.h"
#include "service/RecognitionPayload.h"
#include "service/RefusedToken.h"
#include "service/ResultExtraction.h"
#include "service/ServiceConstants.h"
#include "service/TokenExtraction.h"

namespace glyphwell {

RecognitionClient::RecognitionClient() : RecognitionClient(ServiceEndpointFromEnvironment) {}

RecognitionClient::RecognitionClient(EndpointSource endpoint) : endpoint_(std::move(endpoint)) {}

std::optional<std::string> RecognitionClient::FetchToken(const TokenCredentials& credentials,
                                                         const LocalDateTime& clock) const {
    // The header and the body must carry this same boundary, or the parts cannot be found: 5 March
    // 2024, 14:07:09.042 gives "--------030524140709042".
    const std::string boundary = MultipartBoundary(clock);
    const std::string body =
        BuildTokenRequestBody(boundary, credentials.apiKey, credentials.secretKey);
    const std::string contentType = TokenRequestContentType(boundary);
    const ServiceEndpoint endpoint = endpoint_();
    // HttpsPost holds only views, so the strings built above stay alive as locals until the reply
    // is in.
    const std::string reply = PostHttpsText(
        endpoint,
        HttpsPost{TokenPath, contentType, body, TokenTimeout, TokenTimeout, TokenDeadline});
    return ExtractAccessToken(reply);
}

RecognitionOutcome RecognitionClient::Recognise(const PreviewBitmap& picture, int kind,
                                                std::string_view token) {
    // The body in one pass over the picture, the file image never held whole, in the first
    // format that fits the service's limit.
    const std::optional<RecognitionRequestBody> request = BuildRecognitionRequest(picture);
    if (!request) {
        return RecognitionOutcome{{}, false, true};
    }
    // The token goes into the query exactly as given.
    const std::string pathAndQuery =
        std::string(RecognitionKinds.at(kind).endpointPath) + "?access_token=" + std::string(token);
    const ServiceEndpoint endpoint = endpoint_();
    const std::string reply = PostHttpsText(
        endpoint, HttpsPost{pathAndQuery, "application/x-www-form-urlencoded", request->body.View(),
                            RecognitionTimeout, RecognitionTimeout, RecognitionDeadline});
    return RecognitionOutcome{ExtractResultLines(reply), RefusesToken(reply), false,
                              ReportsAnError(reply)};
}

}  // namespace glyphwell
