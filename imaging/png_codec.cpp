// PNG on libpng. Its errors long-jump to png_jmpbuf; each function keeps the jump inside
// itself and turns it into an ImageError.
#include "codecs.h"

#include "file_replace.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace velano::imaging {
namespace {

// Lives in the calling function's frame and is passed to libpng as the error pointer. pngError
// fills it before jumping, and the setjmp branch reads it.
struct PngErrorText {
    char message[256] = {0};
};

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    // snprintf keeps at most 255 characters plus the terminator.
    if (auto *text = static_cast<PngErrorText *>(png_get_error_ptr(png)))
        std::snprintf(text->message, sizeof text->message, "%s", message);
    // Returns control to the setjmp in the function that created this png. libpng requires that an
    // error handler never returns.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors end a read or write.
void pngWarning(png_structp, png_const_charp) {}

struct ReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs on every exit, including the throw after a long jump. info is passed as null when it
    // was never created.
    ~ReadHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteHandles() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// The io pointer is the std::string given to png_set_write_fn, so each block libpng emits is
// appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), length);
}

// Output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

} // namespace

PngPicture readPngPicture(const std::string &path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImageError("cannot open " + path + ": " + std::strerror(errno));
    unsigned char signature[8] = {0};
    // The signature is checked before any libpng structure exists. A short file or a mismatch
    // gives "not a PNG file".
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        throw ImageError("cannot read PNG " + path + ": not a PNG file");

    PngErrorText errors;
    ReadHandles h;
    PngPicture picture;
    // Everything that owns memory exists before the jump point: a long jump must not
    // skip a destructor.
    std::vector<png_bytep> rows;
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    if (!h.png)
        throw ImageError("cannot read PNG " + path + ": out of memory");
    h.info = png_create_info_struct(h.png);
    if (!h.info)
        throw ImageError("cannot read PNG " + path + ": out of memory");
    // setjmp returns nonzero only after pngError's long jump. Any libpng failure from here on
    // becomes this ImageError.
    if (setjmp(png_jmpbuf(h.png)))
        throw ImageError("cannot read PNG " + path + ": " + errors.message);
    png_init_io(h.png, file.get());
    // Tells libpng that the eight signature bytes were already consumed.
    png_set_sig_bytes(h.png, 8);
    // png_read_info fails when width or height exceeds 30000.
    png_set_user_limits(h.png, 30000, 30000);
    // The ancillary chunks the reader has no use for (text, profiles, times) are skipped
    // unread rather than loaded: libpng would otherwise allocate and clear whatever size
    // a chunk declares, gigabytes for a file of a hundred bytes. Others stay capped.
    static const png_byte ignored[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    // Each name takes 4 bytes plus a NUL: 17 names make 85 bytes, and 85 / 5 gives 17.
    png_set_keep_unknown_chunks(h.png, PNG_HANDLE_CHUNK_NEVER, ignored, (sizeof ignored) / 5);
    // Caps a single chunk allocation at 8 MiB and the number of cached ancillary chunks at 1000.
    png_set_chunk_malloc_max(h.png, 8 * 1024 * 1024);
    png_set_chunk_cache_max(h.png, 1000);
    png_read_info(h.png, h.info);
    // Runs before any pixel buffer is allocated.
    checkPixelBudget(png_get_image_width(h.png, h.info), png_get_image_height(h.png, h.info), path);

    const int colourType = png_get_color_type(h.png, h.info);
    const int bitDepth = png_get_bit_depth(h.png, h.info);
    // Records the file's own type and depth, before the transforms below change them.
    picture.storedType = static_cast<PngColourType>(colourType);
    picture.storedBitDepth = bitDepth;
    // Each layout ends as 8-bit RGB or RGBA. For example, 1-bit grey is unpacked, expanded to 8
    // bits and made RGB, and a palette with tRNS becomes RGBA.
    if (bitDepth == 16)
        png_set_strip_16(h.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(h.png);
    if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA))
        png_set_gray_to_rgb(h.png);
    if (bitDepth < 8)
        png_set_packing(h.png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(h.png);
    if (png_get_valid(h.png, h.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(h.png);
    // Makes png_read_image deinterlace all passes itself.
    png_set_interlace_handling(h.png);
    // Must follow the transforms, so that channels and row size describe the output rather than
    // the file.
    png_read_update_info(h.png, h.info);

    const int channels = png_get_channels(h.png, h.info);
    // Rejects any layout other than three or four channels.
    if (channels != 3 && channels != 4)
        throw ImageError("cannot read PNG " + path + ": unsupported pixel layout");
    picture.image = Image(png_get_image_width(h.png, h.info), png_get_image_height(h.png, h.info), channels);
    rows.resize(picture.image.height());
    for (int y = 0; y < picture.image.height(); ++y)
        rows[y] = picture.image.row(y);
    png_read_image(h.png, rows.data());
    // Reads the chunks after the image data. Errors there also reach the setjmp branch.
    png_read_end(h.png, nullptr);
    return picture;
}

Image readPng(const std::string &path)
{
    // Moves the image out of the temporary result.
    return std::move(readPngPicture(path).image);
}

std::string encodePng(const Image &image, int compressionLevel)
{
    // An empty image is rejected before any libpng structure exists.
    if (image.empty())
        throw ImageError("cannot write an empty picture as PNG");
    std::string bytes;
    PngErrorText errors;
    WriteHandles h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    if (!h.png)
        throw ImageError("cannot encode PNG: out of memory");
    h.info = png_create_info_struct(h.png);
    if (!h.info)
        throw ImageError("cannot encode PNG: out of memory");
    if (setjmp(png_jmpbuf(h.png)))
        throw ImageError(std::string("cannot encode PNG: ") + errors.message);
    png_set_write_fn(h.png, &bytes, appendBytes, flushNothing);
    png_set_compression_level(h.png, compressionLevel);
    // Always 8 bits per channel, RGBA when the image has alpha and RGB otherwise, never
    // interlaced.
    png_set_IHDR(h.png, h.info, image.width(), image.height(), 8,
                 image.hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(h.png, h.info);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(h.png, image.row(y));
    png_write_end(h.png, nullptr);
    return bytes;
}

void writePng(const Image &image, const std::string &path, int compressionLevel)
{
    // The PNG is encoded fully in memory first. An encoding failure throws before replaceFile is
    // called, so an existing file is left as it was.
    replaceFile(path, encodePng(image, compressionLevel));
}

} // namespace velano::imaging
