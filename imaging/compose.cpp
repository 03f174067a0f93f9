#include "compose.h"

#include "chroma_key.h"
#include "codecs.h"
#include "decode_cache.h"
#include "draw.h"
#include "file_replace.h"
#include "inifile.h"
#include "jpeg_stripes.h"
#include "log.h"
#include "paths.h"
#include "resample.h"
#include "rotate.h"
#include "screen_resolution.h"
#include "settings.h"
#include "signature.h"
#include "slot_layer.h"
#include "text.h"
#include "text_draw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <thread>

#include <unistd.h>

namespace velano::imaging {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxCaptionLines = 10;

bool isFile(const fs::path &path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A library picture named by an entry key (" " or empty means none); empty when missing.
std::string libraryFile(const std::string &prefix, const std::string &name)
{
    const std::string trimmed = trim(name);
    if (trimmed.empty())
        return {};
    const fs::path path = resolvePath(prefix + "/" + trimmed);
    return isFile(path) ? path.string() : std::string();
}

} // namespace

// Copies the shot into the archive unless an identical copy is already there (the
// preview and the print compose the same shots one after the other). A JPEG shot is
// copied as it is, by the kernel, under a temporary name renamed at the end; any other
// picture is stored as JPEG.
void archiveShot(const std::string &shot)
{
    const std::string target = archivePathForShot(shot);
    ensureFolder(fs::path(target).parent_path());
    if (!isJpegFile(shot)) {
        writeJpeg(*DecodeCache::instance().shot(shot, 8), target);
        return;
    }
    std::error_code ec;
    const auto size = fs::file_size(shot, ec);
    if (!ec && fs::exists(target, ec) && fs::file_size(target, ec) == size &&
        fs::last_write_time(target, ec) >= fs::last_write_time(shot, ec))
        return;
    static std::atomic<unsigned> counter{0};
    const fs::path part =
        fs::path(target).concat("." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".part");
    fs::copy_file(shot, part, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw ComposeError("cannot archive " + shot + " as " + target + ": " + ec.message());
    }
}

namespace {

constexpr const char *kArchiveTask = "archive";

// The archive copy of every shot, started on the worker threads; the composition waits
// for them at its end (a copy already made as the shot arrived is not made again).
void startArchiving(const std::vector<SlotJob> &jobs)
{
    for (const SlotJob &job : jobs)
        if (job.w > 0 && job.h > 0 && isFile(job.shot))
            DecodeCache::instance().prefetchTask(kArchiveTask, job.shot, [shot = job.shot] { archiveShot(shot); });
}

void finishArchiving(const std::vector<SlotJob> &jobs)
{
    for (const SlotJob &job : jobs)
        if (job.w > 0 && job.h > 0)
            DecodeCache::instance().runTask(kArchiveTask, job.shot, [shot = job.shot] { archiveShot(shot); });
}

// The slots that show a shot, in pixels at the request's resolution. The print helper
// carries nine shots: a tenth slot shows the page.
std::vector<SlotJob> slotJobs(const ComposeRequest &request)
{
    const PatternEntry &entry = request.pattern;
    const int r = request.dpi;
    const int slotCount = std::min(entry.slotCount(), kMaxSlots);
    std::vector<SlotJob> jobs;
    for (int k = 1; k <= slotCount; ++k) {
        const SlotMm mm = entry.slot(k, request.decimals);
        SlotJob job;
        job.k = k;
        job.shot = k <= static_cast<int>(request.shots.size()) ? request.shots[k - 1] : std::string();
        job.x = mmToPixelsRound(mm.x, r);
        job.y = mmToPixelsRound(mm.y, r);
        job.w = mmToPixelsRound(mm.w, r);
        job.h = mmToPixelsRound(mm.h, r);
        job.turn = slotTurn(mm.r);
        if (!job.shot.empty())
            jobs.push_back(job);
    }
    return jobs;
}

Size composedPageSize(const ComposeRequest &request)
{
    return {mmToPixelsTrunc(request.pattern.pageWidthMm(), request.dpi),
            mmToPixelsTrunc(request.pattern.pageHeightMm(), request.dpi)};
}

// Threads a composition works on: the request's, else the machine's cores (at most 4).
int workerThreads(const ComposeRequest &request)
{
    return request.threads > 0 ? request.threads
                               : static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
}

// The DCT scale (of 8) at which a JPEG shot covers its slot.
// Black-and-white: each pixel becomes its luma (ITU-R BT.601 weights); alpha is kept.
// keepKey leaves pure key-green pixels alone, since they mark where a keyed slot is
// transparent.
void toGrey(Image &picture, bool keepKey)
{
    const int channels = picture.channels();
    if (channels < 3)
        return;
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t *p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, p += channels) {
            if (keepKey && p[0] == 0 && p[1] == 255 && p[2] == 0)
                continue;
            const auto luma = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
            p[0] = p[1] = p[2] = luma;
        }
    }
}

// A green-screen shot laid on the page colour (no background picture) in black-and-white:
// the guest turns grey, the page colour where the green was does not.
Image flattenKeyedGrey(const Image &photo, const ComposeSettings &settings)
{
    const Rgb fill = colourToRgb(settings.pageColour);
    Image target = Image::rgb(photo.width(), photo.height());
    target.fill(fill.r, fill.g, fill.b);
    if (std::optional<Image> keyed = BitmapToAlphaPng(ChromaKeyToPng(photo, settings.key))) {
        toGrey(*keyed, false);
        blendOver(target, *keyed, 0, 0);
    }
    return target;
}

// Whether a slot's picture is the shot scaled and cropped, with nothing done to the whole
// shot first (a green-screen shot on the page colour is keyed before scaling).
bool scalesAlone(const ComposeSettings &settings, bool hasBackground)
{
    return !(settings.chngetowhite && !hasBackground);
}

int shotScale(const JpegInfo &info, const SlotJob &job)
{
    const Size cover = CoverSize(info.width, info.height, job.w, job.h);
    return jpegScaleFor(info.width, info.height, cover.width, cover.height);
}

SlotLayer prepareSlot(const SlotJob &job, const ComposeRequest &request, bool hasBackground)
{
    const ComposeSettings &settings = request.settings;
    if (job.w <= 0 || job.h <= 0)
        return SlotLayer{};
    if (!isFile(job.shot))
        throw ComposeError("file not exists " + job.shot);

    // Decode only as much of the photo as the slot needs (the cover size is computed from
    // the photo's own size, the decoder scales by the nearest M/8 at or above it), or take
    // it from the cache when it was decoded as the shot arrived.
    const bool jpeg = isJpegFile(job.shot);
    DecodeCache::Decoded photo;
    int fullWidth = 0, fullHeight = 0;
    if (jpeg) {
        const JpegInfo info = readJpegInfo(job.shot);
        fullWidth = info.width;
        fullHeight = info.height;
        if (scalesAlone(settings, hasBackground)) {
            const DecodeCache::Decoded crop =
                DecodeCache::instance().slot(job.shot, shotScale(info, job), slotWindow(fullWidth, fullHeight, job));
            if (!request.greyscale || settings.greyEverything)
                return placeScaled(crop, job, settings, hasBackground);
            SlotLayer layer = placeScaled(Image(*crop), job, settings, hasBackground);
            toGrey(layer.picture, layer.kind == SlotLayer::Kind::Keyed);
            return layer;
        }
        photo = DecodeCache::instance().shot(job.shot, shotScale(info, job));
    } else {
        photo = DecodeCache::instance().shot(job.shot, 8);
        fullWidth = photo->width();
        fullHeight = photo->height();
    }
    // Black-and-white shots on a page that keeps its colours.
    if (request.greyscale && !settings.greyEverything) {
        if (settings.chngetowhite && !hasBackground)
            return placeSlot(flattenKeyedGrey(*photo, settings), fullWidth, fullHeight, job, settings, hasBackground,
                             false);
        SlotLayer layer = placeSlot(*photo, fullWidth, fullHeight, job, settings, hasBackground, true);
        toGrey(layer.picture, layer.kind == SlotLayer::Kind::Keyed);
        return layer;
    }
    return placeSlot(*photo, fullWidth, fullHeight, job, settings, hasBackground, true);
}

// Runs the slot jobs, up to `threads` at a time, and returns their layers in slot order.
std::vector<SlotLayer> prepareSlots(const std::vector<SlotJob> &jobs, const ComposeRequest &request, bool hasBackground)
{
    std::vector<SlotLayer> layers(jobs.size());
    std::vector<std::exception_ptr> errors(jobs.size());
    const int threads = std::min<int>(workerThreads(request), static_cast<int>(jobs.size()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            try {
                layers[i] = prepareSlot(jobs[i], request, hasBackground);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(work);
        work();
    }
    for (const std::exception_ptr &error : errors)
        if (error)
            std::rethrow_exception(error);
    return layers;
}

void drawCaption(Image &page, const PatternEntry &entry, const ComposeRequest &request)
{
    const std::string text = entry.captionText();
    if (text.empty())
        return;
    const int r = request.dpi;
    const int points = mmToPixelsTrunc(entry.captionSizeMm(request.decimals), r);
    const int pixels = pointsToPixels(points);
    const Rgb colour = colourToRgb(entry.captionColour());
    const int left = mmToPixelsTrunc(entry.captionLeftMm(request.decimals), r);
    const int top = mmToPixelsTrunc(entry.captionTopMm(request.decimals), r);
    drawCaptionLines(page, left, top, text, entry.captionFont(), pixels, colour, kMaxCaptionLines);
}

} // namespace

ComposeSettings readComposeSettings()
{
    ComposeSettings s;
    // "chngetowhite" and the page colour are read straight from "config.ini": the page
    // colour is set there by hand, and no program writes it.
    const IniDocument config = IniFile(resolvePath("config.ini")).load();
    s.chngetowhite = isOn(trim(config.value(kOptions, "chngetowhite").value_or("0")));
    const std::string colour = trim(config.value("BACKGROUND", "COLOR").value_or(""));
    s.pageColour = colour.empty() ? 16777215 : parseInt(colour, 0);
    s.key = readChromaKeyTuning();
    s.charset = parseInt(getfieldbyini("Charsettxt", "1", false, kOptions, true, kSisterProduct), 0);
    s.rotateShow = isOn(getfieldbyini("Rotate_SHOW", "0", false, kOptions, true, kSisterProduct));
    s.greyEverything = isOn(getfieldbyini("wyb_color_tlo", "0"));
    return s;
}

int readPrintDpi()
{
    return parseInt(getfieldbyini("dpiprinter", "300", false, kOptions, true, kSisterProduct), 0);
}

int slotTurn(int r)
{
    if (r <= 0)
        return r;
    const int t = 360 - r;
    return t < 0 ? 720 - r : t;
}

std::string archivePathForShot(const std::string &shot)
{
    return (resolvePath("arc") / fs::path(shot).filename().replace_extension(".jpg")).string();
}

void clearDecodeCache()
{
    DecodeCache::instance().clear();
}

ComposeRequest makeComposeRequest(const std::string &thumbnail, std::vector<std::string> shots, bool preview,
                                  bool noprint, const std::string &outputPath, bool deleteFinish, Size screen)
{
    ComposeRequest request;
    request.pattern = PatternEntry::load(kFrames, FindPatternByThumb(kFrames, thumbnail));
    request.shots = std::move(shots);
    request.preview = preview;
    request.noprint = noprint;
    request.outputPath = outputPath;
    request.deleteFinish = deleteFinish;
    request.settings = readComposeSettings();
    request.dpi = preview ? screenDpi(request, screen) : readPrintDpi();
    return request;
}

int screenDpi(const ComposeRequest &request, Size screen)
{
    const bool share = request.noprint;
    const ScreenResolution resolution = share ? readShareResolution() : readPreviewResolution();
    if (!resolution.automatic)
        return resolution.dpi;
    // The page the way round the guest sees it: a portrait preview may be shown turned.
    double width = request.pattern.pageWidthMm(), height = request.pattern.pageHeightMm();
    if (!share && request.settings.rotateShow && width < height)
        std::swap(width, height);
    return photoBoxDpi(width, height, screen);
}

void prefetchComposition(const ComposeRequest &request)
{
    if (request.dpi <= 0)
        return;
    DecodeCache &cache = DecodeCache::instance();
    const Size page = composedPageSize(request);
    const std::string overlay = libraryFile(kFrames, request.pattern.overlayName());
    if (!overlay.empty() && page.width > 0 && page.height > 0)
        cache.prefetchOverlay(overlay, page.width, page.height);
    const std::vector<SlotJob> jobs = slotJobs(request);
    const bool alone = scalesAlone(request.settings, !libraryFile(kFrames, request.pattern.backgroundName()).empty());
    // The composition's copies in the archive are made now too.
    if (request.archiveShots)
        startArchiving(jobs);
    for (const SlotJob &job : jobs) {
        if (job.w <= 0 || job.h <= 0 || !isFile(job.shot))
            continue;
        if (!isJpegFile(job.shot)) {
            cache.prefetchShot(job.shot, 8);
            continue;
        }
        try {
            const JpegInfo info = readJpegInfo(job.shot);
            if (alone)
                cache.prefetchSlot(job.shot, shotScale(info, job), slotWindow(info.width, info.height, job));
            else
                cache.prefetchShot(job.shot, shotScale(info, job));
        } catch (const ImageError &) {
            // An unreadable shot is reported by the composition itself.
        }
    }
}

namespace {

// The shot's own size, the size it is shown at in the box, and the DCT scale to decode at.
struct Fitting {
    Size full;
    Size shown;
    int scale = 8;
};

Fitting fitting(const std::string &path, int boxWidth, int boxHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0)
        throw ImageError("cannot fit " + path + " into " + std::to_string(boxWidth) + "x" + std::to_string(boxHeight));
    Fitting f;
    if (!isJpegFile(path)) {
        const DecodeCache::Decoded photo = DecodeCache::instance().shot(path, 8);
        f.full = {photo->width(), photo->height()};
    } else {
        const JpegInfo info = readJpegInfo(path);
        f.full = {info.width, info.height};
    }
    f.shown = ContainSize(f.full.width, f.full.height, boxWidth, boxHeight);
    if (f.shown.width >= f.full.width || f.shown.height >= f.full.height)
        f.shown = f.full;
    if (isJpegFile(path))
        f.scale = jpegScaleFor(f.full.width, f.full.height, f.shown.width, f.shown.height);
    return f;
}

} // namespace

Image shotFitting(const std::string &path, int boxWidth, int boxHeight)
{
    const Fitting f = fitting(path, boxWidth, boxHeight);
    const DecodeCache::Decoded photo = DecodeCache::instance().shot(path, f.scale);
    if (photo->width() == f.shown.width && photo->height() == f.shown.height)
        return *photo;
    return resizeLanczos(photo->hasAlpha() ? toRgb(*photo) : *photo, f.shown.width, f.shown.height);
}

void prefetchShotFitting(const std::string &path, int boxWidth, int boxHeight)
{
    if (!isJpegFile(path))
        return; // decoded whole on first use anyway
    DecodeCache::instance().prefetchShot(path, fitting(path, boxWidth, boxHeight).scale);
}

ComposeResult Compose(const ComposeRequest &request)
{
    ComposeResult result;
    std::error_code ec;
    if (request.deleteFinish)
        fs::remove(resolvePath("patterns/tmp/finishphoto.jpg"), ec);

    const std::string firstShot = request.shots.empty() ? std::string() : request.shots.front();
    if (!isFile(firstShot)) {
        AddLog("file not exists " + firstShot, true);
        return result;
    }
    if (request.dpi <= 0)
        throw ComposeError("invalid resolution " + std::to_string(request.dpi));

    const PatternEntry &entry = request.pattern;
    const ComposeSettings &settings = request.settings;
    const int r = request.dpi;

    const Size pageSize = composedPageSize(request);
    const int pageWidth = pageSize.width, pageHeight = pageSize.height;
    if (pageWidth <= 0 || pageHeight <= 0)
        throw ComposeError("invalid page size " + std::to_string(pageWidth) + "x" + std::to_string(pageHeight));
    Image page = Image::uninitialized(pageWidth, pageHeight, 3);
    const Rgb fill = colourToRgb(settings.pageColour);
    page.fill(fill.r, fill.g, fill.b);

    // The overlay is decoded beside the background and the shots.
    const std::string overlay = libraryFile(kFrames, entry.overlayName());
    if (!overlay.empty() && request.threads != 1)
        DecodeCache::instance().prefetchOverlay(overlay, pageWidth, pageHeight);

    // Background: near-key pixels are moved off the key colour so that it never turns
    // transparent (once more after stretching, which can blend new ones).
    const std::string background = libraryFile(kFrames, entry.backgroundName());
    if (!background.empty()) {
        Image picture = isJpegFile(background) ? readJpeg(background, pageWidth, pageHeight) : loadPicture(background);
        picture = toRgb(picture);
        moveNearKey(picture);
        if (picture.width() != pageWidth || picture.height() != pageHeight)
            picture = resizeLanczos(picture, pageWidth, pageHeight);
        moveNearKey(picture);
        copyOnto(page, picture, 0, 0);
    }
    const bool hasBackground = !background.empty();

    const std::vector<SlotJob> jobs = slotJobs(request);
    if (request.archiveShots && request.threads != 1)
        startArchiving(jobs);
    for (const SlotLayer &layer : prepareSlots(jobs, request, hasBackground))
        drawLayer(page, layer);

    if (!overlay.empty())
        blendPremultipliedOver(page, *DecodeCache::instance().overlay(overlay, pageWidth, pageHeight), 0, 0);

    if (request.preview && !request.noprint && page.width() < page.height() && settings.rotateShow)
        page = turnQuarterCounterClockwise(page);

    const std::string logoName = entry.logoName();
    if (!trim(logoName).empty()) {
        const fs::path logo = resolvePath("patterns/" + trim(logoName));
        if (isFile(logo)) {
            const Image picture = loadPicture(logo.string());
            stretchOver(page, picture, mmToPixelsTrunc(entry.logoLeftMm(request.decimals), r),
                        mmToPixelsTrunc(entry.logoTopMm(request.decimals), r),
                        mmToPixelsTrunc(entry.logoWidthMm(request.decimals), r),
                        mmToPixelsTrunc(entry.logoHeightMm(request.decimals), r));
        }
    }

    drawCaption(page, entry, request);

    const std::string signature =
        request.signatureFile ? *request.signatureFile : resolvePath("tmp/podpis.dat").string();
    if (isFile(signature))
        drawSignature(page, entry, signature, r, request.decimals, request.signatureBackground);
    if (request.greyscale && settings.greyEverything)
        toGrey(page, false);

    std::string bytes = encodeJpegInStripes(page, kJpegQuality, workerThreads(request));
    const fs::path tmp = resolvePath("tmp");
    ensureFolder(tmp);
    result.tmpJpeg = (tmp / "tmp.jpg").string();
    replaceFile(result.tmpJpeg, bytes);
    if (request.noprint && !request.outputPath.empty()) {
        const fs::path out(request.outputPath);
        if (out.has_parent_path())
            ensureFolder(out.parent_path());
        replaceFile(request.outputPath, bytes);
    }
    if (request.archiveShots)
        finishArchiving(jobs);
    result.composed = true;
    result.page = std::move(page);
    result.jpeg = std::move(bytes);
    return result;
}

} // namespace velano::imaging
