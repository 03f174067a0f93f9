#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace velano::testing {

// Private print peers for integration tests: a D-Bus, IPP printers (ippeveprinter) and a
// CUPS daemon, each on its own free loopback port inside a temporary folder, stopped
// when the object goes. Nothing relies on a print system of the machine.

// A temporary folder that everybody may enter (cupsd runs its filters as another user).
class PeerFolder {
public:
    PeerFolder();
    ~PeerFolder();
    PeerFolder(const PeerFolder &) = delete;
    PeerFolder &operator=(const PeerFolder &) = delete;
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

int freeLoopbackPort();
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout);

// A child process, terminated and reaped on destruction.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string> &argv, const std::map<std::string, std::string> &extraEnv,
                 const std::filesystem::path &logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

private:
    pid_t m_pid = -1;
};

class PrivateDbus {
public:
    PrivateDbus();
    ~PrivateDbus();
    const std::string &address() const { return m_address; }

private:
    std::string m_address;
    pid_t m_pid = -1;
};

// One job as the test printer received it.
struct ReceivedJob {
    std::map<std::string, std::string> attributes; // IPP_COPIES -> "2", ...
    std::string document;
};

// A 4 x 6 inch photo printer (tests/fixtures/ippeve-photo-4x6.conf).
class TestPhotoPrinter {
public:
    // attributes: more "ATTR ..." lines for its description (supplies, input trays).
    TestPhotoPrinter(const PrivateDbus &dbus, const std::filesystem::path &folder, const std::string &name = "Photo",
                     const std::string &attributes = "");
    std::string uri() const;
    int port() const { return m_port; }
    // State lines the next jobs print to the printer ("STATE: +media-jam").
    void setControl(const std::string &lines) const;
    std::vector<ReceivedJob> jobs() const;
    bool waitForJobs(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// A CUPS daemon with its own configuration; libcups in this process (and in children,
// through CUPS_SERVER) talks to it while the object lives.
class PrivateCupsd {
public:
    // debugLog: the scheduler logs at debug level, filters' own lines included (a
    // driver's view of each page).
    explicit PrivateCupsd(const std::filesystem::path &folder, bool debugLog = false);
    std::filesystem::path errorLog() const;
    ~PrivateCupsd();
    std::string server() const; // "localhost:PORT"
    void addQueue(const std::string &name, const std::string &deviceUri, bool makeDefault = false) const;
    // A queue with a driver of the system (e.g. "gutenprint.5.3://dnp-dsrx1/expert") whose
    // device is a file in an open folder: the driver's output for each job lands there.
    // Returns the file's path.
    std::filesystem::path addDriverQueue(const std::string &name, const std::string &model) const;
    // Beside a driver queue, a queue with the same PPD whose last filter is left out: its
    // file receives the CUPS raster exactly as the driver would read it. Returns the
    // file's path.
    std::filesystem::path addRasterQueue(const std::string &name, const std::string &driverQueue) const;
    void run(const std::vector<std::string> &command) const; // an lp* command against this daemon

private:
    std::filesystem::path m_folder;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace velano::testing
