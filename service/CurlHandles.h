#pragma once

#include <curl/curl.h>

#include <memory>

namespace glyphwell {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct CurlListCleanup {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// One exchange's transfer handle and header list: released on every way out.
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlListCleanup>;

// A fresh transfer handle; the library is initialised once per process first, because
// curl_global_init is not safe to race with other threads' first use.
// Throws Error("Could not load SSL library.") when the library cannot start.
CurlEasy NewCurlEasy();

// Appends one header line; the list keeps its own copy of the text.
void AppendHeader(CurlHeaderList& list, const char* line);

}  // namespace glyphwell
