#pragma once
// The game's command line. One table of options feeds the parser, --help and the man page, so the
// three cannot disagree. A new option is a row in the table (CommandLine.cpp) and, usually, a member
// of RunOptions.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/Runner.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

class CommandLine {
public:
    enum class Group { Play, Testing, Files };

    // What a parse fills in: the run itself and the requests that end before it starts.
    struct Values {
        RunOptions run;
        bool help = false;
        bool version = false;
        std::string refused;  // the last value a check turned down: "--level '0' is not a whole number ..."
        std::map<std::string, std::string> takes;  // what each option's value must be, by option
    };

    struct Option {
        Group group;
        std::string name;   // "--seed"
        std::string value;  // the value's placeholder ("N"); empty for a flag
        std::string help;   // one line
        // Adds the option to the parser, bound to its member of Values; value checks go on the result.
        std::function<CLI::Option*(CLI::App&, Values&, const std::string& name, const std::string& help)> add;
    };

    static const std::vector<Option>& options();
    static const char* groupTitle(Group group);

    static std::string version();  // from the build
    static std::string usage();    // the --help text
    static std::string manPage();  // roff, section 6

    // Parses the arguments. Returns -1 when the game should run with `out`; otherwise the exit status,
    // after printing the help or version to outStream, or, for a bad command line, status 2 after one line
    // on errStream that names the option, the value and what it takes, and a pointer to --help. An option
    // that does nothing in the run asked for is named on errStream, and the run goes on.
    static int parse(int argc, const char* const* argv, RunOptions& out, std::ostream& outStream,
                     std::ostream& errStream);
};
