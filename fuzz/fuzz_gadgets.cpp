// The drawing page's gadget list burnt into a small shot: errors are ImageError and the
// shot stays whole; no size or position may take unbounded memory or time.
#include "codecs.h"
#include "fuzz_support.h"
#include "gadgets.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velano::imaging;
    namespace fs = std::filesystem;
    static const std::vector<std::string> categories = [] {
        const fs::path hats = velano::fuzz::home() / "patterns/icons/hats";
        fs::create_directories(hats);
        Image hat = Image::rgba(12, 8);
        hat.fill(200, 10, 10, 180);
        writePng(hat, (hats / "hat.png").string());
        writePng(Image::rgb(5, 5), (hats / "box.png").string());
        return std::vector<std::string>{hats.string()};
    }();
    static const std::string shot = [] {
        const std::string path = (velano::fuzz::home() / "tmp/shot.bmp").string();
        return path;
    }();
    Image white = Image::rgb(96, 64);
    white.fill(255, 255, 255);
    writeBmp(white, shot);
    try {
        ApplyGadgets(shot, categories, std::string(reinterpret_cast<const char *>(data), size));
    } catch (const ImageError &) {
    }
    if (readBmp(shot).width() != 96)
        std::abort();
    return 0;
}
