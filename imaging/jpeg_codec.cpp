// JPEG on libjpeg-turbo. The library reports errors by long jump; each function keeps
// the jump inside itself and turns it into an ImageError.
#include "codecs.h"

#include "file_replace.h"
#include "resample.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace velano::imaging {
namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// A truncated or damaged stream is only a warning to libjpeg, which then paints the rest
// grey; a photo like that must not be printed, so it fails like any other error. Stray
// bytes between markers (some cameras write them) stay harmless.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA)
        jpegErrorExit(cinfo);
}

void installErrors(JpegErrorManager &manager, j_common_ptr cinfo)
{
    cinfo->err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jpegErrorExit;
    manager.pub.emit_message = jpegEmitMessage;
    manager.message[0] = '\0';
}

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openForReading(const std::string &path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw ImageError("cannot open " + path + ": " + std::strerror(errno));
    return file;
}

// The decoder's source: the file read through one large buffer. Its fast Huffman path
// needs a few kilobytes of coded data at hand for each block row, which the library's
// stream source (4 KB at a time) rarely has; reading the whole file into fresh memory
// instead costs as much again in page faults as it saves.
constexpr size_t kSourceBufferBytes = 256 * 1024;

struct FileSource {
    jpeg_source_mgr pub{};
    std::FILE *file = nullptr;
    std::unique_ptr<JOCTET[]> buffer{new JOCTET[kSourceBufferBytes]};
    bool started = false;
};

void sourceInit(j_decompress_ptr cinfo)
{
    reinterpret_cast<FileSource *>(cinfo->src)->started = false;
}

boolean sourceFill(j_decompress_ptr cinfo)
{
    auto *source = reinterpret_cast<FileSource *>(cinfo->src);
    size_t count = std::fread(source->buffer.get(), 1, kSourceBufferBytes, source->file);
    if (count == 0) {
        if (!source->started)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF); // an error here: the stream is truncated
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->pub.next_input_byte = source->buffer.get();
    source->pub.bytes_in_buffer = count;
    source->started = true;
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr *source = cinfo->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        sourceFill(cinfo);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<size_t>(count);
    }
}

void sourceTerm(j_decompress_ptr) {}

void useFileSource(j_decompress_ptr cinfo, FileSource &source, std::FILE *file)
{
    source.file = file;
    source.pub.init_source = sourceInit;
    source.pub.fill_input_buffer = sourceFill;
    source.pub.skip_input_data = sourceSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = sourceTerm;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    cinfo->src = &source.pub;
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    Decompressor() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

struct Compressor {
    jpeg_compress_struct cinfo{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    Compressor() { std::memset(&cinfo, 0, sizeof cinfo); }
    ~Compressor()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

int ceilDiv8(long long value, int m)
{
    return static_cast<int>((value * m + 7) / 8);
}

} // namespace

int jpegScaleFor(int width, int height, int minWidth, int minHeight)
{
    if (minWidth <= 0 && minHeight <= 0)
        return 8;
    for (int m = 1; m < 8; ++m)
        if (ceilDiv8(width, m) >= minWidth && ceilDiv8(height, m) >= minHeight)
            return m;
    return 8;
}

bool isJpegFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[2] = {0, 0};
    in.read(reinterpret_cast<char *>(head), 2);
    return head[0] == 0xff && head[1] == 0xd8;
}

JpegInfo readJpegInfo(const std::string &path)
{
    FilePtr file = openForReading(path);
    Decompressor d;
    JpegErrorManager errors;
    installErrors(errors, reinterpret_cast<j_common_ptr>(&d.cinfo));
    if (setjmp(errors.jump))
        throw ImageError("cannot read JPEG " + path + ": " + errors.message);
    jpeg_create_decompress(&d.cinfo);
    jpeg_stdio_src(&d.cinfo, file.get());
    jpeg_read_header(&d.cinfo, TRUE);
    return JpegInfo{static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height)};
}

Image readJpeg(const std::string &path, int minWidth, int minHeight)
{
    FilePtr file = openForReading(path);
    FileSource source;
    Decompressor d;
    JpegErrorManager errors;
    Image image;
    installErrors(errors, reinterpret_cast<j_common_ptr>(&d.cinfo));
    if (setjmp(errors.jump))
        throw ImageError("cannot read JPEG " + path + ": " + errors.message);
    jpeg_create_decompress(&d.cinfo);
    useFileSource(&d.cinfo, source, file.get());
    jpeg_read_header(&d.cinfo, TRUE);
    checkPixelBudget(d.cinfo.image_width, d.cinfo.image_height, path);
    // The decoder's own buffers (a progressive file keeps every coefficient) are bounded
    // too: past this libjpeg fails instead of allocating.
    d.cinfo.mem->max_memory_to_use = kPixelBudget * 8;
    d.cinfo.out_color_space = JCS_RGB;
    d.cinfo.scale_num = jpegScaleFor(d.cinfo.image_width, d.cinfo.image_height, minWidth, minHeight);
    d.cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.cinfo);
    image = Image::uninitialized(d.cinfo.output_width, d.cinfo.output_height, 3);
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW rows[4];
        const int first = d.cinfo.output_scanline;
        int count = 0;
        for (; count < 4 && first + count < image.height(); ++count)
            rows[count] = image.row(first + count);
        jpeg_read_scanlines(&d.cinfo, rows, count);
    }
    jpeg_finish_decompress(&d.cinfo);
    return image;
}

namespace {

// The decoder's rows handed to the resampler. A decoder error jumps back into the
// function that made the call into libjpeg, never across the resampler's frames, and
// leaves it as an ImageError.
class DecoderFeed : public RowFeed {
public:
    DecoderFeed(jpeg_decompress_struct &cinfo, JpegErrorManager &errors, const std::string &path)
        : m_cinfo(cinfo), m_errors(errors), m_path(path)
    {
    }

    Columns restrictColumns(int from, int to) override
    {
        // A margin of whole blocks each side, so that no pixel the window reads lies at
        // the edge of the cropped decode (where the chroma upsampling sees no neighbour).
        constexpr int kMargin = 16;
        const auto width = static_cast<int>(m_cinfo.output_width);
        from = std::max(0, from - kMargin);
        to = std::min(width, to + kMargin);
        if (from == 0 && to == width)
            return {0, width};
        auto offset = static_cast<JDIMENSION>(from);
        auto count = static_cast<JDIMENSION>(to - from);
        if (setjmp(m_errors.jump))
            fail();
        jpeg_crop_scanline(&m_cinfo, &offset, &count);
        return {static_cast<int>(offset), static_cast<int>(m_cinfo.output_width)};
    }

    int read(uint8_t *const *rows, int count) override
    {
        if (setjmp(m_errors.jump))
            fail();
        return static_cast<int>(jpeg_read_scanlines(&m_cinfo, const_cast<JSAMPARRAY>(rows), count));
    }

    // The rows below the window, read all the same: a damaged end of the file is found.
    void finish()
    {
        std::vector<JSAMPLE> scratch(static_cast<size_t>(m_cinfo.output_width) * 3);
        JSAMPROW row = scratch.data();
        if (setjmp(m_errors.jump))
            fail();
        while (m_cinfo.output_scanline < m_cinfo.output_height)
            jpeg_read_scanlines(&m_cinfo, &row, 1);
        jpeg_finish_decompress(&m_cinfo);
    }

private:
    [[noreturn]] void fail() { throw ImageError("cannot read JPEG " + m_path + ": " + m_errors.message); }

    jpeg_decompress_struct &m_cinfo;
    JpegErrorManager &m_errors;
    const std::string &m_path;
};

} // namespace

Image readJpegScaledTo(const std::string &path, int scaleNum, const ScaleWindow &window)
{
    FilePtr file = openForReading(path);
    FileSource source;
    Decompressor d;
    JpegErrorManager errors;
    installErrors(errors, reinterpret_cast<j_common_ptr>(&d.cinfo));
    if (setjmp(errors.jump))
        throw ImageError("cannot read JPEG " + path + ": " + errors.message);
    jpeg_create_decompress(&d.cinfo);
    useFileSource(&d.cinfo, source, file.get());
    jpeg_read_header(&d.cinfo, TRUE);
    checkPixelBudget(d.cinfo.image_width, d.cinfo.image_height, path);
    d.cinfo.mem->max_memory_to_use = kPixelBudget * 8;
    d.cinfo.out_color_space = JCS_RGB;
    d.cinfo.scale_num = std::clamp(scaleNum, 1, 8);
    d.cinfo.scale_denom = 8;
    jpeg_start_decompress(&d.cinfo);
    DecoderFeed feed(d.cinfo, errors, path);
    Image scaled =
        resizeLanczos(feed, static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height), 3, window);
    feed.finish();
    return scaled;
}

std::string encodeJpegRows(const Image &rgb, int top, int bottom, int quality, bool restartEachMcuRow)
{
    Compressor c;
    JpegErrorManager errors;
    installErrors(errors, reinterpret_cast<j_common_ptr>(&c.cinfo));
    if (setjmp(errors.jump))
        throw ImageError(std::string("cannot encode JPEG: ") + errors.message);
    jpeg_create_compress(&c.cinfo);
    jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
    c.cinfo.image_width = rgb.width();
    c.cinfo.image_height = bottom - top;
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, quality, TRUE);
    if (restartEachMcuRow)
        c.cinfo.restart_in_rows = 1;
    jpeg_start_compress(&c.cinfo, TRUE);
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.row(top + static_cast<int>(c.cinfo.next_scanline)));
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return std::string(reinterpret_cast<const char *>(c.buffer), c.size);
}

std::string encodeJpeg(const Image &image, int quality)
{
    if (image.empty())
        throw ImageError("cannot write an empty picture as JPEG");
    if (image.hasAlpha())
        return encodeJpegRows(toRgb(image), 0, image.height(), quality, false);
    return encodeJpegRows(image, 0, image.height(), quality, false);
}

void writeJpeg(const Image &image, const std::string &path, int quality)
{
    replaceFile(path, encodeJpeg(image, quality));
}

} // namespace velano::imaging
