#pragma once

#include "image.h"
#include "resample.h"

#include <functional>
#include <memory>
#include <string>

namespace velano::imaging {

// Decoded pictures kept for the compositions that follow: each shot at the DCT scale its
// slot asks for, and each frame overlay fitted and premultiplied for its page. Decoding
// can start early on worker threads (as a shot arrives, while the print helper waits for
// its start timer); a composition that asks for a picture already being decoded waits
// for it, and one still queued is decoded by the caller at once. A picture is known by
// its path, size and modification time, so a file changed in place is decoded afresh.
class DecodeCache {
public:
    using Decoded = std::shared_ptr<const Image>;

    // The shot decoded at scaleNum/8 (8: full size; the only size for PNG and BMP), or at
    // the smallest larger scale already decoded or asked for: one decode of a new shot
    // serves both the booth's look at it and the composition.
    Decoded shot(const std::string &path, int scaleNum);
    void prefetchShot(const std::string &path, int scaleNum);

    // The part of a JPEG shot that a slot shows (window: see slotWindow), scaled from the
    // shot at scaleNum/8: from the whole shot when it is kept or being decoded (the booth's
    // look at a new shot asked for it), else straight from the file, a few rows at a time.
    Decoded slot(const std::string &path, int scaleNum, const ScaleWindow &window);
    void prefetchSlot(const std::string &path, int scaleNum, const ScaleWindow &window);

    // The overlay PNG as premultiplied RGBA of width x height.
    Decoded overlay(const std::string &path, int width, int height);
    void prefetchOverlay(const std::string &path, int width, int height);

    void clear();

    // Other work on a file that a composition needs done once per version of the file
    // (copying a shot into the archive), known by a name for the kind of work. Started
    // early on the worker threads, or by runTask itself when nobody has started it yet;
    // runTask waits for it and passes its failure on (a failed task runs again next time).
    void prefetchTask(const std::string &kind, const std::string &path, std::function<void()> work);
    void runTask(const std::string &kind, const std::string &path, std::function<void()> work);

    // The process's cache; its worker threads are as many as the machine's cores (at most 4).
    static DecodeCache &instance();

    DecodeCache();
    ~DecodeCache();
    DecodeCache(const DecodeCache &) = delete;
    DecodeCache &operator=(const DecodeCache &) = delete;

private:
    struct Entry;
    struct Impl;
    int coveringScale(const std::string &path, int scaleNum);
    bool hasShot(const std::string &path, int scaleNum);
    std::function<Image()> slotDecode(const std::string &path, int scaleNum, const ScaleWindow &window);
    std::shared_ptr<Entry> entry(const std::string &key, std::function<Image()> decode);
    Decoded get(const std::string &key, std::function<Image()> decode);
    void prefetch(const std::string &key, std::function<Image()> decode);
    void post(std::function<void()> work);
    std::unique_ptr<Impl> m_impl;
};

} // namespace velano::imaging
