#pragma once
// A file the player asked for (a report, a screenshot, a recording, a sound capture): written under a
// fresh temporary name beside it and renamed into place only once every byte is on disk, so a full
// disk, a write error or a crash never leaves a cut-off file under the name asked for. A link is
// followed and its file replaced so (the link stays). A name that is something other than a regular
// file (a terminal, a pipe with a reader), or a link into /proc (/dev/stdout, /dev/fd/N: a file some
// process holds open), cannot be renamed over and is written in place, after what is there, with every
// error still reported.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // a file not committed is abandoned
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with the reason in error().
    bool open(const std::string& path);
    // Buffered; the first failure is kept and later writes do nothing. False once anything failed.
    bool write(std::string_view bytes);
    // Everything to disk, then the file under its name. False with the reason; the name is then left
    // as it was and the temporary file is gone.
    bool commit();
    // Drops what was written: the temporary file is removed, the name left as it was.
    void abandon();

    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // open, write and commit in one; false with the reason in *error.
    static bool writeWhole(const std::string& path, std::string_view bytes, std::string* error = nullptr);

private:
    bool flushBuffer();
    void fail(const std::string& what);
    void closeFd();

    std::string path_, target_, temp_;  // target_: path_ with its links followed; temp_ empty when in place
    std::string buffer_, error_;
    int fd_ = -1;
};

}  // namespace engine
