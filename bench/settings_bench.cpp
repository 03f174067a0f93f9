// The settings store under load: a read of an unchanged "config.ini" against a parse per
// read (what every read cost before the parse was kept), and a pattern entry read in one
// pass against a look-up per key, for sections of 250 to 2,000 areas.
#include "inifile.h"
#include "pattern_library.h"
#include "settings.h"
#include "text.h"

#include "atomic_file.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {
namespace fs = std::filesystem;

// An installation whose "config.ini" holds the booth's ~300 options, written an hour ago.
class Installation {
public:
    Installation()
    {
        std::string pattern = (fs::temp_directory_path() / "velano-settings-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        setenv("VELANO_HOME", (m_root / "home").c_str(), 1);
        setenv("VELANO_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        fs::create_directories(m_root / "home");
        std::string text = "[options]\r\n";
        for (int i = 0; i < 300; ++i)
            text += "option" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
        text += "skin=demo\r\n";
        std::ofstream(config(), std::ios::binary) << text;
        fs::last_write_time(config(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ~Installation()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path config() const { return m_root / "home/config.ini"; }

private:
    fs::path m_root;
};

void ReadKeptSetting(benchmark::State &state)
{
    Installation installation;
    for (auto _ : state)
        benchmark::DoNotOptimize(velano::getfieldbyini("skin", "demo"));
}
BENCHMARK(ReadKeptSetting);

void ParseEveryRead(benchmark::State &state)
{
    Installation installation;
    for (auto _ : state) {
        const velano::IniDocument document(velano::cp1250ToUtf8(velano::readFileBytes(installation.config())));
        benchmark::DoNotOptimize(document.value("options", "skin"));
    }
}
BENCHMARK(ParseEveryRead);

// A pattern section of n areas, each with its five keys.
velano::IniDocument patternWithAreas(int areas)
{
    std::string text = "[FRAMES]\r\ncount=1\r\n[FRAMES1]\r\nname=frame.png\r\nW=152\r\nH=102\r\n";
    for (int k = 1; k <= areas; ++k)
        for (const char *key : {"X", "Y", "W", "H", "R"})
            text += key + std::to_string(k) + "=" + std::to_string(k % 97) + ",5\r\n";
    return velano::IniDocument(text);
}

void PatternEntryInOnePass(benchmark::State &state)
{
    const velano::IniDocument config = patternWithAreas(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(velano::imaging::PatternEntry("FRAMES", 1, config).slotCount());
}
BENCHMARK(PatternEntryInOnePass)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The entry as it was read before: its key names, then a look-up of each.
void PatternEntryKeyByKey(benchmark::State &state)
{
    const velano::IniDocument config = patternWithAreas(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> values;
        for (const std::string &key : config.keys("FRAMES1"))
            values.emplace_back(key, config.value("FRAMES1", key).value_or(""));
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(PatternEntryKeyByKey)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
