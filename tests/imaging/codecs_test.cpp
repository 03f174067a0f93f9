/*
 * Tests of the picture readers and writers: JPEG, PNG and BMP round trips, reading a GIF's first
 * frame, scaled JPEG decoding, and the failure paths. The CodecTest fixture gives each test its
 * own temporary folder plus whole-file read and write helpers, and the parameterised suites derive
 * from it. Damaged files must raise ImageError naming the file. Files that declare enormous sizes
 * are read in a forked child with a capped address space, so a reader that allocates before
 * checking fails with bad_alloc instead of passing.
 */
#include "codecs.h"
#include "resample.h"

#include "test_gif.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velano::imaging {
namespace {
namespace fs = std::filesystem;

class CodecTest : public ::testing::Test {
protected:
    CodecTest()
    {
        // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder,
        // so tests never share files.
        std::string pattern = (fs::temp_directory_path() / "velano-codec-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
    }
    // Every file the test made is removed together with its folder.
    ~CodecTest() override { fs::remove_all(m_dir); }
    std::string path(const std::string &name) const { return (m_dir / name).string(); }
    static std::string readAll(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        // A missing file reads as an empty string rather than an error.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeAll(const std::string &file, const std::string &bytes)
    {
        // The temporary stream truncates the file, and is flushed and closed at the end of the
        // statement.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path m_dir;
};

TEST_F(CodecTest, JpegRoundTripKeepsTheColoursInOrder)
{
    const Image original = test::gradient(64, 48);
    writeJpeg(original, path("a.jpg"));
    const Image back = readJpeg(path("a.jpg"));
    ASSERT_EQ(back.width(), 64);
    ASSERT_EQ(back.height(), 48);
    // JPEG is lossy, so the round trip is judged by mean difference with a small allowance rather
    // than exactly.
    EXPECT_LT(test::meanDifference(original, back), 4.0);
    const JpegInfo info = readJpegInfo(path("a.jpg"));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    // Red grows to the right, green downwards: a swapped channel order would show here.
    EXPECT_GT(back.pixel(63, 0)[0], 200);
    EXPECT_LT(back.pixel(63, 0)[1], 30);
    EXPECT_GT(back.pixel(0, 47)[1], 200);
}

TEST_F(CodecTest, JpegDecodesAtTheSmallestScaleThatCovers)
{
    writeJpeg(test::gradient(800, 400), path("big.jpg"));
    // jpegScaleFor gives the eighths to decode at: the smallest scale whose size covers the
    // target. 6000 x 4000 at 1/8 is 750 x 500, exactly enough for 750 x 500, but 751 wide needs
    // 2/8, which gives 1500.
    EXPECT_EQ(jpegScaleFor(6000, 4000, 750, 500), 1);
    EXPECT_EQ(jpegScaleFor(6000, 4000, 751, 500), 2);
    EXPECT_EQ(jpegScaleFor(6000, 4000, 1350, 900), 2);
    // For 5000 wide, 6/8 gives only 4500 and 7/8 gives 5250. A target beyond full size and a zero
    // target both give the full 8/8.
    EXPECT_EQ(jpegScaleFor(6000, 4000, 5000, 10), 7);
    EXPECT_EQ(jpegScaleFor(6000, 4000, 9000, 10), 8);
    EXPECT_EQ(jpegScaleFor(6000, 4000, 0, 0), 8);
    // 800 x 400 at 1/8 is 100 x 50, too small for 150 x 90, so 2/8 is used and the result is 200 x
    // 100, larger than asked.
    const Image quarter = readJpeg(path("big.jpg"), 150, 90);
    EXPECT_EQ(quarter.width(), 200);
    EXPECT_EQ(quarter.height(), 100);
    const Image full = readJpeg(path("big.jpg"));
    EXPECT_EQ(full.width(), 800);
}

// scaleNum is the decode scale in eighths; window is the scaling passed to both the reference path
// and the streamed path.
struct ScaledDecodeCase {
    const char *name;
    int scaleNum;
    ScaleWindow window;
};

// Lets gtest print a case by its name.
void PrintTo(const ScaledDecodeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScaledDecodeTest : public CodecTest, public ::testing::WithParamInterface<ScaledDecodeCase> {};

// Decoding row by row into the slot gives the pixels of decoding the whole picture and
// scaling it: the same taps, and the cropped columns decoded as they are in the whole.
TEST_P(ScaledDecodeTest, GivesThePixelsOfDecodingThenScaling)
{
    const ScaledDecodeCase c = GetParam();
    Image original = test::gradient(808, 404);
    // Every third column gets a pattern that differs from its neighbours, so a decode that took a
    // column from one place over would not match.
    for (int y = 0; y < original.height(); ++y) // fine detail, so that a shifted column shows
        for (int x = 0; x < original.width(); x += 3)
            original.pixel(x, y)[y % 3] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
    writeJpeg(original, path("shot.jpg"));
    // The whole-picture decode size is side * scaleNum / 8 rounded up: 808 at 3/8 is 303, and 404
    // at 3/8 rounds 151.5 up to 152.
    const auto atScale = [&](int side) { return (side * c.scaleNum + 7) / 8; };
    const Image whole = readJpeg(path("shot.jpg"), atScale(808), atScale(404));
    // The reference decodes the whole picture at that scale, then resizes it with the same window.
    const Image expected = resizeLanczos(whole, c.window);
    const Image streamed = readJpegScaledTo(path("shot.jpg"), c.scaleNum, c.window);
    ASSERT_EQ(streamed.width(), c.window.outWidth);
    ASSERT_EQ(streamed.height(), c.window.outHeight);
    // Zero difference is required: the streamed decode must use the same filter taps and see the
    // same decoded columns.
    EXPECT_EQ(test::maxDifference(expected, streamed), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScaledDecodeTest,
    ::testing::Values(ScaledDecodeCase{"QuarterWhole", 2, ScaleWindow{150, 75, 0, 0, 150, 75}},
                      ScaledDecodeCase{"QuarterCentreCrop", 2, ScaleWindow{180, 90, 40, 7, 100, 76}},
                      ScaledDecodeCase{"ThreeEighthsShrunk", 3, ScaleWindow{121, 61, 0, 0, 121, 61}},
                      ScaledDecodeCase{"FullSizeRightEdge", 8, ScaleWindow{808, 404, 640, 300, 168, 104}},
                      ScaledDecodeCase{"FullSizeNarrowMiddle", 8, ScaleWindow{700, 350, 333, 20, 9, 300}},
                      ScaledDecodeCase{"EighthEnlarged", 1, ScaleWindow{300, 150, 90, 40, 120, 70}}),
    [](const auto &info) { return std::string(info.param.name); });

// A file cut short fails even when the slot uses only its first rows.
TEST_F(CodecTest, ScaledDecodeOfATruncatedFileFails)
{
    writeJpeg(test::gradient(400, 300), path("cut.jpg"));
    std::string bytes = readAll(path("cut.jpg"));
    // Only the first two thirds of the file are kept.
    bytes.resize(bytes.size() * 2 / 3);
    writeAll(path("cut.jpg"), bytes);
    EXPECT_THROW(readJpegScaledTo(path("cut.jpg"), 2, ScaleWindow{100, 75, 0, 0, 100, 10}), ImageError);
}

TEST_F(CodecTest, PngRoundTripIsExact)
{
    // Both an RGB and an RGBA picture are written, and the stored colour type must follow the
    // channel count.
    for (int channels : {3, 4}) {
        const Image original = test::gradient(33, 17, channels);
        writePng(original, path("a.png"), 9);
        const PngPicture back = readPngPicture(path("a.png"));
        EXPECT_EQ(back.image, original);
        EXPECT_EQ(back.storedType, channels == 4 ? PngColourType::RgbAlpha : PngColourType::Rgb);
    }
}

TEST_F(CodecTest, BmpRoundTripIsExactWithPaddedRows)
{
    const Image original = test::gradient(13, 7);
    writeBmp(original, path("a.bmp"));
    // A 13-pixel row is 39 bytes, padded to 40, the next multiple of 4. Seven such rows after the
    // 54 header bytes give 334 bytes.
    EXPECT_EQ(readAll(path("a.bmp")).size(), 54u + 7 * 40);
    EXPECT_EQ(readBmp(path("a.bmp")), original);
    // loadPicture must find the same BMP without being told its type.
    EXPECT_EQ(loadPicture(path("a.bmp")), original);
}

TEST_F(CodecTest, LoadPictureGoesByContentNotByName)
{
    const Image original = test::gradient(20, 10);
    // A PNG under a .jpg name is read as PNG, and text under the same extension is refused, so the
    // name plays no part.
    writePng(original, path("really-a-png.jpg"));
    EXPECT_EQ(loadPicture(path("really-a-png.jpg")), original);
    writeAll(path("text.jpg"), "hello");
    EXPECT_THROW(loadPicture(path("text.jpg")), ImageError);
}

// What a browser shows of a GIF before any animation: the first picture, its transparent
// colour kept, the rows of an interlaced file in their places, an uncovered canvas clear.
TEST_F(CodecTest, GifGivesItsFirstPictureOnTheCanvas)
{
    const std::array<uint8_t, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
    // Pictures without alpha report 255 for it, so opaque and transparent results both compare as
    // four values.
    const auto at = [](const Image &image, int x, int y) {
        const uint8_t *p = image.pixel(x, y);
        return std::array<uint8_t, 4>{p[0], p[1], p[2], image.hasAlpha() ? p[3] : uint8_t{255}};
    };
    writeAll(path("plain.gif"), test::twoColourGif(20, 11, false));
    const Image plain = loadPicture(path("plain.gif"));
    ASSERT_EQ(plain.width(), 20);
    ASSERT_EQ(plain.height(), 11);
    // A picture with no transparent colour comes back without an alpha channel.
    EXPECT_FALSE(plain.hasAlpha());
    EXPECT_EQ(at(plain, 0, 0), red);
    EXPECT_EQ(at(plain, 19, 10), blue);

    writeAll(path("clear.gif"), test::twoColourGif(20, 11, true, true));
    const Image clearCorner = readGif(path("clear.gif"));
    ASSERT_TRUE(clearCorner.hasAlpha());
    // The transparent colour comes back fully clear, all four values zero.
    EXPECT_EQ(at(clearCorner, 0, 0), clear);
    for (int y = 0; y < 11; ++y) // every interlaced row in its place
        EXPECT_EQ(at(clearCorner, 15, y), blue) << y;
    EXPECT_EQ(at(clearCorner, 1, 10), red);

    // A 4 x 3 picture placed at (2, 1); the test expects a 6 x 4 canvas, the offset plus the size,
    // with the uncovered area left clear.
    test::GifSpec moved;
    moved.width = 4;
    moved.height = 3;
    moved.left = 2;
    moved.top = 1;
    moved.palette = {{255, 0, 0}, {0, 0, 255}};
    // Every pixel uses palette entry 1, blue.
    moved.indices.assign(12, 1);
    moved.frames = 3; // the later frames (colour 0) are not drawn
    writeAll(path("moved.gif"), test::encodeGif(moved));
    EXPECT_TRUE(isGifFile(path("moved.gif")));
    const Image canvas = readGif(path("moved.gif"));
    ASSERT_EQ(canvas.width(), 6);
    ASSERT_EQ(canvas.height(), 4);
    EXPECT_EQ(at(canvas, 0, 0), clear);
    EXPECT_EQ(at(canvas, 2, 1), blue);
    EXPECT_EQ(at(canvas, 5, 3), blue);
    // plain.png is never written in this test, so this checks that a missing file is not taken for
    // a GIF.
    EXPECT_FALSE(isGifFile(path("plain.png")));
}

// Each kind of damage is applied to a freshly written picture of each format.
enum class Damage { Truncated, Garbled, Empty, Missing };

struct DamageCase {
    const char *name;
    const char *extension;
    Damage damage;
};

void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedFileTest : public CodecTest, public ::testing::WithParamInterface<DamageCase> {};

// A damaged picture is an ordinary error with the file named, never a crash or a grey photo.
TEST_P(DamagedFileTest, RaisesAClearError)
{
    const DamageCase c = GetParam();
    const std::string file = path(std::string("shot.") + c.extension);
    const Image original = test::gradient(120, 80);
    const std::string ext = c.extension;
    if (ext == "jpg")
        writeJpeg(original, file);
    else if (ext == "png")
        writePng(original, file);
    else if (ext == "gif")
        writeAll(file, test::twoColourGif(120, 80, true));
    else
        writeBmp(original, file);
    std::string bytes = readAll(file);
    switch (c.damage) {
    case Damage::Truncated:
        // Keeping two thirds cuts the file short partway through.
        bytes.resize(bytes.size() * 2 / 3);
        writeAll(file, bytes);
        break;
    case Damage::Garbled:
        // Every seventh byte from offset 60 on is flipped, leaving the first 60 bytes as written.
        for (size_t i = 60; i < bytes.size(); i += 7)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        writeAll(file, bytes);
        break;
    case Damage::Empty:
        writeAll(file, "");
        break;
    case Damage::Missing:
        // Missing: the reader is given a path with no file behind it.
        fs::remove(file);
        break;
    }
    try {
        if (ext == "jpg")
            readJpeg(file, 30, 20);
        else if (ext == "png")
            readPng(file);
        else if (ext == "gif")
            readGif(file);
        else
            readBmp(file);
        // A reader that returns counts as a failure, except for a garbled BMP. Any exception other
        // than ImageError escapes the catch and fails the test too.
        if (!(ext == "bmp" && c.damage == Damage::Garbled)) // garbled pixels are still a bitmap
            ADD_FAILURE() << "no error";
    } catch (const ImageError &error) {
        // The message must contain the full path, so the failing file is named.
        EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamageCase{"JpegTruncated", "jpg", Damage::Truncated}, DamageCase{"JpegGarbled", "jpg", Damage::Garbled},
        DamageCase{"JpegEmpty", "jpg", Damage::Empty}, DamageCase{"JpegMissing", "jpg", Damage::Missing},
        DamageCase{"PngTruncated", "png", Damage::Truncated}, DamageCase{"PngGarbled", "png", Damage::Garbled},
        DamageCase{"PngEmpty", "png", Damage::Empty}, DamageCase{"PngMissing", "png", Damage::Missing},
        DamageCase{"BmpTruncated", "bmp", Damage::Truncated}, DamageCase{"BmpGarbled", "bmp", Damage::Garbled},
        DamageCase{"BmpEmpty", "bmp", Damage::Empty}, DamageCase{"BmpMissing", "bmp", Damage::Missing},
        DamageCase{"GifTruncated", "gif", Damage::Truncated}, DamageCase{"GifGarbled", "gif", Damage::Garbled},
        DamageCase{"GifEmpty", "gif", Damage::Empty}, DamageCase{"GifMissing", "gif", Damage::Missing}),
    [](const auto &info) { return std::string(info.param.name); });

// Small files that declare huge pictures or chunks.
std::string hugePngHeader()
{
    const std::string header("\x00\x00\x75\x30\x00\x00\x75\x30\x08\x02\x00\x00\x00", 13); // 30000 x 30000 RGB
    const std::string firstBytes("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);              // zlib: one zero byte
    // A reader that trusted the header would set aside 30000 * 30000 * 3 bytes, 2.7 GB, well over
    // the child's 1 GB cap.
    return std::string("\x89PNG\r\n\x1a\n", 8) + test::pngChunk("IHDR", header) + test::pngChunk("IDAT", firstBytes) +
           test::pngChunk("IEND", "");
}

std::string hugeTextChunkPng()
{
    // After the header, the text chunk's declared length, type and keyword are followed by only 40
    // more bytes. A reader that allocates the declared length before reading fails.
    const std::string header("\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00", 13);
    // A text chunk whose length field says 1.6 GB, followed by a few bytes only.
    return std::string("\x89PNG\r\n\x1a\n", 8) + test::pngChunk("IHDR", header) +
           std::string("\x60\x00\x00\x00tEXtComment\0x", 17) + std::string(40, 'x');
}

std::string hugeJpegHeader()
{
    std::string bytes = encodeJpeg(test::gradient(16, 16));
    // encodeJpeg's output is searched for the baseline start-of-frame marker, whose segment holds
    // the picture size.
    const size_t sof = bytes.find("\xFF\xC0");
    // Height and width (big-endian) follow the marker, its length and the precision.
    bytes.replace(sof + 5, 4, std::string("\xEA\x60\xEA\x60", 4)); // 60000 x 60000
    // 60000 * 60000 is 3.6 billion pixels.
    return bytes;
}

std::string hugeGifScreen()
{
    // A 65535 x 65535 canvas with one 1 x 1 picture.
    test::GifSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.palette = {{0, 0, 0}, {255, 255, 255}};
    spec.indices = {1};
    std::string bytes = test::encodeGif(spec);
    // Bytes 6 to 9 follow the six-byte GIF signature and hold the logical screen width and height.
    bytes.replace(6, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    return bytes;
}

struct HugeCase {
    const char *name;
    const char *extension;
    // A function, so each case builds its bytes only when its own test runs.
    std::string (*bytes)();
};

void PrintTo(const HugeCase &c, std::ostream *os)
{
    *os << c.name;
}

class HugeDeclarationTest : public CodecTest, public ::testing::WithParamInterface<HugeCase> {};

// Refused from the header: in a child process whose address space is capped at 1 GB, a
// reader that allocates the declared size first fails with bad_alloc instead.
TEST_P(HugeDeclarationTest, IsRefusedBeforeAnyAllocation)
{
    const std::string file = path(std::string("huge.") + GetParam().extension);
    writeAll(file, GetParam().bytes());
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer only the outcome is checked, with no memory cap.
    EXPECT_THROW(loadPicture(file), ImageError); // the sanitiser's shadow memory rules out the cap
#else
    // The child caps its own address space at 1 GiB, so an allocation of the declared size fails
    // there and not in the test runner.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit cap{1ull << 30, 1ull << 30};
        setrlimit(RLIMIT_AS, &cap);
        try {
            loadPicture(file);
            // _exit skips destructors; the child's copy of the fixture would otherwise delete the
            // temporary folder the parent still uses. Exit 0 means ImageError, 1 means the picture
            // loaded, and 2 means any other exception, such as bad_alloc.
            _exit(1);
        } catch (const ImageError &) {
            _exit(0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = -1;
    waitpid(child, &status, 0);
    // Only a normal exit with code 0 passes; a crash or a signal fails as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

INSTANTIATE_TEST_SUITE_P(Files, HugeDeclarationTest,
                         ::testing::Values(HugeCase{"Png30000", "png", hugePngHeader},
                                           HugeCase{"PngTextChunk", "png", hugeTextChunkPng},
                                           HugeCase{"Jpeg60000", "jpg", hugeJpegHeader},
                                           HugeCase{"Gif65535", "gif", hugeGifScreen}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PixelBudget, RefusesEmptyAndOversizedPictures)
{
    // 10000 x 10000, 100 million pixels, is accepted. One more column is refused, as are a zero
    // side and 65535 x 65535.
    EXPECT_NO_THROW(checkPixelBudget(10000, 10000, "a"));
    EXPECT_THROW(checkPixelBudget(10001, 10000, "a"), ImageError);
    EXPECT_THROW(checkPixelBudget(0, 10, "a"), ImageError);
    EXPECT_THROW(checkPixelBudget(65535, 65535, "a"), ImageError);
}

} // namespace
} // namespace velano::imaging
