/*
 * Answers HTTP requests on a loopback port that the system picks, one connection at a time, so
 * client code can meet good, odd, late and oversized replies. The constructor binds and listens
 * before it starts the thread, so url() is usable once the object exists. The thread runs run(),
 * which takes the path from a request, counts it in hits_ under m_ and sends what answer() returns
 * for it. The destructor raises stop_, which ends the loop.
 */
#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests of the web look-ups, with canned answers by path.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Stopped by its destructor; every accept waits at most 20 ms, so it never outlives its test.
class LoopbackServer {
public:
    LoopbackServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free port; getsockname() below reads back which one it
        // gave.
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        // Joined before the close, so run() never polls a descriptor that is already closed.
        thread_.join();
        close(fd_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits(const std::string& path) {
        std::lock_guard lock(m_);
        // A path not asked for yet is inserted with 0, which is why this method is not const.
        // run() counts before it sends, so a client holding its reply is already counted.
        return hits_[path];
    }

private:
    static std::string answer(const std::string& path, bool& slow) {
        auto json = [](const char* code) {
            return std::string("{\"status\":\"success\",\"country\":\"X\",\"countryCode\":\"") + code +
                   "\",\"region\":\"R\",\"query\":\"127.0.0.1\"}";
        };
        if (path == "/de") return json("DE");
        if (path == "/gr") return json("GR");
        if (path == "/gb") return json("GB");
        if (path == "/us") return json("US");
        if (path == "/last") return "{\"status\":\"success\",\"countryCode\":\"DE\"}";
        if (path == "/pretty") return "{\n  \"status\": \"success\",\n  \"countryCode\" :\t\"DE\",\n  \"query\": \"::1\"\n}\n";
        if (path == "/nocode") return "{\"status\":\"fail\",\"message\":\"reserved range\",\"countryCode\":\"\"}";
        if (path == "/nomember") return "rate limit reached, try again later";
        // Only raises the flag and falls through to the empty body; run() does the waiting,
        // because it can watch stop_ meanwhile.
        if (path == "/slow") slow = true;
        if (path == "/late-us") {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return json("US");
        }
        // The code comes after 204800 filler bytes, so a reader that stops early never sees it.
        if (path == "/huge") return "{\"pad\":\"" + std::string(200 * 1024, 'x') + "\",\"countryCode\":\"DE\",\"a\":1}";
        return "";
    }
    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            char buf[2048];
            ssize_t n = recv(c, buf, sizeof buf - 1, 0);
            std::string req(buf, n > 0 ? size_t(n) : 0);
            // For "GET /de HTTP/1.1" sp is 3 and sp2 is 7, which gives "/de". Without a second
            // space the rest of the request is taken.
            const size_t sp = req.find(' '), sp2 = req.find(' ', sp + 1);
            const std::string path = sp == std::string::npos ? "" : req.substr(sp + 1, sp2 - sp - 1);
            {
                std::lock_guard lock(m_);
                ++hits_[path];
            }
            bool slow = false;
            const std::string body = answer(path, slow);
            // At most 100 waits of 10 ms, about a second, cut short when the destructor sets
            // stop_.
            for (int i = 0; slow && i < 100 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            // Without MSG_NOSIGNAL, a client that has hung up could end the whole test process
            // with SIGPIPE.
            send(c, head.data(), head.size(), MSG_NOSIGNAL);
            for (size_t off = 0; off < body.size() && !stop_;) {
                // One send may take only part of a large body, so off advances by what was
                // accepted.
                ssize_t w = send(c, body.data() + off, body.size() - off, MSG_NOSIGNAL);
                if (w <= 0) break;
                off += size_t(w);
            }
            close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, int> hits_;
};
