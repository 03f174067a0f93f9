/*
 * Checks that reading capture settings in a fresh temporary installation returns the defaults and
 * also writes them into config.ini.
 */
#include "capture_settings.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <string>

namespace velano::booth {
namespace {

TEST(CaptureSettingsRead, DefaultsAreWrittenBack)
{
    velano::testing::TempHome home;
    const CaptureSettings s = readCaptureSettings();
    EXPECT_TRUE(s.canon);
    EXPECT_EQ(s.waitMs, 2000);
    EXPECT_FALSE(s.showLive);
    EXPECT_DOUBLE_EQ(s.widthFraction, 0.8);
    const std::string ini = home.read("config.ini");
    // The ini keeps whole units: the 2000 ms wait appears as 2 and the 0.8 fraction as 80.
    EXPECT_NE(ini.find("czas_picture=2"), std::string::npos);
    EXPECT_NE(ini.find("offshow_m=80"), std::string::npos);
}

} // namespace
} // namespace velano::booth
