#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class Engine;

// One GET in flight or finished. The body is empty when the request failed (no connection, a
// refused certificate, the time-out, an HTTP error status).
struct WebRequest {
    std::string url;
    bool done = false;
    long status = 0;        // HTTP status, 0 when no answer came
    std::string body;       // at most WebClient::maxBodyBytes
    bool truncated = false; // the answer went on past the limit and was cut there
    std::string error;      // why it failed, for the log
};

// GETs over libcurl's multi interface, driven by poll() once per frame on the main thread: no
// threads of ours, and results only change between frames. HTTPS certificates and host names are
// verified; only http and https are spoken, redirects included. libcurl is opened at the first request;
// where it cannot be, every request comes back done with "network unavailable" and the game goes on.
class WebClient : public EngineSystem {
public:
    static constexpr long kDefaultTimeoutMs = 5000;
    static constexpr size_t kMaxBodyBytes = 64 * 1024;

    WebClient();
    ~WebClient() override;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The engine's web client, added on first use.
    static WebClient& of(Engine& e);

    // Starts a GET. An empty address answers empty at once (the request comes back done).
    std::shared_ptr<WebRequest> get(const std::string& url);
    size_t inFlight() const { return transfers_.size(); }

    // The shared library opened at the first request (desktop builds).
    static constexpr const char* kLibrary = "libcurl.so.4";
    std::string library = kLibrary;
    long timeoutMs = kDefaultTimeoutMs;  // whole request, connection included
    size_t maxBodyBytes = kMaxBodyBytes;
    // Headless runs: poll() returns only once every request in flight has its answer or has hit timeoutMs,
    // so an answer reaches the game in the same frame whatever the network's latency or the machine's load.
    bool waitForAnswers = false;

    void poll() override;
    // While a request is in flight the client asks to be polled every kPollSeconds (its answer may
    // come at any moment); otherwise it sleeps.
    static constexpr double kPollSeconds = 0.05;

    struct Transfer;  // one easy handle (in the browser: one fetch) and the request it fills
    struct Curl;      // libcurl's functions, once opened
#ifdef __EMSCRIPTEN__
    // The page's answer to fetch number `id`; an answer for a transfer that is gone is dropped.
    static void answer(int id, int status, const char* body, size_t length, bool truncated, const char* error);
#endif

private:
    void finish(Transfer& t, int curlCode);
    void pollTransfers();
    void keepPolling();
    std::vector<std::shared_ptr<WebRequest>> replayed_;  // asked during a replay, answered from the recording

    const Curl* curl_ = nullptr;  // set by the first request that finds libcurl
    void* multi_ = nullptr;       // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
