#pragma once

#include <memory>

#include "service/CurlLibrary.h"

namespace glyphwell {

struct CurlEasyCleanup {
    void operator()(CURL* handle) const noexcept { Curl().easy_cleanup(handle); }
};
struct CurlListCleanup {
    void operator()(curl_slist* list) const noexcept { Curl().slist_free_all(list); }
};

struct CurlMultiCleanup {
    void operator()(CURLM* handle) const noexcept { Curl().multi_cleanup(handle); }
};

// One exchange's handles: released on every way out.
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlListCleanup>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiCleanup>;

// A transfer handle added to a driver handle for the life of this object. Declare it
// after both handles, so that it is removed before either is released.
class CurlAttachment {
public:
    CurlAttachment(CURLM* multi, CURL* easy);
    ~CurlAttachment() { Curl().multi_remove_handle(multi_, easy_); }
    CurlAttachment(const CurlAttachment&) = delete;
    CurlAttachment& operator=(const CurlAttachment&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

// A fresh transfer handle; the library is loaded and initialised once per process first,
// because curl_global_init is not safe to race with other threads' first use.
// Throws Error("Could not load SSL library.") when the library cannot start.
CurlEasy NewCurlEasy();
CurlMulti NewCurlMulti();

// Appends one header line; the list keeps its own copy of the text.
void AppendHeader(CurlHeaderList& list, const char* line);

}  // namespace glyphwell
