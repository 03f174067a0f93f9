#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QCoreApplication;

namespace velano::tool {

// A mistake in the command line: main prints it on one line and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The words after a subcommand's name. Options may stand anywhere among them.
class Args {
public:
    explicit Args(std::vector<std::string> words) : m_words(std::move(words)) {}

    // Removes "--name VALUE" and returns VALUE; nullopt when absent.
    std::optional<std::string> option(const std::string &name);
    // Every "--name VALUE", in order.
    std::vector<std::string> options(const std::string &name);
    // Removes "--name" and says whether it was there.
    bool flag(const std::string &name);
    // The next positional word; a UsageError naming what when there is none.
    std::string take(const std::string &what);
    std::optional<std::string> takeOptional();
    // Fails on any word left over (call after the options and positionals are taken).
    void finish() const;

private:
    std::vector<std::string> m_words;
};

// One subcommand. Each cmd_*.cpp file registers its own with a static Registration.
struct Command {
    std::string name;  // one or more words: "ini get"
    std::string usage; // the line --help prints
    std::function<int(Args &)> run;
};

std::vector<Command> &commands();

// A Qt application object for commands whose layers want one (an event loop, no
// display); nullptr when one exists already. Keep it for the command's lifetime.
std::unique_ptr<QCoreApplication> coreApplication();

struct Registration {
    explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

} // namespace velano::tool
