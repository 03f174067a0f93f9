// GIF on giflib: the first picture of the file, drawn on the file's canvas as a browser
// shows it before any animation runs. Operators bring logos and stickers as GIF.
#include "codecs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace velano::imaging {
namespace {

struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

int readFromFile(GifFileType *gif, GifByteType *buffer, int length)
{
    return static_cast<int>(
        std::fread(buffer, 1, static_cast<size_t>(length), static_cast<std::FILE *>(gif->UserData)));
}

// The rows of an interlaced picture come in four passes: every 8th row from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            order.push_back(y);
    return order;
}

} // namespace

bool isGifFile(const std::string &path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    char head[6] = {0};
    return file && std::fread(head, 1, 6, file.get()) == 6 &&
           (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

Image readGif(const std::string &path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImageError("cannot open " + path + ": " + std::strerror(errno));
    const auto fail = [&](const std::string &why) { return ImageError("cannot read GIF " + path + ": " + why); };
    const auto libraryFail = [&](int code) {
        const char *text = GifErrorString(code);
        return fail(text ? text : "error " + std::to_string(code));
    };

    int error = 0;
    GifHandle gif(DGifOpen(file.get(), readFromFile, &error));
    if (!gif)
        throw libraryFail(error);
    checkPixelBudget(gif->SWidth, gif->SHeight, path);

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            throw libraryFail(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            throw fail("no picture in the file");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                throw libraryFail(gif->Error);
            // The graphics control block before the first picture names its transparent
            // colour; the other extensions (comments, the animation loop) are passed over.
            GraphicsControlBlock control;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
                DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    throw libraryFail(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            throw libraryFail(gif->Error);
        break;
    }

    const GifImageDesc &desc = gif->Image;
    checkPixelBudget(desc.Width, desc.Height, path);
    const ColorMapObject *colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours || colours->ColorCount <= 0 || !colours->Colors)
        throw fail("no colour table");

    // Whatever the first picture leaves uncovered stays transparent; a picture that covers
    // the canvas without a transparent colour is plain RGB.
    const bool covers = desc.Left == 0 && desc.Top == 0 && desc.Width >= gif->SWidth && desc.Height >= gif->SHeight;
    const bool alpha = transparent != NO_TRANSPARENT_COLOR || !covers;
    Image image(gif->SWidth, gif->SHeight, alpha ? 4 : 3);
    const int channels = image.channels();
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    for (const int y : rowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
            throw libraryFail(gif->Error);
        const int row = desc.Top + y;
        if (row >= image.height())
            continue;
        const int width = std::min(desc.Width, image.width() - desc.Left);
        uint8_t *out = image.pixel(std::min(desc.Left, image.width()), row);
        for (int x = 0; x < width; ++x, out += channels) {
            const int index = line[static_cast<size_t>(x)];
            if (index == transparent || index >= colours->ColorCount)
                continue; // left as zero: transparent black
            const GifColorType &c = colours->Colors[index];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            if (alpha)
                out[3] = 255;
        }
    }
    return image;
}

} // namespace velano::imaging
