#pragma once

#include <curl/curl.h>
#include <openssl/ssl.h>

namespace glyphwell {

// The libcurl functions the exchange calls, and the two OpenSSL ones its TLS context hook
// needs, taken from the OpenSSL that libcurl itself runs on.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_strerror) multi_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::SSL_CTX_set_msg_callback) ssl_ctx_set_msg_callback = nullptr;
    decltype(&::SSL_CTX_ctrl) ssl_ctx_ctrl = nullptr;
};

// libcurl, loaded when the first exchange starts rather than with the program: it brings
// some thirty shared libraries (TLS, Kerberos, LDAP, IDN, ...) whose loading would add
// about 10 ms to every start, and most starts never reach the service. Safe to call from
// any thread. Throws Error("Could not load SSL library.") when it cannot be loaded.
const CurlLibrary& Curl();

// Fills the table: from the shared library on Linux, from the import table on Windows.
// Throws like Curl().
CurlLibrary LoadCurlLibrary();

}  // namespace glyphwell
