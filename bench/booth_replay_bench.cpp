// A whole default visit through the headless booth: the flow, its data scripts and the
// frames library on a virtual clock, in an installation whose settings already exist.
#include "replay.h"

#include "atomic_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

class Installation {
public:
    Installation()
    {
        std::string pattern = (fs::temp_directory_path() / "velano-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        setenv("VELANO_HOME", (m_root / "home").c_str(), 1);
        setenv("VELANO_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        fs::create_directories(m_root / "home/FRAMES");
        std::ofstream(m_root / "home/FRAMES/frame1.png") << "png";
        std::ofstream(m_root / "home/config.ini", std::ios::binary)
            << "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nname=frame1.png\r\nW1=40\r\nW2=40\r\n";
    }
    ~Installation()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

private:
    fs::path m_root;
};

void DefaultVisit(benchmark::State &state)
{
    Installation installation;
    const std::string script =
        velano::readFileBytes(fs::path(VELANO_SOURCE_DIR) / "tests/booth/replays/default_visit.replay");
    {
        // The first start writes every missing setting; a running booth has them.
        std::istringstream in(script);
        std::ostringstream out;
        velano::booth::runReplay(in, out);
    }
    for (auto _ : state) {
        std::istringstream in(script);
        std::ostringstream out;
        velano::booth::runReplay(in, out);
        benchmark::DoNotOptimize(out.str());
    }
}
BENCHMARK(DefaultVisit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
