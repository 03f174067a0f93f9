// velano-tool pattern on a temporary installation, and a pattern made only through it
// printed by the print helper: the editor and the booth agree on every key.
#include "printhelper/helper_installation.h"

#include "pattern_library.h"

#include <gtest/gtest.h>

namespace velano {
namespace {
namespace fs = std::filesystem;
using testing::HelperInstallation;
using testing::RunResult;
using testing::runTool;

class PatternTool : public ::testing::Test {
protected:
    // Puts "pattern" before the given words, so each call is one `velano-tool pattern ...` run on
    // the installation.
    RunResult tool(const std::vector<std::string> &args)
    {
        std::vector<std::string> words{"pattern"};
        words.insert(words.end(), args.begin(), args.end());
        return runTool(words);
    }
    // A page-sized frame overlay: transparent but for an opaque red band along the top.
    std::string writeOverlay(const std::string &name)
    {
        // 608 x 408 pixels is the surface the layout reports for the default 152 x 102 mm pattern,
        // four pixels per millimetre, so the 20 red rows make a 5 mm band.
        imaging::Image overlay = imaging::Image::rgba(608, 408);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 608; ++x) {
                // Only the red and alpha channels of each band pixel are written.
                uint8_t *p = overlay.pixel(x, y);
                p[0] = 255;
                p[3] = 255;
            }
        const std::string path = (m_install.home().root() / name).string();
        imaging::writePng(overlay, path);
        return path;
    }
    std::string shot(const std::string &name, uint8_t r, uint8_t g, uint8_t b)
    {
        imaging::Image picture = imaging::Image::rgb(300, 400);
        picture.fill(r, g, b);
        // create_directories does nothing when tmp already exists, so every shot can call it.
        fs::create_directories(m_install.home().file("tmp"));
        const std::string path = m_install.home().file("tmp/" + name).string();
        imaging::writeJpeg(picture, path);
        return path;
    }

    HelperInstallation m_install;
};

TEST_F(PatternTool, AddListLayoutAndDelete)
{
    // The first pattern of a family is expected to get the number 1 and the next add the number 2.
    RunResult r = tool({"add", "FRAMES", "--size", "51x152", "--areas", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "FRAMES1\n");
    r = tool({"add", "FRAMES", "--size", "40x60", "--areas", "3"});
    EXPECT_EQ(r.out, "FRAMES2\n");
    r = tool({"active", "FRAMES2", "0"});
    EXPECT_EQ(r.status, 0) << r.err;

    r = tool({"list"});
    // Each row holds the name, the active flag, the size in mm, the area count and an empty last
    // field; FRAMES2 shows 0 after the `active` call.
    EXPECT_EQ(r.out, "FRAMES1\t1\t51x152\t4\t\nFRAMES2\t0\t40x60\t3\t\n");

    r = tool({"layout", "FRAMES1"});
    // The surface 204x608 is the 51x152 mm size at four pixels per millimetre.
    EXPECT_EQ(r.out, "surface\t204x608\n"
                     "1\t20 20 168 124 0\t20 20 168 124\n"
                     "2\t40 20 168 124 0\t40 20 168 124\n"
                     "3\t60 20 168 124 0\t60 20 168 124\n"
                     "4\t80 20 168 124 0\t80 20 168 124\n");
    r = tool({"layout", "FRAMES2", "--zoom"});
    // Only the first line is compared: with --zoom the surface is expected as 400x600.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "surface\t400x600");

    r = tool({"thumbnail", "FRAMES1"});
    EXPECT_EQ(r.out, m_install.home().file("FRAMES/thumb/img1.jpg").string() + "\t214x640\n");

    r = tool({"delete", "FRAMES1"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = tool({"delete", "FRAMES2"});
    // With FRAMES1 gone, deleting the remaining FRAMES2 is refused with status 1 and a message key
    // on stdout.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "message8\n");
    // The copy is expected to take the number that the delete freed.
    r = tool({"copy", "FRAMES2"});
    EXPECT_EQ(r.out, "FRAMES1\n");
}

TEST_F(PatternTool, MistakesAreUsageErrors)
{
    // Status 2 marks a usage error: an unknown family, 21 areas, a zero side and a malformed name
    // all get it.
    EXPECT_EQ(tool({"add", "RAMKI"}).status, 2);
    EXPECT_EQ(tool({"add", "FRAMES", "--areas", "21"}).status, 2);
    EXPECT_EQ(tool({"add", "FRAMES", "--size", "0x10"}).status, 2);
    EXPECT_EQ(tool({"active", "FRAMES1x", "1"}).status, 2);
    // A pattern that does not exist only has to fail and be named on stderr.
    const RunResult missing = tool({"layout", "FRAMES9"});
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("FRAMES9"), std::string::npos);
}

TEST_F(PatternTool, GenerateReplacesTheAreasByTheGrid)
{
    ASSERT_EQ(tool({"add", "FRAMES", "--areas", "4"}).status, 0);
    // A 2 x 3 grid replaces the four areas with six.
    const RunResult r = tool({"generate", "FRAMES1", "2", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // On the default 608x408 surface, three columns of 202 pixels cover 606 of the 608, and two
    // rows of 204 cover the height exactly.
    EXPECT_EQ(tool({"layout", "FRAMES1"}).out, "surface\t608x408\n"
                                               "1\t0 0 202 204 0\t0 0 202 204\n"
                                               "2\t202 0 202 204 0\t202 0 202 204\n"
                                               "3\t404 0 202 204 0\t404 0 202 204\n"
                                               "4\t0 204 202 204 0\t0 204 202 204\n"
                                               "5\t202 204 202 204 0\t202 204 202 204\n"
                                               "6\t404 204 202 204 0\t404 204 202 204\n");
    // 202 pixels at four per millimetre are 50.5 mm, stored with a decimal comma.
    EXPECT_EQ(m_install.config("FRAMES1", "W2"), "50,5");
}

TEST_F(PatternTool, ThePrintHelperComposesAPatternMadeByTheEditor)
{
    // The overlay is given as the pattern's picture; the test later expects it copied into the
    // family folder as ramka.png.
    RunResult r = tool({"add", "FRAMES", "--size", "152x102", "--areas", "1", "--picture", writeOverlay("ramka.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out, "FRAMES1\n");
    // Three columns make decimal millimetres ("50,5"), which the helper reads with the
    // system separator only.
    ASSERT_EQ(tool({"generate", "FRAMES1", "1", "3"}).status, 0);
    EXPECT_TRUE(fs::exists(m_install.home().file("FRAMES/ramka.png")));

    const std::string thumbnail = m_install.home().file("FRAMES/thumb/img1.jpg").string();
    // The pattern made here is expected to be the only active one, listed by its thumbnail path.
    EXPECT_EQ(imaging::ListActivePatterns(), std::vector<std::string>{thumbnail});
    EXPECT_EQ(imaging::CountSlots("FRAMES", imaging::FindPatternByThumb("FRAMES", thumbnail)), 3);

    imaging::PrintJob job;
    job.thumbnail = thumbnail;
    job.photos[0] = shot("s1.jpg", 20, 40, 220);
    job.photos[1] = shot("s2.jpg", 230, 210, 20);
    job.photos[2] = shot("s3.jpg", 20, 160, 60);
    job.copies = 1;
    job.printFile = m_install.home().file("arc/Img20240101120000_print.jpg").string();
    // The job goes to the file the helper reads its parameters from, and the helper is then run
    // once.
    imaging::writePrintJob(imaging::paramFilePath(), job);

    const RunResult printed = m_install.runHelper();
    ASSERT_EQ(printed.status, 0) << printed.err;
    // After the run the parameter file is expected to hold only the result lines, reporting one
    // sheet.
    EXPECT_EQ(m_install.param(), "0\r\nstate=0\r\nsheets=1\r\n");
    EXPECT_EQ(m_install.sheetCount(), 1u);

    // The page as archived (scaled to the printer's paper): slot k from (k - 1) x 50,5 mm,
    // each 50,5 mm wide, on a 152 x 102 mm page.
    const imaging::Image page = imaging::readJpeg(job.printFile);
    ASSERT_GT(page.width(), 0);
    // The archived page keeps the 152:102 shape within 0.01, whatever its pixel size.
    EXPECT_NEAR(static_cast<double>(page.width()) / page.height(), 152.0 / 102, 0.01);
    // Converts millimetres to pixels by the page's own scale and allows a difference of up to 29
    // per channel for JPEG loss.
    const auto near = [&](double xMm, double yMm, int r, int g, int b) {
        const uint8_t *p =
            page.pixel(static_cast<int>(xMm * page.width() / 152), static_cast<int>(yMm * page.height() / 102));
        return std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30;
    };
    // Samples at 51 mm, half the page height, and at each slot's middle: 25.25 = 50.5 / 2, 75.75 =
    // 50.5 + 25.25, 126.25 = 101 + 25.25.
    EXPECT_TRUE(near(25.25, 51, 20, 40, 220));  // slot 1
    EXPECT_TRUE(near(75.75, 51, 230, 210, 20)); // slot 2 at 50,5 mm
    EXPECT_TRUE(near(126.25, 51, 20, 160, 60)); // slot 3 at 101 mm
    // 1.5 mm from the top lies inside the overlay's 5 mm band, so red there means the overlay is
    // drawn over slot 2's yellow photo.
    EXPECT_TRUE(near(75.75, 1.5, 255, 0, 0));   // the overlay's band over the photos
}

} // namespace
} // namespace velano
