#pragma once
// The state the game keeps for the whole process: the static fields its classes share across scenes
// and runs. Each class lists its fields once, at the end of its declaration, after the fields, so they
// hold their first values when the list takes them:
//
//     static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(GlobalValues::Score), ...};
//
// and reset() puts every listed field back to the value it had when the program started, as a new
// start of the program finds them. Tests begin and end with it; the game's own run never needs it.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

class ProcessState {
public:
    struct Field {
        std::string name;  // as written in the owner's list, "Class::field"
        std::function<void()> reset;
    };
    // A field's name and a reset to its value now.
    template <class T>
    static Field field(std::string name, T& value) {
        return {std::move(name), [&value, initial = value] { value = initial; }};
    }
    // An owner's list, registered when it is made.
    struct Kept {
        Kept(std::initializer_list<Field> fields);
    };

    static void reset();
    // Every listed field's name, in the order they were listed.
    static std::vector<std::string> names();

private:
    static std::vector<Field>& fields();
};

}  // namespace engine

#define PLUMTANGLE_KEPT(f) ::engine::ProcessState::field(#f, f)
