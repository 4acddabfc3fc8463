#pragma once
// Debug log: plain text lines, written to standard error unless a test captures them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    static void line(std::string_view text);

    // While a Capture lives, lines go into it instead of standard error (tests read them back).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<std::string>& lines() const { return lines_; }
        bool contains(std::string_view text) const;
        size_t count(std::string_view text) const;

    private:
        std::vector<std::string> lines_;
        Capture* previous_ = nullptr;
        friend class Log;
    };

private:
    static inline Capture* capture_ = nullptr;
};

}  // namespace engine
