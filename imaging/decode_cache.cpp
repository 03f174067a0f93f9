/*
 * A cache of decoded pictures and one-off file tasks, shared through shared_ptr and served by a
 * small pool of worker threads. Each string key maps to an Entry whose work runs once, by
 * whichever claims it first: a worker (through prefetch and post) or a caller (through get). Later
 * askers block on the entry until it is done. Entries sit in one list, newest use first. trim()
 * walks that list and drops entries past a byte budget or past a cap on picture-less finished
 * entries. A failed get removes its entry, so the next request decodes the file again.
 */
#include "decode_cache.h"

#include "codecs.h"
#include "draw.h"
#include "resample.h"

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

// Enough for the shots and overlays of a ten-slot pattern's preview and print.
constexpr size_t kBudgetBytes = 96u << 20;
// Finished tasks (and failed decodes nobody collected) hold no picture; only the newest
// are remembered.
constexpr size_t kFinishedTasksKept = 64;

// The file's identity as far as decoding goes: path, size and modification time.
std::string fileKey(const std::string &path)
{
    // Both calls share ec, and the last one decides it: when it reports an error, both fields
    // become 0 and the key still forms, e.g. "a.jpg|0|0".
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const auto stamp = fs::last_write_time(path, ec);
    return path + "|" + std::to_string(ec ? 0 : size) + "|" + std::to_string(ec ? 0 : stamp.time_since_epoch().count());
}

} // namespace

// The state goes only Queued, then Running, then Done, under the entry's own mutex. image and
// error are meaningful only at Done.
struct DecodeCache::Entry {
    enum class State { Queued, Running, Done };
    std::mutex mutex;
    std::condition_variable finished;
    State state = State::Queued;
    std::function<Image()> decode;
    Decoded image;
    std::exception_ptr error;

    // The decode runs once, by whoever claims it first: a worker or a caller.
    void run()
    {
        std::function<Image()> work;
        {
            std::lock_guard lock(mutex);
            // Checking and setting the state under one lock makes the claim exclusive. A second
            // claimant returns here, and inside wait() it blocks on finished instead.
            if (state != State::Queued)
                return;
            state = State::Running;
            // Moving decode out means it cannot run twice, and the captured work is released once
            // taken.
            work = std::move(decode);
        }
        Decoded result;
        std::exception_ptr failure;
        // Catching everything keeps an exception from escaping a worker thread. The exception is
        // stored and rethrown to each waiter.
        try {
            result = std::make_shared<const Image>(work());
        } catch (...) {
            failure = std::current_exception();
        }
        // The result is published under the lock before the notify, so a woken waiter sees image,
        // error and Done together.
        std::lock_guard lock(mutex);
        image = std::move(result);
        error = failure;
        state = State::Done;
        finished.notify_all();
    }

    Decoded wait()
    {
        // Calling run() first lets a still-queued entry be decoded on the caller's thread at once.
        // When it is running elsewhere, run() returns and the caller waits.
        run();
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return state == State::Done; });
        if (error)
            std::rethrow_exception(error);
        return image;
    }

    size_t bytes()
    {
        std::lock_guard lock(mutex);
        // Only finished entries with a picture count toward the budget: a stride of 4000 bytes and
        // a height of 800 count 3,200,000 bytes.
        return state == State::Done && image ? image->stride() * static_cast<size_t>(image->height()) : 0;
    }

    // A finished task, or a decode that failed and was never asked for.
    bool finishedWithoutPicture()
    {
        std::lock_guard lock(mutex);
        // A task returns an empty Image and a failed decode leaves image null, so both count here.
        return state == State::Done && (!image || image->empty());
    }
};

struct DecodeCache::Impl {
    std::mutex mutex;
    std::condition_variable queued;
    std::list<std::pair<std::string, std::shared_ptr<Entry>>> entries; // newest first
    std::deque<std::function<void()>> queue;
    std::vector<std::jthread> workers;
    bool stopping = false;

    void startWorkers()
    {
        if (!workers.empty())
            return;
        // hardware_concurrency may report 0, and the clamp turns that into 1 worker. More than 4
        // cores still gives 4 workers.
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        for (unsigned i = 0; i < count; ++i)
            workers.emplace_back([this] { work(); });
    }

    void work()
    {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex);
                // stopping is tested before the queue, so work still queued at destruction is
                // never run.
                queued.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping)
                    return;
                next = std::move(queue.front());
                queue.pop_front();
            }
            // The work runs outside the lock so other workers and callers proceed. Trimming
            // afterwards keeps prefetched pictures within the budget.
            next();
            trim();
        }
    }

    // Oldest finished pictures go first once the budget is spent; pictures being decoded
    // stay, and so do pictures a composition still holds (they are shared).
    void trim()
    {
        std::lock_guard lock(mutex);
        size_t total = 0;
        size_t tasks = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            const size_t bytes = it->second->bytes();
            const bool task = it->second->finishedWithoutPicture();
            // Bytes accumulate newest first. With pictures of 40, 40, 30 and 10 MiB, the 30 is
            // erased (110 > 96) but the 10 is kept (90). Queued and running entries count 0 and
            // stay. Erasing drops only the list's pointer, so a picture still held elsewhere lives
            // on.
            if ((bytes > 0 && total + bytes > kBudgetBytes) || (task && tasks >= kFinishedTasksKept)) {
                it = entries.erase(it);
                continue;
            }
            total += bytes;
            tasks += task ? 1 : 0;
            ++it;
        }
    }
};

DecodeCache::DecodeCache() : m_impl(std::make_unique<Impl>()) {}

// Setting stopping under the lock before notify_all keeps a worker from missing the wake-up.
// Clearing the jthreads joins them.
DecodeCache::~DecodeCache()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->queued.notify_all();
    m_impl->workers.clear(); // joins
}

DecodeCache &DecodeCache::instance()
{
    // A function-local static is built once, even under concurrent first calls, and destroyed at
    // exit.
    static DecodeCache cache;
    return cache;
}

// This is a linear search. A found entry keeps its own decode and ignores the one passed in.
// splice moves the node to the front without invalidating it, so it->second stays valid.
std::shared_ptr<DecodeCache::Entry> DecodeCache::entry(const std::string &key, std::function<Image()> decode)
{
    std::lock_guard lock(m_impl->mutex);
    auto &entries = m_impl->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->first == key) {
            entries.splice(entries.begin(), entries, it);
            return it->second;
        }
    auto created = std::make_shared<Entry>();
    created->decode = std::move(decode);
    entries.emplace_front(key, created);
    return created;
}

namespace {

Image decodeShot(const std::string &path, int scaleNum)
{
    if (!isJpegFile(path))
        return loadPicture(path);
    // readJpeg picks the scale from a minimum size: ask for exactly what M/8 gives.
    const JpegInfo info = readJpegInfo(path);
    // The size is rounded up in 64-bit arithmetic: a width of 4001 at scale 3 gives (12003 + 7) /
    // 8 = 1501.
    const auto atScale = [scaleNum](int side) {
        return static_cast<int>((static_cast<long long>(side) * scaleNum + 7) / 8);
    };
    return readJpeg(path, atScale(info.width), atScale(info.height));
}

Image decodeOverlay(const std::string &path, int width, int height)
{
    Image picture = readPng(path);
    // Premultiplying before the bicubic resize keeps the colour of transparent pixels from
    // bleeding into visible edges. The resize happens only when the size differs.
    if (!picture.hasAlpha())
        picture = toRgba(picture);
    premultiplyInPlace(picture);
    if (picture.width() != width || picture.height() != height)
        picture = resizeBicubicPremultiplied(picture, width, height);
    return picture;
}

std::string shotKey(const std::string &path, int scaleNum)
{
    // The "shot|", "slot|", "overlay|" and "task|" prefixes keep kinds apart. coveringScale and
    // hasShot rely on a shot key ending in "|" followed by the scale.
    return "shot|" + fileKey(path) + "|" + std::to_string(scaleNum);
}

std::string slotKey(const std::string &path, int scaleNum, const ScaleWindow &w)
{
    // The whole window is part of the key, so each crop and output size of the same shot is cached
    // separately.
    return "slot|" + fileKey(path) + "|" + std::to_string(scaleNum) + "|" + std::to_string(w.scaledWidth) + "x" +
           std::to_string(w.scaledHeight) + "+" + std::to_string(w.left) + "+" + std::to_string(w.top) + "|" +
           std::to_string(w.outWidth) + "x" + std::to_string(w.outHeight);
}

std::string overlayKey(const std::string &path, int width, int height)
{
    return "overlay|" + fileKey(path) + "|" + std::to_string(width) + "x" + std::to_string(height);
}

std::string taskKey(const std::string &kind, const std::string &path)
{
    return "task|" + kind + "|" + fileKey(path);
}

// A task is an entry whose picture is empty.
std::function<Image()> asDecode(std::function<void()> work)
{
    // The empty result marks a task as finishedWithoutPicture, so it counts against the 64-task
    // cap rather than the byte budget.
    return [work = std::move(work)] {
        work();
        return Image();
    };
}

} // namespace

DecodeCache::Decoded DecodeCache::get(const std::string &key, std::function<Image()> decode)
{
    const std::shared_ptr<Entry> found = entry(key, std::move(decode));
    try {
        Decoded image = found->wait();
        m_impl->trim();
        return image;
    } catch (...) {
        // A failure is not kept: the next composition tries the file again.
        std::lock_guard lock(m_impl->mutex);
        m_impl->entries.remove_if([&](const auto &e) { return e.second == found; });
        throw;
    }
}

void DecodeCache::prefetch(const std::string &key, std::function<Image()> decode)
{
    // A finished or running entry is skipped by the worker.
    post([found = entry(key, std::move(decode))] { found->run(); });
}

void DecodeCache::post(std::function<void()> work)
{
    std::lock_guard lock(m_impl->mutex);
    // Workers start lazily, on the first posted job.
    m_impl->startWorkers();
    m_impl->queue.push_back(std::move(work));
    m_impl->queued.notify_one();
}

int DecodeCache::coveringScale(const std::string &path, int scaleNum)
{
    const std::string prefix = "shot|" + fileKey(path) + "|";
    int best = scaleNum;
    std::lock_guard lock(m_impl->mutex);
    for (const auto &[key, entry] : m_impl->entries) {
        if (!key.starts_with(prefix))
            continue;
        // The scale parsed is the smallest one at or above scaleNum among entries in any state:
        // with shots at 8 and 4 cached, a request for 3 gets 4 and a request for 5 gets 8.
        const int scale = std::atoi(key.c_str() + prefix.size());
        if (scale >= scaleNum && (best == scaleNum || scale < best))
            best = scale;
    }
    return best;
}

DecodeCache::Decoded DecodeCache::shot(const std::string &path, int scaleNum)
{
    const int scale = coveringScale(path, scaleNum);
    // The picture may therefore be larger than scaleNum/8.
    return get(shotKey(path, scale), [path, scale] { return decodeShot(path, scale); });
}

void DecodeCache::prefetchShot(const std::string &path, int scaleNum)
{
    const int scale = coveringScale(path, scaleNum);
    prefetch(shotKey(path, scale), [path, scale] { return decodeShot(path, scale); });
}

bool DecodeCache::hasShot(const std::string &path, int scaleNum)
{
    const std::string prefix = "shot|" + fileKey(path) + "|";
    std::lock_guard lock(m_impl->mutex);
    for (const auto &[key, entry] : m_impl->entries)
        if (key.starts_with(prefix) && std::atoi(key.c_str() + prefix.size()) >= scaleNum)
            return true;
    return false;
}

std::function<Image()> DecodeCache::slotDecode(const std::string &path, int scaleNum, const ScaleWindow &window)
{
    return [this, path, scaleNum, window] {
        if (hasShot(path, scaleNum))
            return resizeLanczos(*shot(path, scaleNum), window);
        return readJpegScaledTo(path, scaleNum, window);
    };
}

DecodeCache::Decoded DecodeCache::slot(const std::string &path, int scaleNum, const ScaleWindow &window)
{
    return get(slotKey(path, scaleNum, window), slotDecode(path, scaleNum, window));
}

void DecodeCache::prefetchSlot(const std::string &path, int scaleNum, const ScaleWindow &window)
{
    prefetch(slotKey(path, scaleNum, window), slotDecode(path, scaleNum, window));
}

DecodeCache::Decoded DecodeCache::overlay(const std::string &path, int width, int height)
{
    // The key includes the size, so one PNG fitted to two page sizes is kept twice.
    return get(overlayKey(path, width, height), [path, width, height] { return decodeOverlay(path, width, height); });
}

void DecodeCache::prefetchOverlay(const std::string &path, int width, int height)
{
    prefetch(overlayKey(path, width, height), [path, width, height] { return decodeOverlay(path, width, height); });
}

void DecodeCache::prefetchTask(const std::string &kind, const std::string &path, std::function<void()> work)
{
    prefetch(taskKey(kind, path), asDecode(std::move(work)));
}

void DecodeCache::runTask(const std::string &kind, const std::string &path, std::function<void()> work)
{
    get(taskKey(kind, path), asDecode(std::move(work)));
}

void DecodeCache::clear()
{
    std::lock_guard lock(m_impl->mutex);
    // This only empties the list. Queued jobs still run into entries nobody can find, and pictures
    // already handed out stay valid.
    m_impl->entries.clear();
}

} // namespace velano::imaging
