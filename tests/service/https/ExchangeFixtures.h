/*
 * Shared helpers for the HTTPS exchange tests: they point an exchange at the local test service,
 * fill in a post with defaults, and turn a failure into text that a test can compare.
 */
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/Errors.h"
#include "service/HttpsExchange.h"
#include "tests/support/TestService.h"

namespace glyphwell::testing {

using namespace std::chrono_literals;

inline constexpr std::string_view FormType = "application/x-www-form-urlencoded";
inline constexpr std::string_view GeneralPath = "/rest/2.0/ocr/v1/general_basic";

inline ServiceEndpoint EndpointOf(const TestService& service) {
    return ServiceEndpoint{"127.0.0.1", service.HttpsPort(), service.CaFile()};
}

inline HttpsPost QuickPost(std::string_view pathAndQuery, std::string_view body = "image=x",
                           std::chrono::milliseconds readTimeout = 30s) {
    // Half a minute is far more than a local exchange needs, so a time-out shows up only in tests
    // that shorten one.
    return HttpsPost{pathAndQuery, FormType, body, 30s, readTimeout};
}

// The message of the Error the exchange fails with, or "(no failure)".
inline std::string FailureOf(const ServiceEndpoint& endpoint, const HttpsPost& post) {
    try {
        PostHttps(endpoint, post);
    } catch (const Error& error) {
        // Only Error becomes text; an exception of another type passes through and fails the test.
        return error.what();
    }
    return "(no failure)";
}

}  // namespace glyphwell::testing
