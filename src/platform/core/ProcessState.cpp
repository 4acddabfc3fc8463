#include "platform/core/ProcessState.h"

namespace engine {

// Made on first use: the owners' lists are made while the program's statics are, in no set order.
std::vector<ProcessState::Field>& ProcessState::fields() {
    static std::vector<Field> all;
    return all;
}

ProcessState::Kept::Kept(std::initializer_list<Field> list) {
    for (const Field& f : list) fields().push_back(f);
}

void ProcessState::reset() {
    for (const Field& f : fields()) f.reset();
}

std::vector<std::string> ProcessState::names() {
    std::vector<std::string> out;
    out.reserve(fields().size());
    for (const Field& f : fields()) out.push_back(f.name);
    return out;
}

}  // namespace engine
