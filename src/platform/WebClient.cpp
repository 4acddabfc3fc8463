/*
 * Fetches web addresses over HTTP in small steps, using libcurl's multi interface. A get hands
 * back a shared WebRequest at once, and the caller watches its done flag while repeated poll calls
 * move the transfers on. The body is gathered in a curl callback, and finish settles status, error
 * and body once curl reports the end. Nothing moves between polls, so a started request stays
 * pending until poll is called.
 */
#include "platform/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

// One running download. transfers_ holds it by unique_ptr, so its address stays put while the
// container changes; curl keeps that address for onBody and for poll. Sharing the request lets the
// answer outlive the transfer.
struct WebClient::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    size_t limit = 0;
};

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<WebClient::Transfer*>(user);
    WebRequest& r = *t->request;
    const size_t n = size * count;
    // With a limit of 100 and 90 bytes already held, a chunk of 20 finds room for 10: those are
    // kept and the transfer ends.
    const size_t room = t->limit - std::min(t->limit, r.body.size());
    if (n > room) {
        // Keep what fits and stop the transfer: an answer this long is not what we asked for.
        r.body.append(data, room);
        r.truncated = true;
        return room;  // less than offered aborts with CURLE_WRITE_ERROR
    }
    r.body.append(data, n);
    return n;
}

}  // namespace

WebClient::WebClient() {
    globalInit();
    multi_ = curl_multi_init();
}

WebClient::~WebClient() {
    for (auto& t : transfers_) {
        // Each easy handle has to leave the multi handle before it is freed, and the multi handle
        // goes last.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

WebClient& WebClient::of(Engine& e) {
    if (auto* w = e.system<WebClient>()) return *w;
    return e.addSystem<WebClient>();
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url) {
    auto req = std::make_shared<WebRequest>();
    req->url = url;
    if (url.empty()) {
        // Failures to start are reported through the returned request, already done, so callers
        // need no null check.
        req->done = true;
        req->error = "no address";
        return req;
    }
    auto t = std::make_unique<Transfer>();
    t->request = req;
    t->limit = maxBodyBytes;
    t->easy = curl_easy_init();
    if (!t->easy || !multi_) {
        req->done = true;
        req->error = "web client unavailable";
        if (t->easy) curl_easy_cleanup(t->easy);
        return req;
    }
    CURL* c = t->easy;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(c, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), c) != CURLM_OK) {
        req->done = true;
        req->error = "could not start the request";
        curl_easy_cleanup(c);
        return req;
    }
    transfers_.push_back(std::move(t));
    return req;
}

void WebClient::poll() {
    if (transfers_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        // finish removes the easy handle, after which msg is no longer valid, so the result code
        // is passed by value.
        finish(*t, msg->data.result);
    }
}

void WebClient::finish(Transfer& t, int code) {
    WebRequest& r = *t.request;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code == CURLE_WRITE_ERROR && r.truncated) {
        // Cut off on purpose: what arrived up to the limit stands.
    } else if (code != CURLE_OK) {
        r.error = curl_easy_strerror(static_cast<CURLcode>(code));
        r.body.clear();
    } else if (r.status >= 400) {
        r.error = "HTTP status " + std::to_string(r.status);
        r.body.clear();
    }
    r.done = true;
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    // This destroys t itself, and with it the transfer's hold on the request, so it has to come
    // last.
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; });
}

}  // namespace engine
