#pragma once
#include <limits>

namespace engine {

// What nextChange() answers when nothing is due without new input.
inline constexpr double kNever = std::numeric_limits<double>::infinity();

}  // namespace engine
