/*
 * Keeps one flag pointer per thread, which nested scopes replace and then put back.
 */
#include "service/ExchangeAbandon.h"

namespace glyphwell {
namespace {

thread_local const std::atomic<bool>* threadFlag = nullptr;

}  // namespace

AbandonScope::AbandonScope(const std::atomic<bool>& abandoned) : previous_(threadFlag) {
    // Only the address is kept, so the flag must outlive the scope.
    threadFlag = &abandoned;
}

AbandonScope::~AbandonScope() {
    threadFlag = previous_;
}

const std::atomic<bool>* ThreadAbandonFlag() {
    return threadFlag;
}

}  // namespace glyphwell
