#pragma once

#include "audio.h"
#include "power.h"
#include "processes.h"
#include "serial.h"

#include <set>
#include <string>
#include <vector>

namespace velano::testing {

class FakeAudio final : public Audio {
public:
    std::optional<double> masterLevel() override { return level; }
    bool setMasterLevel(double value) override
    {
        level = value;
        return true;
    }
    std::optional<double> level = 0.6;
};

class FakePower final : public Power {
public:
    bool powerOff() override { return record("poweroff"); }
    bool reboot() override { return record("reboot"); }
    std::string lastError() const override { return refuse ? "refused" : ""; }
    bool refuse = false;
    std::vector<std::string> requests;

private:
    bool record(const char *what)
    {
        requests.push_back(what);
        // The request is recorded even when refused, so a test can see what was tried.
        return !refuse;
    }
};

// Programs "run" by name until terminated; watched ones finish when told.
class FakeProcesses final : public Processes {
public:
    bool start(const std::vector<std::string> &argv) override
    {
        started.push_back(argv);
        running.insert(name(argv));
        // A start that reports failure still marks the program as running.
        return !failStarts;
    }
    bool startWatched(const std::vector<std::string> &argv, Finished finished) override
    {
        started.push_back(argv);
        pending.push_back(std::move(finished));
        return !failStarts;
    }
    bool isRunning(const std::string &program) override { return running.count(name({program})) > 0; }
    bool terminate(const std::string &program) override { return running.erase(name({program})) > 0; }

    std::vector<std::vector<std::string>> started;
    std::set<std::string> running;
    std::vector<Finished> pending;
    bool failStarts = false;

private:
    static std::string name(const std::vector<std::string> &argv)
    {
        std::string n = argv.empty() ? "" : argv[0];
        // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // name; "/opt/cam.exe" becomes "cam". Backslashes are not split on.
        n = n.substr(n.find_last_of('/') + 1);
        if (n.size() > 4 && n.substr(n.size() - 4) == ".exe")
            n.resize(n.size() - 4);
        return n;
    }
};

// A start button that rings when the test says so.
class FakeSerialRing final : public SerialRing {
public:
    bool open(const std::string &device, Ring r) override
    {
        opened = device;
        // The callback is kept even when opening fails; only close() clears it.
        ring = std::move(r);
        return !failOpen;
    }
    void close() override { ring = nullptr; }
    std::string lastError() const override { return failOpen ? "cannot open" : ""; }

    std::string opened;
    Ring ring;
    bool failOpen = false;
};

} // namespace velano::testing
