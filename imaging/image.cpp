/*
 * Gives Image its pixel storage and its basic whole-picture operations. Buffers under 1 MB come
 * straight from calloc or malloc. Larger ones are aligned to 2 MB huge pages, carry their capacity
 * in a 64-byte header in front of the pixels, and go back to a shared, mutex-guarded pool on
 * release for reuse by a later allocation of similar size. allocate and release pick their branch
 * from the same byte count, which Buffer stores as size, so a buffer always returns by the route
 * it came.
 */
#include "image.h"

#include "codecs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <new>
#include <vector>
#include <string>

namespace velano::imaging {

namespace {

// Largest width or height Image accepts.
constexpr int kMaxSide = 65535;
// Buffers from 1 MB up are kept for reuse, at most 16 MB of them.
constexpr size_t kPooledFrom = size_t(1) << 20;
// The pool holds at most 16 MB of idle buffers in total.
constexpr size_t kPoolLimit = size_t(16) << 20;

class BufferPool {
public:
    // A kept buffer of at least n bytes and not much more, or null.
    uint8_t *take(size_t n, size_t &capacity)
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_free.size(); ++i)
            if (m_free[i].second >= n && m_free[i].second <= n + n / 2) {
                uint8_t *bytes = m_free[i].first;
                capacity = m_free[i].second;
                m_total -= capacity;
                m_free.erase(m_free.begin() + static_cast<long>(i));
                return bytes;
            }
        return nullptr;
    }
    void give(uint8_t *bytes, size_t capacity)
    {
        std::lock_guard lock(m_mutex);
        // The oldest kept buffers are freed first until the new one fits under the limit.
        while (!m_free.empty() && m_total + capacity > kPoolLimit) {
            m_total -= m_free.front().second;
            std::free(m_free.front().first);
            m_free.erase(m_free.begin());
        }
        // A buffer larger than the whole limit is never kept, even after the list has been
        // emptied.
        if (capacity > kPoolLimit) {
            std::free(bytes);
            return;
        }
        m_free.emplace_back(bytes, capacity);
        m_total += capacity;
    }
    ~BufferPool()
    {
        for (auto &[bytes, capacity] : m_free)
            std::free(bytes);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<uint8_t *, size_t>> m_free;
    size_t m_total = 0;
};

// Never destroyed: pictures that other static objects hold (the decode cache) are
// released at exit after the pool would be.
BufferPool &pool()
{
    static BufferPool *instance = new BufferPool;
    return *instance;
}

// Sizes of pooled buffers: the capacity is stored in front of the pixels.
constexpr size_t kHeader = 64;
constexpr size_t kHugePage = size_t(2) << 20;

uint8_t *allocate(size_t n, bool zero)
{
    if (n == 0)
        return nullptr;
    if (n < kPooledFrom) {
        auto *bytes = static_cast<uint8_t *>(zero ? std::calloc(n, 1) : std::malloc(n));
        if (!bytes)
            throw std::bad_alloc();
        return bytes;
    }
    size_t capacity = 0;
    uint8_t *block = pool().take(n, capacity);
    if (!block) {
        // Whole huge pages: a fresh picture then costs one page fault per 2 MB instead of
        // one per 4 kB, which is most of the kernel's share of a composition.
        const size_t size = (n + kHeader + kHugePage - 1) / kHugePage * kHugePage;
        block = static_cast<uint8_t *>(std::aligned_alloc(kHugePage, size));
        if (!block)
            throw std::bad_alloc();
        madvise(block, size, MADV_HUGEPAGE);
        capacity = size - kHeader;
    }
    // The capacity goes into the header, and the caller gets the address just after it. release
    // steps back by kHeader to read it.
    std::memcpy(block, &capacity, sizeof capacity);
    // A pooled block may hold an earlier picture's bytes, so zeroing has to be done here rather
    // than left to calloc.
    if (zero)
        std::memset(block + kHeader, 0, n);
    return block + kHeader;
}

void release(uint8_t *bytes, size_t n)
{
    if (!bytes)
        return;
    // Must match the threshold in allocate, because a small buffer has no header in front of it.
    if (n < kPooledFrom) {
        std::free(bytes);
        return;
    }
    uint8_t *block = bytes - kHeader;
    size_t capacity = 0;
    std::memcpy(&capacity, block, sizeof capacity);
    pool().give(block, capacity);
}

} // namespace

Image::Buffer::Buffer(size_t n, bool zero) : bytes(allocate(n, zero)), size(n) {}

// Allocates without zeroing, since memcpy then overwrites all size bytes.
Image::Buffer::Buffer(const Buffer &other) : bytes(allocate(other.size, false)), size(other.size)
{
    if (size)
        std::memcpy(bytes, other.bytes, size);
}

Image::Buffer::~Buffer()
{
    release(bytes, size);
}

Image::Image(int width, int height, int channels) : Image(width, height, channels, true) {}

Image Image::uninitialized(int width, int height, int channels)
{
    return Image(width, height, channels, false);
}

// Rows are packed with no padding: stride equals width * channels. A width or height of 0 is
// allowed and allocates nothing.
Image::Image(int width, int height, int channels, bool zero) : m_width(width), m_height(height), m_channels(channels)
{
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || (channels != 3 && channels != 4))
        throw ImageError("invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
    m_stride = static_cast<size_t>(width) * channels;
    m_data = Buffer(m_stride * height, zero);
}

// Builds the first row pixel by pixel, then copies it whole into every other row. For 3 channels
// the alpha byte is not used.
void Image::fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (empty())
        return;
    const uint8_t colour[4] = {r, g, b, a};
    uint8_t *first = row(0);
    for (int x = 0; x < m_width; ++x)
        std::memcpy(first + static_cast<size_t>(x) * m_channels, colour, m_channels);
    for (int y = 1; y < m_height; ++y)
        std::memcpy(row(y), first, rowBytes());
}

// Compares rowBytes per row, so only pixel bytes count and any bytes between rows are ignored.
bool Image::operator==(const Image &other) const
{
    if (m_width != other.m_width || m_height != other.m_height || m_channels != other.m_channels)
        return false;
    for (int y = 0; y < m_height; ++y)
        if (std::memcmp(row(y), other.row(y), rowBytes()) != 0)
            return false;
    return true;
}

// An image that already has 3 channels is returned as a copy. Otherwise alpha is dropped without
// blending it.
Image toRgb(const Image &image)
{
    if (!image.hasAlpha())
        return image;
    Image out = Image::uninitialized(image.width(), image.height(), 3);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *s = image.row(y);
        uint8_t *d = out.row(y);
        for (int x = 0; x < image.width(); ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}

Image toRgba(const Image &image)
{
    if (image.hasAlpha())
        return image;
    Image out = Image::uninitialized(image.width(), image.height(), 4);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *s = image.row(y);
        uint8_t *d = out.row(y);
        for (int x = 0; x < image.width(); ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    }
    return out;
}

// Comparing width with the budget divided by height avoids forming width * height, which could
// overflow for file-supplied sizes. A zero or negative side also throws.
void checkPixelBudget(long long width, long long height, const std::string &path)
{
    if (width <= 0 || height <= 0 || width > kPixelBudget / height)
        throw ImageError("cannot read " + path + ": a picture of " + std::to_string(width) + "x" +
                         std::to_string(height) + " pixels is beyond the " + std::to_string(kPixelBudget) +
                         "-pixel limit");
}

} // namespace velano::imaging
