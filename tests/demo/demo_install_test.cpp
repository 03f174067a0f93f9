// The demo installation as the demo command lays it out: programs, pages, four sample
// patterns that the booth offers, count and compose, and the demo's settings.
#include "support/run.h"
#include "support/temp_home.h"

#include "codecs.h"
#include "inifile.h"
#include "pattern_library.h"
#include "printers.h"
#include "settings.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <sstream>

namespace velano {
namespace {

namespace fs = std::filesystem;
using namespace velano::imaging;
using testing::RunResult;
using testing::TempHome;

// What the demo promises of each sample pattern.
struct Expected {
    // Page size in millimetres, whether the width is cut, and the slot count the slots command
    // reports.
    int widthMm, heightMm;
    bool cutWidth;
    int slots;
};
// Listed in the order ListEntries gives the entries; the last is the 51 by 152 mm strip with three
// slots.
const Expected kExpected[] = {{152, 102, false, 1}, {152, 102, false, 4}, {152, 102, false, 1}, {51, 152, true, 3}};

// Runs scripts/demo.sh under bash after exporting the build folder in VELANO_BUILD_DIR.
RunResult runDemoScript(const std::vector<std::string> &args)
{
    setenv("VELANO_BUILD_DIR", VELANO_BINARY_DIR, 1);
    std::vector<std::string> argv{"bash", std::string(VELANO_SOURCE_DIR) + "/scripts/demo.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::run(argv);
}

// Points that must lie inside slot k's photo window, in pixels at dpi: the centre and
// points 2.5 mm in from each corner, turned with the slot.
std::vector<std::pair<int, int>> pointsInside(const SlotMm &slot, int dpi)
{
    const double cx = slot.x + slot.w / 2, cy = slot.y + slot.h / 2;
    // A negative angle counts as 0, so those slots are not turned.
    const double t = std::max(slot.r, 0) * std::numbers::pi / 180;
    std::vector<std::pair<int, int>> points;
    for (auto [dx, dy] : {std::pair{0.0, 0.0}, {-1.0, -1.0}, {1.0, -1.0}, {-1.0, 1.0}, {1.0, 1.0}}) {
        const double ox = dx * (slot.w / 2 - 2.5), oy = dy * (slot.h / 2 - 2.5);
        const double x = cx + ox * std::cos(t) - oy * std::sin(t);
        const double y = cy + ox * std::sin(t) + oy * std::cos(t);
        // Each point is turned about the slot centre and then converted from millimetres to pixels
        // with truncation. Example: a slot at x=10, y=10, 40 by 30 mm, not turned, at 300 dpi has
        // its centre at 30,25 mm, which gives pixels 354,295; its top-left point at 12.5,12.5 mm
        // gives 147,147.
        points.emplace_back(static_cast<int>(x * dpi / 25.4), static_cast<int>(y * dpi / 25.4));
    }
    return points;
}

class DemoInstallation : public ::testing::Test {
protected:
    // Installs the demo once for the whole suite, without setup or start, and records the pattern
    // numbers of the kFrames section.
    static void SetUpTestSuite()
    {
        s_home = std::make_unique<TempHome>();
        const RunResult result = runDemoScript({"--no-setup", "--no-start", s_home->home().string()});
        ASSERT_EQ(result.status, 0) << result.out << result.err;
        s_entries = ListEntries(kFrames);
    }
    static void TearDownTestSuite() { s_home.reset(); }

    // Before each test, points the environment at the suite's installation so that settings and
    // pattern calls inside this process read it.
    void SetUp() override
    {
        // The suite's installation is the program folder of every check.
        setenv("VELANO_HOME", home().c_str(), 1);
        setenv("VELANO_REGISTRY_DIR", (s_home->root() / "registry").c_str(), 1);
        // kExpected is indexed in step with s_entries, so their sizes must match.
        ASSERT_EQ(s_entries.size(), std::size(kExpected));
    }

    static fs::path home() { return s_home->home(); }
    // Runs the velano-tool installed in the demo folder rather than the one runTool starts.
    static RunResult tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), {(home() / "velano-tool").string(), "--home", home().string()});
        return testing::run(args);
    }

    static inline std::unique_ptr<TempHome> s_home;
    static inline std::vector<int> s_entries;
};

TEST_F(DemoInstallation, HoldsTheProgramsPagesAndDemoSettings)
{
    for (const char *file : {"velano-tool", "kvDoIt", "kvsign", "VelanoAdmin", "run-velano.sh", "run-admin.sh"})
        EXPECT_EQ(access((home() / file).c_str(), X_OK), 0) << file;
    for (const char *file :
         {"patterns/StartAnimation.html", "patterns/js/config.js",
          "lang_pol/patterns/corvel-green/przycisk-wyczysc.png", "lang_pol_admin/help/hs10.htm", "zmiany.txt"})
        EXPECT_TRUE(fs::is_regular_file(home() / file)) << file;

    // Defaults that differ from the demo's values, and the "?" defaults, show that the values come
    // from the demo's config rather than being written back as defaults.
    EXPECT_EQ(getfieldbyini("StayOnTop", "1"), "0");
    EXPECT_EQ(getfieldbyini("Cursor", "1"), "1");
    EXPECT_EQ(getfieldbyini("offtime", "?"), "0");
    EXPECT_EQ(getfieldbyini("dpi_show", "?"), "auto");
    EXPECT_EQ(getfieldbyini("dpi_share", "?"), "300");
    const RunResult printers = tool({"printers"});
    ASSERT_EQ(printers.status, 0) << printers.err;
    // rfind at position 0 tests a prefix: the listing must begin with the virtual printer's name,
    // a tab, "*" and a tab.
    EXPECT_EQ(printers.out.rfind(std::string(kVirtualPrinterName) + "\t*\t", 0), 0u) << printers.out;
}

TEST_F(DemoInstallation, OffersFourActivePatternsOfTheExpectedShapes)
{
    EXPECT_EQ(IniFile(home() / "config.ini").read(kFrames, "count"), "4");
    EXPECT_EQ(ListActivePatterns().size(), 4u);
    bool anyBackground = false;
    for (size_t i = 0; i < s_entries.size(); ++i) {
        const PatternEntry entry = PatternEntry::load(kFrames, s_entries[i]);
        SCOPED_TRACE(entry.overlayName());
        EXPECT_TRUE(entry.active());
        EXPECT_EQ(entry.pageWidthMm(), kExpected[i].widthMm);
        EXPECT_EQ(entry.pageHeightMm(), kExpected[i].heightMm);
        EXPECT_EQ(entry.cutWidth(), kExpected[i].cutWidth);
        EXPECT_TRUE(fs::is_regular_file(home() / "FRAMES" / entry.overlayName()));
        const std::string background = trim(entry.backgroundName());
        if (!background.empty()) {
            EXPECT_TRUE(fs::is_regular_file(home() / "FRAMES" / background));
            anyBackground = true;
        }
    }
    EXPECT_TRUE(anyBackground);
    // slot(1) of the third entry must have a positive angle.
    EXPECT_TRUE(PatternEntry::load(kFrames, s_entries[2]).slot(1).r > 0) << "the third pattern has a turned slot";
}

TEST_F(DemoInstallation, ToolCountsTheSlotsOfEachThumbnail)
{
    for (size_t i = 0; i < s_entries.size(); ++i) {
        // The slots command prints the pattern number and its slot count.
        const RunResult result = tool({"slots", thumbnailPath(kFrames, s_entries[i])});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, std::to_string(s_entries[i]) + " " + std::to_string(kExpected[i].slots) + "\n");
    }
}

TEST_F(DemoInstallation, ThumbnailsAndModelPhotoArePresent)
{
    for (size_t i = 0; i < s_entries.size(); ++i) {
        const JpegInfo info = readJpegInfo(thumbnailPath(kFrames, s_entries[i]));
        EXPECT_EQ(info.width, 300);
        // Thumbnails are 300 px wide with the height scaled by integer division: 102*300/152 gives
        // 201, and the strip's 152*300/51 gives 894.
        EXPECT_EQ(info.height, kExpected[i].heightMm * 300 / kExpected[i].widthMm);
    }
    const Image model = readPng((home() / "lang_pol/patterns/zdjecie-wzorcowe.png").string());
    EXPECT_EQ(model.width(), 400);
    EXPECT_EQ(model.height(), 267);
}

TEST_F(DemoInstallation, OverlaysAreOpaqueAroundTransparentWindows)
{
    for (int n : s_entries) {
        const PatternEntry entry = PatternEntry::load(kFrames, n);
        SCOPED_TRACE(entry.overlayName());
        const Image overlay = readPng((home() / "FRAMES" / entry.overlayName()).string());
        ASSERT_TRUE(overlay.hasAlpha());
        // Pixels per inch from the overlay width: an overlay 1800 px wide on a 152 mm page gives
        // 1800*254/1520 = 300 after integer division.
        const int dpi = overlay.width() * 254 / (entry.pageWidthMm() * 10);
        // The page edge must be opaque, and every point inside a window fully transparent.
        EXPECT_EQ(overlay.pixel(2, 2)[3], 255) << "the page edge is drawn";
        for (int k = 1; k <= entry.slotCount(); ++k)
            for (auto [x, y] : pointsInside(entry.slot(k), dpi))
                EXPECT_EQ(overlay.pixel(x, y)[3], 0) << "slot " << k << " at " << x << "," << y;
    }
}

TEST_F(DemoInstallation, ComposedPhotoFillsEveryWindow)
{
    // A plain shot: wherever a window is, the finished photo shows its colour.
    Image shot = Image::rgb(1200, 800);
    // A single solid colour: a tolerance of 30 per channel allows for JPEG loss at each window
    // point.
    shot.fill(40, 90, 200);
    const std::string shotPath = (s_home->root() / "shot.jpg").string();
    writeJpeg(shot, shotPath);

    for (int n : s_entries) {
        const PatternEntry entry = PatternEntry::load(kFrames, n);
        SCOPED_TRACE(entry.overlayName());
        const std::string out = (s_home->root() / ("composed" + std::to_string(n) + ".jpg")).string();
        std::vector<std::string> args{"compose", "--pattern", thumbnailPath(kFrames, n), "--out", out};
        for (int k = 1; k <= entry.slotCount(); ++k)
            args.insert(args.end(), {"--shot", shotPath});
        const RunResult result = tool(args);
        ASSERT_EQ(result.status, 0) << result.err;
        const int width = mmToPixelsTrunc(entry.pageWidthMm(), 300),
                  height = mmToPixelsTrunc(entry.pageHeightMm(), 300);
        // compose must print the page size in pixels at 300 dpi, truncated, as WxH.
        EXPECT_EQ(result.out, std::to_string(width) + "x" + std::to_string(height) + "\n");

        const Image page = readJpeg(out);
        for (int k = 1; k <= entry.slotCount(); ++k)
            for (auto [x, y] : pointsInside(entry.slot(k), 300)) {
                const uint8_t *p = page.pixel(x, y);
                EXPECT_NEAR(p[0], 40, 30) << "slot " << k << " at " << x << "," << y;
                EXPECT_NEAR(p[1], 90, 30) << "slot " << k << " at " << x << "," << y;
                EXPECT_NEAR(p[2], 200, 30) << "slot " << k << " at " << x << "," << y;
            }
    }
}

TEST_F(DemoInstallation, ComposesAShotOfTheSimulatedCamera)
{
    // The simulator camera is selected only for this one command and unset right away, so later
    // runs do not see it; the shot's path comes back on stdout.
    setenv("VELANO_CAMERA", "simulator", 1);
    const RunResult shot = tool({"camera", "shoot", (s_home->root() / "camera").string()});
    unsetenv("VELANO_CAMERA");
    ASSERT_EQ(shot.status, 0) << shot.err;
    const std::string shotPath = trim(shot.out);
    const int n = s_entries.back(); // the strip: three slots
    const RunResult result = tool({"compose", "--pattern", thumbnailPath(kFrames, n), "--shot", shotPath, "--shot",
                                   shotPath, "--shot", shotPath, "--out", (s_home->root() / "strip.jpg").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(s_home->root() / "strip.jpg"));
}

// Running the generator again, or on a library the operator already filled, adds only
// the four sample entries once and leaves the operator's entries alone.
TEST(DemoPatterns, KeepsTheOperatorsEntriesAndAddsNothingTwice)
{
    TempHome home;
    // The operator's library already has count=1 and an entry in FRAMES2, and both runs must print
    // the same lines.
    home.write("config.ini", "[FRAMES]\r\ncount=1\r\n[FRAMES2]\r\nname=wlasna.png\r\nW1=40\r\n");
    const RunResult first = testing::runTool({"demo-patterns"});
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult second = testing::runTool({"demo-patterns"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out);

    std::vector<int> numbers;
    std::istringstream lines(first.out);
    for (std::string line; std::getline(lines, line);)
        numbers.push_back(parseInt(line.substr(6, line.find('\t') - 6)));
    EXPECT_EQ(numbers, (std::vector<int>{1, 3, 4, 5})) << "the lowest free numbers, around entry 2";

    const IniFile config(home.file("config.ini"));
    EXPECT_EQ(config.read(kFrames, "count"), "5");
    EXPECT_EQ(config.read("FRAMES2", "name"), "wlasna.png");
    EXPECT_EQ(config.read("FRAMES2", "W1"), "40");
}

TEST(DemoScript, RefusesAFolderThatHoldsSomethingElse)
{
    TempHome home;
    home.write("notes.txt", "mine");
    // A folder that holds an unrelated file must make the script exit 1 with its message, install
    // nothing and leave the file unchanged.
    const RunResult result = runDemoScript({"--no-setup", "--no-start", home.home().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("holds no Velano installation"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(home.file("velano-tool")));
    EXPECT_EQ(home.read("notes.txt"), "mine");
}

} // namespace
} // namespace velano
