#include "service/CurlLibrary.h"

namespace glyphwell {

// Windows links libcurl and libssl through the import table, so they load with the
// program and the table only points at them.
CurlLibrary LoadCurlLibrary() {
    CurlLibrary curl;
    curl.global_init = &::curl_global_init;
    curl.easy_init = &::curl_easy_init;
    curl.easy_cleanup = &::curl_easy_cleanup;
    curl.easy_setopt = &::curl_easy_setopt;
    curl.easy_getinfo = &::curl_easy_getinfo;
    curl.easy_strerror = &::curl_easy_strerror;
    curl.multi_init = &::curl_multi_init;
    curl.multi_cleanup = &::curl_multi_cleanup;
    curl.multi_add_handle = &::curl_multi_add_handle;
    curl.multi_remove_handle = &::curl_multi_remove_handle;
    curl.multi_perform = &::curl_multi_perform;
    curl.multi_poll = &::curl_multi_poll;
    curl.multi_info_read = &::curl_multi_info_read;
    curl.multi_strerror = &::curl_multi_strerror;
    curl.slist_append = &::curl_slist_append;
    curl.slist_free_all = &::curl_slist_free_all;
    curl.ssl_ctx_set_msg_callback = &::SSL_CTX_set_msg_callback;
    curl.ssl_ctx_ctrl = &::SSL_CTX_ctrl;
    return curl;
}

}  // namespace glyphwell
