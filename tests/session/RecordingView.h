#pragma once

#include <optional>
#include <string>
#include <vector>

#include "session/TokenSession.h"

namespace glyphwell::testing {

// A token request view that records its calls, in order ("begin", then "run"), and runs the
// exchange on the caller's thread.
class RecordingView final : public TokenRequestView {
public:
    void Begin() override { calls.push_back("begin"); }
    std::optional<std::string> Run(const TokenExchange& exchange) override {
        calls.push_back("run");
        return exchange();
    }
    std::vector<std::string> calls;
};

}  // namespace glyphwell::testing
