#include <dlfcn.h>

#include <memory>
#include <string>

#include "common/Errors.h"
#include "service/CurlLibrary.h"
#include "service/ExchangeMessages.h"

namespace glyphwell {
namespace {

struct LibraryCloser {
    void operator()(void* library) const noexcept { dlclose(library); }
};
using LoadedLibrary = std::unique_ptr<void, LibraryCloser>;

template <typename Function>
void Find(void* library, Function& slot, const char* name) {
    // Looked up through libcurl's handle, which also searches the libraries it needs: the
    // OpenSSL functions come from the very libssl libcurl was linked with.
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) {
        throw Error(std::string(CouldNotLoadTlsMessage));
    }
}

}  // namespace

CurlLibrary LoadCurlLibrary() {
    LoadedLibrary library(dlopen(GLYPHWELL_CURL_SONAME, RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        throw Error(std::string(CouldNotLoadTlsMessage));
    }
    CurlLibrary curl;
    Find(library.get(), curl.global_init, "curl_global_init");
    Find(library.get(), curl.easy_init, "curl_easy_init");
    Find(library.get(), curl.easy_cleanup, "curl_easy_cleanup");
    Find(library.get(), curl.easy_setopt, "curl_easy_setopt");
    Find(library.get(), curl.easy_getinfo, "curl_easy_getinfo");
    Find(library.get(), curl.easy_strerror, "curl_easy_strerror");
    Find(library.get(), curl.multi_init, "curl_multi_init");
    Find(library.get(), curl.multi_cleanup, "curl_multi_cleanup");
    Find(library.get(), curl.multi_add_handle, "curl_multi_add_handle");
    Find(library.get(), curl.multi_remove_handle, "curl_multi_remove_handle");
    Find(library.get(), curl.multi_perform, "curl_multi_perform");
    Find(library.get(), curl.multi_poll, "curl_multi_poll");
    Find(library.get(), curl.multi_info_read, "curl_multi_info_read");
    Find(library.get(), curl.multi_strerror, "curl_multi_strerror");
    Find(library.get(), curl.slist_append, "curl_slist_append");
    Find(library.get(), curl.slist_free_all, "curl_slist_free_all");
    Find(library.get(), curl.ssl_ctx_set_msg_callback, "SSL_CTX_set_msg_callback");
    Find(library.get(), curl.ssl_ctx_ctrl, "SSL_CTX_ctrl");
    // Kept for the life of the process: libcurl's global state, and OpenSSL's exit
    // handlers, live in what it loaded.
    static_cast<void>(library.release());
    return curl;
}

}  // namespace glyphwell
