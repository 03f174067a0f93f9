/*
 * Runs the imaging command-line tool as a child process against a temporary home and checks its
 * printed output, its exit status and the images it writes. The fixture is built anew for each
 * test. It writes a frame configuration and a 120x80 green photo with a grey square into
 * tmp/shot1.jpg. Each test then calls the tool's subcommands and decodes the JPEG or PNG results
 * with the library's own codecs.
 */
#include "codecs.h"

#include "support/run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

using velano::testing::runTool;

class ToolTest : public ::testing::Test {
protected:
    ToolTest()
    {
        // The file uses CR LF line ends. The FRAMES1 section has one width and FRAMES3 has two,
        // with no section for entry 2, so both the "3 2" expected for img3 and the failing
        // "thumbnail 2" depend on this text.
        m_home.write("config.ini", "[FRAMES]\r\ncount=2\r\n[FRAMES1]\r\nW1=40\r\n[FRAMES3]\r\nW1=40\r\nW2=30\r\n");
        fs::create_directories(m_home.file("tmp"));
        Image photo = Image::rgb(120, 80);
        photo.fill(0, 255, 0);
        // The square covers x 40..79 and y 20..59 and is grey (90,90,90), so it has no hue. The
        // chroma-key test expects (60,40) inside it to stay opaque while the green corner (5,5) is
        // keyed out.
        for (int y = 20; y < 60; ++y)
            for (int x = 40; x < 80; ++x) {
                uint8_t *p = photo.pixel(x, y);
                p[0] = p[1] = p[2] = 90;
            }
        // Gadgets draws into this file in place; each test starts from its own freshly written
        // copy.
        writeJpeg(photo, shot());
    }
    std::string shot() const { return m_home.file("tmp/shot1.jpg").string(); }

    velano::testing::TempHome m_home;
};

TEST_F(ToolTest, SlotsComposeAndThumbnail)
{
    const auto slots = runTool({"slots", m_home.file("frames/THUMB/img3.jpg").string()});
    EXPECT_EQ(slots.out, "3 2\n");
    // Two shots are given, one for each slot; with --preview the tool prints the page size, which
    // the next lines compare with the written page's width.
    const auto preview = runTool({"compose", "--pattern", m_home.file("FRAMES/thumb/img3.jpg").string(), "--preview",
                                  "--shot", shot(), "--shot", shot(), "--out", m_home.file("page.jpg").string()});
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(preview.out, "430x289\n");
    EXPECT_EQ(readJpegInfo(m_home.file("page.jpg").string()).width, 430);
    // The shot path does not exist, so compose must end with status 1.
    const auto missing = runTool({"compose", "--pattern", "x", "--shot", m_home.file("none.jpg").string(), "--out",
                                  m_home.file("page.jpg").string()});
    EXPECT_EQ(missing.status, 1);
    // The tool prints the path of the thumbnail it wrote, which is then opened to check its width.
    const auto thumbnail = runTool({"thumbnail", "3"});
    ASSERT_EQ(thumbnail.status, 0) << thumbnail.err;
    EXPECT_EQ(thumbnail.out, m_home.file("FRAMES/thumb/img3.jpg").string() + "\n");
    EXPECT_EQ(readJpegInfo(m_home.file("FRAMES/thumb/img3.jpg").string()).width, 300);
    EXPECT_NE(runTool({"thumbnail", "2"}).status, 0); // no such entry
}

TEST_F(ToolTest, ChromaKeyAndFlatten)
{
    const std::string png = m_home.file("keyed.png").string();
    // After keying, the green background at (5,5) must be fully transparent and the grey square
    // fully opaque.
    ASSERT_EQ(runTool({"chromakey", shot(), png, "--low", "530", "--upp", "600", "--soft", "120"}).status, 0);
    const Image keyed = readPng(png);
    ASSERT_TRUE(keyed.hasAlpha());
    EXPECT_EQ(keyed.pixel(5, 5)[3], 0);
    EXPECT_EQ(keyed.pixel(60, 40)[3], 255);
    const std::string jpg = m_home.file("flat.jpg").string();
    ASSERT_EQ(runTool({"flatten", shot(), jpg, "--colour", "255"}).status, 0);
    const Image flat = readJpeg(jpg);
    // The limits 240 and 15 leave room for JPEG compression, which rarely keeps exact channel
    // values.
    EXPECT_GT(flat.pixel(5, 5)[0], 240); // green became red
    EXPECT_LT(flat.pixel(5, 5)[1], 15);
    EXPECT_EQ(runTool({"chromakey", m_home.file("none.jpg").string(), png}).status, 1);
}

TEST_F(ToolTest, Gadgets)
{
    Image hat = Image::rgba(10, 10);
    hat.fill(0, 0, 255, 255);
    fs::create_directories(m_home.file("patterns/icons/hats"));
    writePng(hat, m_home.file("patterns/icons/hats/hat.png").string());
    const auto result = runTool({"gadgets", shot(), "0_hat.png_0_0_20_20_0"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The tool prints the placement it parsed; the test only requires that line somewhere in the
    // output.
    EXPECT_NE(result.out.find("x,y,r,w,h,wr,hr = 0,0,0,20,20,20,20"), std::string::npos);
    // The hat is pure blue and the tool writes back into the shot, so (10,10), inside the printed
    // 20x20 placement at 0,0, must be mostly blue.
    EXPECT_GT(readJpeg(shot()).pixel(10, 10)[2], 230);
}

} // namespace
} // namespace velano::imaging
