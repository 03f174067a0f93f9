// velano-tool: the core's operations from the command line, for operators and tests.
#include "tool_command.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>

using velano::tool::Args;
using velano::tool::Command;
using velano::tool::UsageError;

namespace {

void printHelp()
{
    std::cout << "usage: velano-tool [--home DIR] COMMAND ...   (or --version)\n";
    for (const Command &command : velano::tool::commands())
        std::cout << "  velano-tool " << command.usage << "\n";
}

size_t wordCount(const std::string &name)
{
    std::istringstream words(name);
    size_t count = 0;
    for (std::string word; words >> word;)
        ++count;
    return count;
}

// The registered command whose words start the argument list; the longest name wins.
const Command *findCommand(const std::vector<std::string> &words, size_t &consumed)
{
    const Command *best = nullptr;
    for (const Command &command : velano::tool::commands()) {
        const size_t n = wordCount(command.name);
        // Once a match exists, names with no more words are skipped, so only a longer name
        // replaces it: for "ini get x", "ini" matches with consumed 1, then "ini get" takes over
        // with consumed 2.
        if (n > words.size() || (best && n <= consumed))
            continue;
        std::string joined;
        for (size_t i = 0; i < n; ++i)
            joined += (i ? " " : "") + words[i];
        if (joined == command.name) {
            best = &command;
            consumed = n;
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // argv[0], the program's path, is left out.
    std::vector<std::string> words(argv + 1, argv + argc);
    try {
        // Global options are searched among all the words, so "--help" or "--home DIR" are removed
        // even when they stand after the command's name.
        Args global(words);
        if (auto home = global.option("--home"))
            setenv("VELANO_HOME", home->c_str(), 1);
        if (global.flag("--version")) {
            std::cout << "velano-tool " << VELANO_VERSION << "\n";
            return 0;
        }
        if (global.flag("--help") || global.flag("-h")) {
            printHelp();
            return 0;
        }
        words.clear();
        // The words left after the global options keep their order; the first of them name the
        // command.
        while (auto word = global.takeOptional())
            words.push_back(*word);
        if (words.empty())
            throw UsageError("no command given (see --help)");
        size_t consumed = 0;
        const Command *command = findCommand(words, consumed);
        if (!command)
            throw UsageError("unknown command: " + words.front());
        // The command's Args holds only the words after its name.
        Args args(std::vector<std::string>(words.begin() + static_cast<long>(consumed), words.end()));
        return command->run(args);
    } catch (const UsageError &e) {
        std::cerr << "velano-tool: " << e.what() << "\n";
        // Status 2 marks a command-line mistake and 1 any other exception; otherwise the exit
        // status is whatever run returns.
        return 2;
    } catch (const std::exception &e) {
        std::cerr << "velano-tool: " << e.what() << "\n";
        return 1;
    }
}
