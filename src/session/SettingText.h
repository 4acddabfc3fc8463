#pragma once
#include <string>

#include "session/Settings.h"

// A text of the current run's settings, read where it is used, so ProductInfo's constants stay static
// members while every run (every engine) has its own settings.
class SettingText {
public:
    using Field = std::string Settings::*;
    explicit constexpr SettingText(Field field) : field_(field) {}

    const std::string& str() const { return Settings::current().*field_; }
    operator const std::string&() const { return str(); }
    bool empty() const { return str().empty(); }

    friend std::string operator+(const std::string& a, const SettingText& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const SettingText& b) { return a + b.str(); }

private:
    Field field_;
};
