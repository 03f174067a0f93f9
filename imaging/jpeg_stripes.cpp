// A page encoded on several cores at once. Every MCU row of the picture ends in a
// restart marker, which resets the entropy coder; so horizontal stripes of whole MCU rows
// can be encoded separately and their coded data joined after one set of headers, the
// restart markers renumbered. The result decodes to the same pixels as an encode in one
// piece (the stripes' edges fall on MCU edges, and the default chroma downsampling never
// looks across them).
#include "jpeg_stripes.h"

#include "codecs.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace velano::imaging {
namespace {

constexpr int kMcuRows = 16;        // 2 x 2 chroma subsampling, the library's default
constexpr int kMinStripeRows = 128; // below this a stripe is not worth a thread

struct Parts {
    size_t frame = 0;    // offset of the SOF0 marker
    size_t scanData = 0; // first byte of the entropy-coded data
    size_t end = 0;      // the EOI marker
};

// Where the frame header and the scan data of a stripe's stream lie.
Parts locate(const std::string &jpeg)
{
    Parts parts;
    size_t at = 2; // after SOI
    while (at + 4 <= jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const size_t length = static_cast<size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                              static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xC0)
            parts.frame = at;
        if (marker == 0xDA) {
            parts.scanData = at + 2 + length;
            break;
        }
        at += 2 + length;
    }
    parts.end = jpeg.size() - 2;
    if (parts.frame == 0 || parts.scanData == 0 || parts.scanData > parts.end)
        throw ImageError("cannot encode JPEG: unexpected stripe layout");
    return parts;
}

// The coded data of a stripe, its restart markers counted on from `first`.
void appendScan(std::string &out, const std::string &jpeg, const Parts &parts, int first)
{
    const size_t begin = out.size();
    out.append(jpeg, parts.scanData, parts.end - parts.scanData);
    // In coded data 0xFF is always followed by a stuffed 0x00 or a marker.
    for (size_t i = begin; i + 1 < out.size(); ++i)
        if (static_cast<unsigned char>(out[i]) == 0xFF) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xD0 && next <= 0xD7)
                out[i + 1] = static_cast<char>(0xD0 + (next - 0xD0 + first) % 8);
            ++i;
        }
}

} // namespace

std::string encodeJpegInStripes(const Image &image, int quality, int stripes)
{
    if (image.empty() || image.channels() != 3)
        return encodeJpeg(image, quality);
    const int mcuRows = (image.height() + kMcuRows - 1) / kMcuRows;
    stripes = std::clamp(stripes, 1, std::max(1, image.height() / kMinStripeRows));
    const int rowsPerStripe = (mcuRows + stripes - 1) / stripes; // in MCU rows
    std::vector<int> tops;
    for (int row = 0; row < mcuRows; row += rowsPerStripe)
        tops.push_back(row);
    if (tops.size() < 2)
        return encodeJpeg(image, quality);

    std::vector<std::string> parts(tops.size());
    std::vector<std::exception_ptr> errors(tops.size());
    {
        std::vector<std::jthread> workers;
        for (size_t i = 0; i < tops.size(); ++i) {
            auto work = [&, i] {
                try {
                    const int top = tops[i] * kMcuRows;
                    const int bottom = std::min(image.height(), (tops[i] + rowsPerStripe) * kMcuRows);
                    parts[i] = encodeJpegRows(image, top, bottom, quality, true);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            };
            if (i + 1 < tops.size())
                workers.emplace_back(work);
            else
                work();
        }
    }
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);

    // The first stripe's headers with the whole height, then every stripe's coded data,
    // each after a restart marker that continues the count.
    const Parts head = locate(parts.front());
    std::string out = parts.front().substr(0, head.scanData);
    out[head.frame + 5] = static_cast<char>(image.height() >> 8);
    out[head.frame + 6] = static_cast<char>(image.height() & 0xFF);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += {static_cast<char>(0xFF), static_cast<char>(0xD0 + (tops[i] - 1) % 8)};
        appendScan(out, parts[i], i == 0 ? head : locate(parts[i]), tops[i]);
    }
    out += {static_cast<char>(0xFF), static_cast<char>(0xD9)};
    return out;
}

} // namespace velano::imaging
