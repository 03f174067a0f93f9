#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace velano::booth {

// A line of a replay script that cannot be understood.
struct ReplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class BoothFlow;

struct ReplayOptions {
    // Where the virtual clock starts (local time); 1 January 2024, 12:00:00 when unset.
    std::optional<std::chrono::system_clock::time_point> start;
    std::ostream *trace = nullptr; // trace memo lines, when wanted
    // Called after start-up and after each script item, with the booth as it stands.
    std::function<void(const BoothFlow &)> afterItem;
};

// A headless booth in the installation of the program folder: the real flow, data
// scripts and pattern library, with a camera that always delivers (or fails on
// request), compositions that write "tmp/tmp.jpg", prints and sends that succeed at
// once, a browser that reports each navigation back right after it, and a virtual
// clock. Reads the script, writes one line per effect to out (see the tool's usage).
// Throws ReplayError on a line it does not understand.
void runReplay(std::istream &script, std::ostream &out, const ReplayOptions &options = {});

class BoothFlow;
class PatternCatalog;
struct FlowSettings;

// The same booth driven one item at a time (tests). With a catalog, it replaces the
// installation's frames library; with settings, start-up takes them instead of reading
// "config.ini". The virtual clock is installed for the session's lifetime.
class ReplaySession {
public:
    ReplaySession(std::ostream &out, const ReplayOptions &options = {}, PatternCatalog *catalog = nullptr,
                  const FlowSettings *settings = nullptr);
    ~ReplaySession();
    ReplaySession(const ReplaySession &) = delete;
    ReplaySession &operator=(const ReplaySession &) = delete;

    // Start-up and the first page.
    void start();
    // One script item (a URL, "wait S", "camera ok|fail", "print-result N", "ring",
    // "click X Y", "send-time S": the sends that start from now take S seconds of the
    // virtual clock and print "sent CHANNEL CODE" when they end, "send-result N": the next
    // send ends with status N); blank and "#" lines do nothing.
    void item(const std::string &line, int lineNumber = 0);
    // The machine was switched off (or the booth closed): items are no longer taken.
    bool off() const;
    BoothFlow &flow();

private:
    class Booth;
    std::unique_ptr<Booth> m_booth;
};

} // namespace velano::booth
