#pragma once
#include <string>

// One share through the share sheet: a fresh request per press, its three texts, then Share(),
// which returns at once and reports nothing back.
class ShareRequest {
public:
    ShareRequest& SetTitle(std::string t) {
        title = std::move(t);
        return *this;
    }
    ShareRequest& SetSubject(std::string s) {
        subject = std::move(s);
        return *this;
    }
    ShareRequest& SetText(std::string t) {
        text = std::move(t);
        return *this;
    }
    void Share() const;

    std::string title, subject, text;
};
