#pragma once
// The game's log. Every line goes to a log file in the data folder (the current run's, with the previous
// run's kept beside it); warnings and errors, the problems a player should hear about, also go to
// standard error in plain words. With echo on (--verbose) every line goes to standard error too.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    enum class Level { Debug, Warning, Error };

    static constexpr const char* kFileName = "plumtangle.log";
    static constexpr const char* kPreviousFileName = "plumtangle.log.1";

    // A diagnostic line: the log file only.
    static void line(std::string_view text) { write(Level::Debug, text); }
    // Something went wrong and the game carries on (a file kept aside, no sound device...).
    static void warning(std::string_view text) { write(Level::Warning, text); }
    // Something the game could not do at all.
    static void error(std::string_view text) { write(Level::Error, text); }
    static void write(Level level, std::string_view text);

    // Starts the log file in `folder`, the previous run's file becoming kPreviousFileName. Lines logged
    // before this (while the data folder was still unknown) are written first. False with the reason in
    // *why when the file cannot be opened; warnings and errors still reach standard error.
    // A file that reaches maxBytes takes no more lines that run, so a loop of messages cannot fill the disk.
    // The previous file moves aside as it is (a link or a FIFO too, never followed or opened); when it cannot
    // move, this run writes no file rather than overwrite it. A line longer than kMaxLineBytes is cut.
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxLineBytes = 8192;
    static bool openFile(const std::filesystem::path& folder, std::string* why = nullptr,
                         size_t maxBytes = kMaxFileBytes);
    static void closeFile();
    static std::filesystem::path filePath();  // empty while no file is open

    static void setEcho(bool on);

    // While a Capture lives, lines go into it instead of the file and the terminal (tests read them back).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<std::string>& lines() const { return lines_; }
        bool contains(std::string_view text) const;
        size_t count(std::string_view text) const;
        // How many lines of this level were captured.
        size_t count(Level level) const;

    private:
        std::vector<std::string> lines_;
        std::vector<Level> levels_;
        Capture* previous_ = nullptr;
        friend class Log;
    };
};

}  // namespace engine
