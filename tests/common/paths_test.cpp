/*
 * Checks that stored names resolve only under the program folder, and that fileNameOf returns the
 * last component with either separator. A name that climbs out with ".." makes resolvePath throw.
 * Other outside names, such as absolute or drive-letter paths, are not accepted by staysInside but
 * still resolve to a path under the home.
 */
#include "paths.h"
#include "text.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velano {
namespace {

struct NameCase {
    const char *name;
    bool inside;
};

class StoredNames : public ::testing::TestWithParam<NameCase> {};

// Names from settings, pages and files resolve only below the program folder.
TEST_P(StoredNames, StayBelowTheProgramFolder)
{
    testing::TempHome home;
    const NameCase &c = GetParam();
    EXPECT_EQ(staysInside(c.name), c.inside) << c.name;
    // Only names containing ".." are expected to throw; the other outside names must still resolve
    // under the home, as the prefix check shows.
    const bool climbs = !c.inside && std::string(c.name).find("..") != std::string::npos;
    if (climbs)
        EXPECT_THROW(resolvePath(c.name), std::invalid_argument) << c.name;
    else
        EXPECT_EQ(resolvePath(c.name).string().rfind(home.home().string(), 0), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Names, StoredNames,
                         ::testing::Values(NameCase{"FRAMES\\thumb\\img1.jpg", true}, NameCase{"capture.avi", true},
                                           NameCase{"a..b.avi", true}, NameCase{"..", false},
                                           NameCase{"..\\config.ini", false}, NameCase{"tmp/../../etc/passwd", false},
                                           NameCase{"/etc/passwd", false}, NameCase{"\\share\\x", false},
                                           NameCase{"C:\\x.avi", false}));

// Stored values carry "\\", full paths "/"; a page and a mail show only the name.
TEST(FileNames, LastComponentWhicheverSeparator)
{
    EXPECT_EQ(fileNameOf("FRAMES\\thumb\\img1.jpg"), "img1.jpg");
    EXPECT_EQ(fileNameOf("/opt/booth/arc/Img20240101120000_print.jpg"), "Img20240101120000_print.jpg");
    EXPECT_EQ(fileNameOf("FRAMES/thumb\\img3.jpg"), "img3.jpg");
    EXPECT_EQ(fileNameOf("img1.jpg"), "img1.jpg");
    // A trailing separator leaves an empty last component.
    EXPECT_EQ(fileNameOf("tmp/"), "");
}

} // namespace
} // namespace velano
