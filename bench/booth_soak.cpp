// The booth's long day in one process: the default visit replayed N times (10,000 unless
// given), with the resident memory and the open file descriptors printed after the
// 1st, 1,000th and every 1,000th visit, so growth per visit shows.
//   booth_soak [VISITS]
#include "replay.h"

#include "atomic_file.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

long openDescriptors()
{
    long count = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    const long visits = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    std::string pattern = (fs::temp_directory_path() / "velano-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path root = pattern;
    setenv("VELANO_HOME", (root / "home").c_str(), 1);
    setenv("VELANO_REGISTRY_DIR", (root / "registry").c_str(), 1);
    fs::create_directories(root / "home/FRAMES");
    std::ofstream(root / "home/FRAMES/frame1.png") << "png";
    std::ofstream(root / "home/config.ini", std::ios::binary)
        << "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nname=frame1.png\r\nW1=40\r\nW2=40\r\n";
    const std::string script =
        velano::readFileBytes(fs::path(VELANO_SOURCE_DIR) / "tests/booth/replays/default_visit.replay");
    std::cout << "visit rss_kb fds\n";
    for (long visit = 1; visit <= visits; ++visit) {
        std::istringstream in(script);
        std::ostringstream out;
        velano::booth::runReplay(in, out);
        if (visit == 1 || visit % 1000 == 0)
            std::cout << visit << " " << residentKb() << " " << openDescriptors() << std::endl;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
