// The picture readers (JPEG, PNG, bitmap or GIF, chosen by VELANO_FUZZ_FORMAT at build time)
// on any file: an ImageError or a picture within the pixel budget, nothing else.
#include "codecs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace velano::imaging;
    const std::string path = velano::fuzz::writeInput("tmp/picture", data, size);
    try {
#if VELANO_FUZZ_FORMAT == 1
        const Image image = readJpeg(path);
        (void)readJpeg(path, 16, 16);
        (void)readJpegInfo(path);
#elif VELANO_FUZZ_FORMAT == 2
        const Image image = readPngPicture(path).image;
#elif VELANO_FUZZ_FORMAT == 3
        const Image image = readBmp(path);
#else
        const Image image = readGif(path);
#endif
        if (static_cast<long long>(image.width()) * image.height() > kPixelBudget)
            std::abort();
    } catch (const ImageError &) {
    }
    return 0;
}
