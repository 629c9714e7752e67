#include "service/CurlHandles.h"

#include <new>

#include "common/Errors.h"
#include "service/ExchangeMessages.h"

namespace glyphwell {

namespace {

void InitialiseOnce() {
    static const CURLcode initResult = Curl().global_init(CURL_GLOBAL_DEFAULT);
    if (initResult != CURLE_OK) {
        throw Error(std::string(CouldNotLoadTlsMessage));
    }
}

}  // namespace

CurlEasy NewCurlEasy() {
    InitialiseOnce();
    CurlEasy handle(Curl().easy_init());
    if (!handle) {
        throw Error(std::string(CouldNotLoadTlsMessage));
    }
    return handle;
}

CurlMulti NewCurlMulti() {
    InitialiseOnce();
    CurlMulti handle(Curl().multi_init());
    if (!handle) {
        throw std::bad_alloc();
    }
    return handle;
}

CurlAttachment::CurlAttachment(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
    const CURLMcode result = Curl().multi_add_handle(multi, easy);
    if (result != CURLM_OK) {
        throw Error(Curl().multi_strerror(result));
    }
}

void AppendHeader(CurlHeaderList& list, const char* line) {
    curl_slist* grown = Curl().slist_append(list.get(), line);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    // On success curl_slist_append returns the same head it was given (or a new one
    // for an empty list), so ownership stays with one pointer.
    list.release();
    list.reset(grown);
}

}  // namespace glyphwell
