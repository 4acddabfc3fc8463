/*
 * Fetches web addresses without blocking the frame: a request object is handed back at once and
 * filled in later, when its done flag is set. The desktop half drives libcurl from the engine's
 * poll, and the browser half starts a page fetch whose answer is called back by number. In both, a
 * transfer record owned by the client ties the running work to the caller's request and is
 * destroyed once the answer is in. Failures, even those found at the start, are reported through
 * the request's error text.
 */
#include "platform/net/WebClient.h"

#include "platform/replay/Recording.h"
#include "platform/core/Engine.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

namespace engine {

// libcurl and the TLS, Kerberos and LDAP libraries under it are a quarter of the libraries the game would
// map and several megabytes of its memory, for a request most runs never make: it is opened on the first one.
struct WebClient::Curl {
    // The types come from curl's own header, so each call is checked against the real prototype.
    // The pointers stay null until openCurl fills them.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    std::string error;  // why it could not be used; empty when every function was found
};

// Does not free its easy handle by itself: finish() or the client's destructor must do so before
// the record goes.
struct WebClient::Transfer {
    CURL* easy = nullptr;
    std::shared_ptr<WebRequest> request;
    size_t limit = 0;
};

namespace {

// Each library name is opened once per process and stays open: handles and the library's global state
// outlive any one client.
const WebClient::Curl& openCurl(const std::string& library) {
    static std::mutex lock;
    static std::map<std::string, WebClient::Curl> opened;
    // Held through loading and curl_global_init, so two threads cannot start the same library
    // twice.
    std::lock_guard guard(lock);
    // Failures are remembered as well: a name that could not be opened returns its old error
    // without another attempt. The reference stays valid because map entries do not move and the
    // map is static.
    if (auto it = opened.find(library); it != opened.end()) return it->second;
    WebClient::Curl& c = opened[library];
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's names from serving other libraries.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        c.error = why ? why : "cannot open " + library;
        return c;
    }
    bool complete = true;
    auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        // Only the first missing function is named; later ones leave the message alone.
        if (!fn && complete) {
            complete = false;
            c.error = library + " has no " + name;
        }
    };
    find(c.global_init, "curl_global_init");
    find(c.multi_init, "curl_multi_init");
    find(c.multi_cleanup, "curl_multi_cleanup");
    find(c.multi_add_handle, "curl_multi_add_handle");
    find(c.multi_remove_handle, "curl_multi_remove_handle");
    find(c.multi_perform, "curl_multi_perform");
    find(c.multi_info_read, "curl_multi_info_read");
    find(c.multi_poll, "curl_multi_poll");
    find(c.easy_init, "curl_easy_init");
    find(c.easy_setopt, "curl_easy_setopt");
    find(c.easy_getinfo, "curl_easy_getinfo");
    find(c.easy_cleanup, "curl_easy_cleanup");
    find(c.easy_strerror, "curl_easy_strerror");
    // Checked after the lookups, since global_init itself may be null when one failed.
    if (complete && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        complete = false;
        c.error = library + " did not start";
    }
    // The pointers found so far are dead after this, so callers must look at error before using
    // any of them.
    if (!complete) dlclose(handle);
    return c;
}

// curl calls this once per piece of the body, perhaps many times for one answer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<WebClient::Transfer*>(user);
    WebRequest& r = *t->request;
    const size_t n = size * count;
    // The min keeps the unsigned subtraction from wrapping. With a limit of 1000 and 900 bytes
    // held, room is 100: a piece of 300 is cut to 100, while a piece of exactly 100 fits and is
    // not marked truncated.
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

WebClient::WebClient() = default;

WebClient::~WebClient() {
    if (!curl_) return;
    for (auto& t : transfers_) {
        // An easy handle has to leave the multi handle before it is freed, and the multi handle
        // goes last, once it is empty.
        curl_->multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_->easy_cleanup(t->easy);
    }
    if (multi_) curl_->multi_cleanup(static_cast<CURLM*>(multi_));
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
    // Tested before the library is opened, so a replay neither loads curl nor touches the network.
    // The recording supplies the answer in pollTransfers().
    if (Recording* rec = Recording::current(); rec && rec->replaying()) {
        replayed_.push_back(req);
        keepPolling();
        return req;
    }
    if (!curl_) {
        const Curl& loaded = openCurl(library);
        if (!loaded.error.empty()) {
            req->done = true;
            req->error = "network unavailable: " + loaded.error;
            return req;
        }
        // Set only on success and then kept, so changing library afterwards has no effect on this
        // client.
        curl_ = &loaded;
    }
    const Curl& api = *curl_;
    // One multi handle serves all of this client's requests.
    if (!multi_) multi_ = api.multi_init();
    auto t = std::make_unique<Transfer>();
    t->request = req;
    // Copied per request: a later change of maxBodyBytes leaves running transfers alone.
    t->limit = maxBodyBytes;
    t->easy = api.easy_init();
    if (!t->easy || !multi_) {
        req->done = true;
        req->error = "web client unavailable";
        if (t->easy) api.easy_cleanup(t->easy);
        return req;
    }
    CURL* c = t->easy;
    api.easy_setopt(c, CURLOPT_URL, url.c_str());
    // curl_easy_setopt is variadic and reads its numbers as long, hence the L on the constants.
    api.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    api.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    api.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 asks that the certificate also match the host name.
    api.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Keeps curl from using signals for time-outs, which would be unsuitable in a program with
    // several threads.
    api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    // The record's address does not change when its unique_ptr moves into transfers_, so curl may
    // hold it for the whole transfer.
    api.easy_setopt(c, CURLOPT_WRITEDATA, t.get());
    // Lets pollTransfers() get from a finished handle back to its record.
    api.easy_setopt(c, CURLOPT_PRIVATE, t.get());
    if (api.multi_add_handle(static_cast<CURLM*>(multi_), c) != CURLM_OK) {
        req->done = true;
        req->error = "could not start the request";
        // The record never reached transfers_, so finish() will not see it and the handle is freed
        // here.
        api.easy_cleanup(c);
        return req;
    }
    transfers_.push_back(std::move(t));
    keepPolling();
    return req;
}

void WebClient::keepPolling() {
    // An idle client asks for no wake. Each poll asks again for as long as something is
    // outstanding.
    if (!transfers_.empty() || !replayed_.empty()) wakeAfterUnscaled(kPollSeconds);
}

void WebClient::poll() {
    pollTransfers();
    keepPolling();
}

void WebClient::pollTransfers() {
    // Replayed requests are answered strictly in the order they were made: the first one the
    // recording does not answer holds back those behind it.
    if (Recording* rec = Recording::current(); rec && !replayed_.empty()) {
        const uint64_t frame = Engine::active().frameCount();
        while (!replayed_.empty() && rec->replayWebAnswer(frame, *replayed_.front())) replayed_.erase(replayed_.begin());
    }
    if (transfers_.empty()) return;
    const Curl& api = *curl_;
    auto* m = static_cast<CURLM*>(multi_);
    // Runs once per poll normally; with waitForAnswers it repeats until no transfer is left.
    for (;;) {
        int running = 0;
        api.multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* msg = api.multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            api.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            // The result is passed by value because finish() frees the handle, after which msg may
            // no longer be read.
            finish(*t, msg->data.result);
        }
        // Every transfer carries its own time-out, so this wait ends.
        if (!waitForAnswers || transfers_.empty()) return;
        // Sleeps up to 50 ms or until a socket is active, so that waiting does not spin the
        // processor.
        api.multi_poll(m, nullptr, 0, 50, nullptr);
    }
}

void WebClient::finish(Transfer& t, int code) {
    const Curl& api = *curl_;
    WebRequest& r = *t.request;
    // Read while the handle still exists; it is 0 when no response came.
    api.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code == CURLE_WRITE_ERROR && r.truncated) {
        // Cut off on purpose: what arrived up to the limit stands.
    } else if (code != CURLE_OK) {
        r.error = api.easy_strerror(static_cast<CURLcode>(code));
        // A partial body is dropped with the error, so it cannot be taken for a whole answer.
        r.body.clear();
    } else if (r.status >= 400) {
        r.error = "HTTP status " + std::to_string(r.status);
        r.body.clear();
    }
    r.done = true;
    // Recorded once status, error and body are settled, so the recording gets the final answer.
    if (Recording* rec = Recording::current()) rec->webAnswer(Engine::active().frameCount(), r);
    api.multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    api.easy_cleanup(t.easy);
    // Destroys t, so nothing may use it after this line. The request lives on for as long as the
    // caller holds it.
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

// The callback from the page carries only a number, so the record itself names the client it
// belongs to.
struct WebClient::Transfer {
    int id = 0;
    WebClient* owner = nullptr;
    std::shared_ptr<WebRequest> request;
};

namespace {

// Shared by all clients in the process. The pointers do not own: finish() and the destructor
// remove an entry before its record dies.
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
        // A relative address is resolved against the page. One that cannot be parsed throws and
        // leaves url null for the check below.
        url = new URL(UTF8ToString(address), document.baseURI);
    } catch (e) {
    }
    if (!url || (url.protocol !== "http:" && url.protocol !== "https:")) {
        // Put off to a later turn because get() has yet to register the number; an immediate
        // answer would find no transfer and be dropped.
        setTimeout(() => answer(0, null, false, "only http and https addresses are fetched"), 0);
        return id;
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    (async () => {
        try {
            // The abort signal also covers the body reads below. The request skips the browser's
            // cache and sends no cookies.
            const response = await fetch(url.href, {signal: abort.signal, cache: "no-store", credentials: "omit"});
            const chunks = [];
            let size = 0, truncated = false;
            if (response.body) {
                const reader = response.body.getReader();
                for (;;) {
                    const part = await reader.read();
                    if (part.done) break;
                    // With a limit of 500, 450 bytes held and a part of 80, the first 50 are kept.
                    // A body of exactly 500 passes whole and is not marked truncated.
                    if (size + part.value.length > limit) {
                        chunks.push(part.value.subarray(0, limit - size));
                        size = limit;
                        truncated = true;
                        // Tells the browser to stop downloading the rest.
                        reader.cancel();
                        break;
                    }
                    chunks.push(part.value);
                    size += part.value.length;
                }
            }
            // Stopped only after the body is in, so the time-out spans the whole request and not
            // just its headers.
            clearTimeout(timer);
            const bytes = new Uint8Array(size);
            let at = 0;
            for (const c of chunks) {
                bytes.set(c, at);
                at += c.length;
            }
            // HTTP error statuses arrive here too, since fetch() rejects only when no proper
            // response comes; the C++ side turns 400 and above into an error.
            answer(response.status, bytes, truncated, "");
        } catch (e) {
            clearTimeout(timer);
            // Only the timer aborts this signal, so an aborted one means the time ran out.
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
    // Registering after the start is early enough, because the page cannot answer until this call
    // has returned.
    inFlightById()[t->id] = t.get();
    transfers_.push_back(std::move(t));
    keepPolling();
    return req;
}

// There is nothing to drive here, as the browser does the transfer; this only renews the wake.
void WebClient::poll() { keepPolling(); }

void WebClient::answer(int id, int status, const char* body, size_t length, bool truncated, const char* error) {
    auto it = inFlightById().find(id);
    // The client was destroyed meanwhile, so there is no request to fill.
    if (it == inFlightById().end()) return;
    Transfer& t = *it->second;
    WebRequest& r = *t.request;
    r.status = status;
    // Tested first: a failed fetch has status 0, which the last branch would take for a success.
    if (error && *error) {
        r.error = error;
    } else if (status >= 400) {
        r.error = "HTTP status " + std::to_string(status);
    } else {
        // Copied, because the page frees its buffer as soon as the callback returns.
        r.body.assign(body, length);
        r.truncated = truncated;
    }
    r.done = true;
    // Destroys t; the code is ignored in this build, as the outcome is already in the request.
    t.owner->finish(t, 0);
}

void WebClient::finish(Transfer& t, int) {
    // Comes first because the number is read from t, which the next line destroys.
    inFlightById().erase(t.id);
    std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; });
}

}  // namespace engine

// Called only from JavaScript, so it needs an unmangled name and the keep-alive mark that stops
// the linker from removing it.
extern "C" EMSCRIPTEN_KEEPALIVE void plumtangle_fetch_done(int id, int status, const uint8_t* body, int length,
                                                           int truncated, const char* error) {
    engine::WebClient::answer(id, status, reinterpret_cast<const char*>(body), size_t(length), truncated != 0, error);
}
#endif
