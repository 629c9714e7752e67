#include "CurlHandles.h"

#include <new>

#include "ExchangeMessages.h"
#include "Errors.h"

namespace glyphwell {

CurlEasy NewCurlEasy() {
    static const CURLcode initResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initResult != CURLE_OK) {
        throw Error(std::string(CouldNotLoadTlsMessage));
    }
    CurlEasy handle(curl_easy_init());
    if (!handle) {
        throw Error(std::string(CouldNotLoadTlsMessage));
    }
    return handle;
}

void AppendHeader(CurlHeaderList& list, const char* line) {
    curl_slist* grown = curl_slist_append(list.get(), line);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    // On success curl_slist_append returns the same head it was given (or a new one
    // for an empty list), so ownership stays with one pointer.
    list.release();
    list.reset(grown);
}

}  // namespace glyphwell
