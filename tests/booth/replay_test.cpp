// Replay scripts with their expected output (tests/booth/replays/*.replay and *.out).
// A script's own comment lines set up the installation it runs in:
//   # config KEY=VALUE          a setting in "config.ini"
//   # frame SLOTS [signature]   a frame entry with that many slots (numbered from 1)
//   # start YYYY-MM-DD HH:MM:SS where the virtual clock starts
// With VELANO_UPDATE_REPLAYS=1 the expected outputs are rewritten from the runs.
#include "replay.h"

#include "atomic_file.h"
#include "clock.h"
#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velano::booth {
namespace {
namespace fs = std::filesystem;

// Scripts and their expected outputs sit side by side here, found from the source tree.
const fs::path kReplays = fs::path(VELANO_SOURCE_DIR) / "tests/booth/replays";

// A script's full text together with the run options its comment lines set.
struct Installation {
    std::string script;
    ReplayOptions options;
};

// Turns the script's # directives into config.ini in the temporary home; the replay itself later
// gets the whole text, directive lines included.
Installation prepare(const velano::testing::TempHome &home, const fs::path &file)
{
    Installation inst;
    inst.script = readFileBytes(file);
    std::string options = "[options]\r\n";
    std::string frames;
    int frameCount = 0;
    std::istringstream lines(inst.script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string hash, directive, rest;
        words >> hash >> directive;
        std::getline(words >> std::ws, rest);
        // Only lines whose first word is exactly # count, so #config with no space is ignored.
        if (hash != "#")
            continue;
        if (directive == "config") {
            // The rest of the line goes in unchanged under [options].
            options += rest + "\r\n";
        } else if (directive == "frame") {
            ++frameCount;
            std::istringstream args(rest);
            // Slots default to 1 when the number is missing, and only the word signature sets
            // write_fotoo=1: a third frame line reading 2 signature gives FRAMES3 with frame3.png,
            // write_fotoo=1, W1=40 and W2=40.
            int slots = 1;
            std::string signature;
            args >> slots >> signature;
            const std::string n = std::to_string(frameCount);
            frames += "[FRAMES" + n + "]\r\nname=frame" + n +
                      ".png\r\nwrite_fotoo=" + (signature == "signature" ? "1" : "0") + "\r\n";
            for (int k = 1; k <= slots; ++k)
                frames += "W" + std::to_string(k) + "=40\r\n";
            // Each frame gets a placeholder image so the frame's file exists.
            home.write("FRAMES/frame" + n + ".png", "png");
        } else if (directive == "start") {
            // Fields sscanf cannot read stay zero.
            LocalTime t{};
            std::sscanf(rest.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
            inst.options.start = fromLocal(t);
        }
    }
    // Written once after every line is read, so directives may sit anywhere and count is the
    // number of frame lines.
    home.write("config.ini", options + "[FRAMES]\r\ncount=" + std::to_string(frameCount) + "\r\n" + frames);
    return inst;
}

class ReplayScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ReplayScript, PrintsTheExpectedEffects)
{
    velano::testing::TempHome home;
    const fs::path script = kReplays / (GetParam() + ".replay");
    const fs::path expected = kReplays / (GetParam() + ".out");
    Installation inst = prepare(home, script);
    std::istringstream in(inst.script);
    std::ostringstream out;
    runReplay(in, out, inst.options);
    // In update mode the run's output becomes the expected file and the test is skipped rather
    // than compared.
    if (std::getenv("VELANO_UPDATE_REPLAYS")) {
        std::ofstream(expected, std::ios::binary) << out.str();
        GTEST_SKIP() << "expected output rewritten";
    }
    EXPECT_EQ(out.str(), readFileBytes(expected));
}

std::vector<std::string> replayNames()
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(kReplays))
        if (entry.path().extension() == ".replay")
            names.push_back(entry.path().stem().string());
    // Sorted so the tests run in the same order whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReplayScript, ::testing::ValuesIn(replayNames()), [](const auto &info) {
    std::string name = info.param;
    // Test names allow only letters, digits and underscores, so every other character becomes _,
    // turning a-b into a_b.
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(ReplayTool, RunsADefaultVisitFromStandardInput)
{
    velano::testing::TempHome home;
    Installation inst = prepare(home, kReplays / "default_visit.replay");
    // The same script fed on standard input to the built tool must give the output the in-process
    // run is held to.
    const auto result = velano::testing::runTool({"--home", home.home().string(), "replay"}, inst.script);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, readFileBytes(kReplays / "default_visit.out"));
    EXPECT_EQ(result.err, "");
}

TEST(ReplayTool, TraceGoesToStandardError)
{
    velano::testing::TempHome home;
    const auto result =
        velano::testing::runTool({"--home", home.home().string(), "replay", "--trace"}, "patterns/x.html#-Nothing\n");
    EXPECT_EQ(result.status, 0);
    // Trace lines go to standard error only, keeping standard output comparable with the .out
    // files.
    EXPECT_NE(result.err.find("NavigateComplete"), std::string::npos);
    EXPECT_EQ(result.out.find("NavigateComplete"), std::string::npos);
}

TEST(ReplayTool, UnreadableLineIsAnErrorNamingIt)
{
    velano::testing::TempHome home;
    const auto result = velano::testing::runTool({"--home", home.home().string(), "replay"}, "wait soon\n");
    // A line the replay cannot read ends the run with status 2 and an error naming its line
    // number.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("line 1"), std::string::npos);
}

} // namespace
} // namespace velano::booth
