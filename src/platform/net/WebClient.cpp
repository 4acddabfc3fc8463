#include "platform/net/WebClient.h"

#include "platform/replay/Recording.h"
#include "platform/core/Engine.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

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
        req->done = true;
        req->error = "no address";
        return req;
    }
    if (Recording* rec = Recording::current(); rec && rec->replaying()) {
        replayed_.push_back(req);
        keepPolling();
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
    keepPolling();
    return req;
}

void WebClient::keepPolling() {
    if (!transfers_.empty() || !replayed_.empty()) wakeAfterUnscaled(kPollSeconds);
}

void WebClient::poll() {
    pollTransfers();
    keepPolling();
}

void WebClient::pollTransfers() {
    if (Recording* rec = Recording::current(); rec && !replayed_.empty()) {
        const uint64_t frame = Engine::current() ? Engine::current()->frameCount() : 0;
        while (!replayed_.empty() && rec->replayWebAnswer(frame, *replayed_.front())) replayed_.erase(replayed_.begin());
    }
    if (transfers_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    for (;;) {
        int running = 0;
        curl_multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            finish(*t, msg->data.result);
        }
        // Every transfer carries its own time-out, so this wait ends.
        if (!waitForAnswers || transfers_.empty()) return;
        curl_multi_poll(m, nullptr, 0, 50, nullptr);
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
    if (Recording* rec = Recording::current()) rec->webAnswer(Engine::current() ? Engine::current()->frameCount() : 0, r);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; });
}

}  // namespace engine

#else
// The browser build: the page's fetch() does the request; its answer comes back between frames through
// plumtangle_fetch_done, called from the promise that fetch() settles.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace engine {

struct WebClient::Transfer {
    int id = 0;
    WebClient* owner = nullptr;
    std::shared_ptr<WebRequest> request;
};

namespace {

std::unordered_map<int, WebClient::Transfer*>& inFlightById() {
    static std::unordered_map<int, WebClient::Transfer*> map;
    return map;
}

// Starts the request and returns its number; the answer always comes later, never from within this call.
EM_JS(int, plumtangle_fetch_start, (const char* address, int timeoutMs, int limit), {
    const id = (Module.plumtangleFetchCount = (Module.plumtangleFetchCount || 0) + 1);
    const answer = (status, bytes, truncated, error) => {
        const n = bytes ? bytes.length : 0;
        const body = _malloc(n + 1);
        if (n) HEAPU8.set(bytes, body);
        const errorLength = lengthBytesUTF8(error) + 1;
        const text = _malloc(errorLength);
        stringToUTF8(error, text, errorLength);
        _plumtangle_fetch_done(id, status, body, n, truncated ? 1 : 0, text);
        _free(body);
        _free(text);
    };
    let url = null;
    try {
        url = new URL(UTF8ToString(address), document.baseURI);
    } catch (e) {
    }
    if (!url || (url.protocol !== "http:" && url.protocol !== "https:")) {
        setTimeout(() => answer(0, null, false, "only http and https addresses are fetched"), 0);
        return id;
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    (async () => {
        try {
            const response = await fetch(url.href, {signal: abort.signal, cache: "no-store", credentials: "omit"});
            const chunks = [];
            let size = 0, truncated = false;
            if (response.body) {
                const reader = response.body.getReader();
                for (;;) {
                    const part = await reader.read();
                    if (part.done) break;
                    if (size + part.value.length > limit) {
                        chunks.push(part.value.subarray(0, limit - size));
                        size = limit;
                        truncated = true;
                        reader.cancel();
                        break;
                    }
                    chunks.push(part.value);
                    size += part.value.length;
                }
            }
            clearTimeout(timer);
            const bytes = new Uint8Array(size);
            let at = 0;
            for (const c of chunks) {
                bytes.set(c, at);
                at += c.length;
            }
            answer(response.status, bytes, truncated, "");
        } catch (e) {
            clearTimeout(timer);
            answer(0, null, false, abort.signal.aborted ? "timed out" : String((e && e.message) || e));
        }
    })();
    return id;
});

}  // namespace

WebClient::WebClient() = default;

WebClient::~WebClient() {
    // Answers still on their way find no transfer and are dropped.
    for (auto& t : transfers_) inFlightById().erase(t->id);
}

void WebClient::keepPolling() {
    if (!transfers_.empty() || !replayed_.empty()) wakeAfterUnscaled(kPollSeconds);
}

WebClient& WebClient::of(Engine& e) {
    if (auto* w = e.system<WebClient>()) return *w;
    return e.addSystem<WebClient>();
}

std::shared_ptr<WebRequest> WebClient::get(const std::string& url) {
    auto req = std::make_shared<WebRequest>();
    req->url = url;
    if (url.empty()) {
        req->done = true;
        req->error = "no address";
        return req;
    }
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->request = req;
    t->id = plumtangle_fetch_start(url.c_str(), int(timeoutMs), int(maxBodyBytes));
    inFlightById()[t->id] = t.get();
    transfers_.push_back(std::move(t));
    keepPolling();
    return req;
}

void WebClient::poll() { keepPolling(); }

void WebClient::answer(int id, int status, const char* body, size_t length, bool truncated, const char* error) {
    auto it = inFlightById().find(id);
    if (it == inFlightById().end()) return;
    Transfer& t = *it->second;
    WebRequest& r = *t.request;
    r.status = status;
    if (error && *error) {
        r.error = error;
    } else if (status >= 400) {
        r.error = "HTTP status " + std::to_string(status);
    } else {
        r.body.assign(body, length);
        r.truncated = truncated;
    }
    r.done = true;
    t.owner->finish(t, 0);
}

void WebClient::finish(Transfer& t, int) {
    inFlightById().erase(t.id);
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; });
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void plumtangle_fetch_done(int id, int status, const uint8_t* body, int length,
                                                           int truncated, const char* error) {
    engine::WebClient::answer(id, status, reinterpret_cast<const char*>(body), size_t(length), truncated != 0, error);
}
#endif
