// 500 shots through the PTP/IP camera peer and the real libgphoto2 in one process: the
// memory stays flat and no file descriptor or thread is left behind.
#include "camera_rig.h"
#include "camera_test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace velano::testing {
namespace {

// Scans /proc/self/status token by token until "VmRSS:" and returns the number after it, in kB; if
// the key is missing or the file cannot be read it returns 0.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key)
        if (key == "VmRSS:" && status >> value)
            return value;
    return 0;
}

// Counts the entries of a /proc directory: in /proc/self/fd that is the open descriptors, in
// /proc/self/task the process's threads.
int entriesIn(const char *folder)
{
    const auto entries = std::filesystem::directory_iterator(folder);
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

class CameraSoak : public SimulatedCameraTest {};

TEST_F(CameraSoak, FiveHundredShotsThroughLibgphoto2LeakNothing)
{
    auto rig = makeRig(RigKind::Ptpip, m_home->root() / "rig");
    TCanon &canon = makeDriver();
    ASSERT_TRUE(canon.ConnectCamera(0));
    canon.SetFilePath(shotFolder());
    long firstKb = 0;
    int firstFds = 0, firstThreads = 0;
    for (int shot = 1; shot <= 500; ++shot) {
        // Cleared on each pass so that the wait below sees only this shot's "after".
        m_events.clear();
        const std::string name = "shot_" + std::to_string(shot) + ".jpg";
        canon.SetFileName(name);
        ASSERT_EQ(canon.TakePicture(), 0u) << shot;
        ASSERT_TRUE(waitFor([&] { return std::count(m_events.begin(), m_events.end(), "after") > 0; }, 10000)) << shot;
        ASSERT_EQ(canon.NewFile(), shotFolder() + "/" + name);
        std::filesystem::remove(canon.NewFile());
        // The baselines come after the first shot, not before it, so anything the first transfer
        // sets up once counts as the starting level rather than as growth.
        if (shot == 1) {
            firstKb = residentKb();
            firstFds = entriesIn("/proc/self/fd");
            firstThreads = entriesIn("/proc/self/task");
        }
    }
    const long lastKb = residentKb();
    std::printf("RSS after the first shot %ld kB, after the last %ld kB\n", firstKb, lastKb);
    EXPECT_EQ(entriesIn("/proc/self/fd"), firstFds);
    EXPECT_EQ(entriesIn("/proc/self/task"), firstThreads);
    // The 8 * 1024 kB bound allows 8 MB of growth over the 499 shots after the baseline.
    EXPECT_LT(lastKb - firstKb, 8 * 1024) << "memory grows with the shots";
    EXPECT_EQ(rig->shots(), 500);
}

} // namespace
} // namespace velano::testing
