/*
 * Sends each line to the innermost live Capture, or to standard error when there is none.
 */
#include "platform/log.h"

#include <cstdio>

namespace engine {

void Log::line(std::string_view text) {
    if (capture_) {
        capture_->lines_.emplace_back(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

// Captures nest by restoring the previous one, so they must end in reverse order of creation.
Log::Capture::Capture() : previous_(Log::capture_) { Log::capture_ = this; }
Log::Capture::~Capture() { Log::capture_ = previous_; }

bool Log::Capture::contains(std::string_view text) const { return count(text) > 0; }

size_t Log::Capture::count(std::string_view text) const {
    size_t n = 0;
    // Counts matching lines, not matches: a line holding the text twice adds 1.
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
