/*
 * Parses command-line words in place and keeps the list of subcommands. Args removes each word it
 * hands out, so a command reads its options and flags first, takes positionals in order, then
 * calls finish to refuse leftovers; commands() is a function-local list filled by each
 * Registration object.
 */
#include "tool_command.h"

#include <QCoreApplication>

#include <algorithm>

namespace velano::tool {

std::optional<std::string> Args::option(const std::string &name)
{
    auto it = std::find(m_words.begin(), m_words.end(), name);
    if (it == m_words.end())
        return std::nullopt;
    // A trailing "--name" without a value is a usage mistake rather than an absent option.
    if (it + 1 == m_words.end())
        throw UsageError(name + " needs a value");
    std::string value = *(it + 1);
    m_words.erase(it, it + 2);
    return value;
}

std::vector<std::string> Args::options(const std::string &name)
{
    std::vector<std::string> values;
    while (auto value = option(name))
        values.push_back(*value);
    return values;
}

bool Args::flag(const std::string &name)
{
    auto it = std::find(m_words.begin(), m_words.end(), name);
    if (it == m_words.end())
        return false;
    m_words.erase(it);
    return true;
}

std::string Args::take(const std::string &what)
{
    auto word = takeOptional();
    if (!word)
        throw UsageError("missing " + what);
    return *word;
}

std::optional<std::string> Args::takeOptional()
{
    if (m_words.empty())
        return std::nullopt;
    std::string word = m_words.front();
    m_words.erase(m_words.begin());
    return word;
}

void Args::finish() const
{
    if (!m_words.empty())
        throw UsageError("unexpected argument: " + m_words.front());
}

std::vector<Command> &commands()
{
    // Built on the first call, so Registration objects in other files can add to it during static
    // initialization in any order.
    static std::vector<Command> all;
    return all;
}

std::unique_ptr<QCoreApplication> coreApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    // Static because QCoreApplication keeps the argument count and list it was given for as long
    // as it lives.
    static int argc = 1;
    static char name[] = "velano-tool";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace velano::tool
