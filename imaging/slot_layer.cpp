/*
 * Turns one photo into a SlotLayer: scaled to cover its slot, cropped at the centre, then keyed
 * and turned if the slot needs it. drawLayer puts layers on a page. placeSlot optionally flattens
 * the decoded photo, resizes it through slotWindow and passes the crop to placeScaled. placeScaled
 * chooses the kind: Copy for a plain slot, Blend when keyed over a background, Keyed for a turned
 * slot. drawModelSlots runs the same path for thumbnails, with the model photo laid on a coloured
 * canvas.
 */
#include "slot_layer.h"

#include "chroma_key.h"
#include "draw.h"
#include "resample.h"
#include "rotate.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velano::imaging {

ScaleWindow slotWindow(int fullWidth, int fullHeight, const SlotJob &job)
{
    const Size cover = CoverSize(fullWidth, fullHeight, job.w, job.h);
    // The offsets centre the crop in the cover size; a 1200 x 800 cover for a 1000 x 800 slot is
    // cropped from (100, 0).
    return ScaleWindow{cover.width, cover.height, (cover.width - job.w) / 2, (cover.height - job.h) / 2, job.w, job.h};
}

SlotLayer placeSlot(const Image &decoded, int fullWidth, int fullHeight, const SlotJob &job,
                    const ComposeSettings &settings, bool hasBackground, bool flattenWithoutBackground)
{
    if (job.w <= 0 || job.h <= 0)
        return SlotLayer{};
    // The decoded shot may be shared with later compositions: it is only read here.
    Image flattened;
    // Keyed pixels are flattened onto the page colour only when keying is on, there is no
    // background and the caller asks for it.
    if (settings.chngetowhite && !hasBackground && flattenWithoutBackground)
        flattened = flattenKeyed(decoded, settings.pageColour, settings.key);
    const Image &photo = flattened.empty() ? decoded : flattened;
    const ScaleWindow window = slotWindow(fullWidth, fullHeight, job);
    // Alpha is dropped before resizing, so every crop made here is RGB.
    Image crop = photo.hasAlpha() ? resizeLanczos(toRgb(photo), window) : resizeLanczos(photo, window);
    // Releases the flattened copy, which the crop no longer needs.
    flattened = Image();
    return placeScaled(std::move(crop), job, settings, hasBackground);
}

SlotLayer placeScaled(std::shared_ptr<const Image> crop, const SlotJob &job, const ComposeSettings &settings,
                      bool hasBackground)
{
    // A slot that changes pixels (turned or keyed), and an empty slot, goes through a private copy
    // and the Image overload; only a plain slot keeps the shared picture.
    if (job.w <= 0 || job.h <= 0 || job.turn >= 1 || settings.chngetowhite)
        return placeScaled(Image(*crop), job, settings, hasBackground);
    SlotLayer layer;
    layer.x = job.x;
    layer.y = job.y;
    layer.kind = SlotLayer::Kind::Copy;
    layer.shared = std::move(crop);
    return layer;
}

SlotLayer placeScaled(Image crop, const SlotJob &job, const ComposeSettings &settings, bool hasBackground)
{
    SlotLayer layer;
    if (job.w <= 0 || job.h <= 0)
        return layer;
    const bool key = settings.chngetowhite;
    if (job.turn < 1) {
        layer.x = job.x;
        layer.y = job.y;
        // Over a background, the key colour becomes transparent and the layer is blended rather
        // than copied.
        if (key && hasBackground) {
            layer.kind = SlotLayer::Kind::Blend;
            layer.picture = ChromaKeyToPng(crop, settings.key);
        } else {
            layer.kind = SlotLayer::Kind::Copy;
            layer.picture = std::move(crop);
        }
        return layer;
    }

    Image slot = std::move(crop);
    // Without a background, key-coloured pixels become pure green before the turn; with one, the
    // keyed picture is laid back over itself.
    if (key) {
        const Image keyed = ChromaKeyToPng(slot, settings.key);
        if (!hasBackground)
            slot.fill(0, 255, 0);
        blendOver(slot, keyed, 0, 0);
    }
    // The turned picture grows to its bounding box and its corners take the key colour, which is
    // why a turned plain layer is drawn Keyed.
    RotateBitmap(slot, job.turn);
    // Where the turned slot goes: the top-left of its corners turned about the centre.
    const double t = job.turn * std::numbers::pi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const int cx = job.x + job.w / 2, cy = job.y + job.h / 2;
    int minX = 0, minY = 0;
    bool first = true;
    for (const auto &[px, py] : {std::pair{-job.w / 2, -job.h / 2},
                                 {job.w / 2, -job.h / 2},
                                 {-job.w / 2, job.h / 2},
                                 {job.w / 2, job.h / 2}}) {
        // Corner offsets are turned about the slot centre. For 90 degrees and a 200 x 100 slot, x
        // ranges from -50 to 50 and y from -100 to 100, so the layer starts about 50 left of and
        // 100 above the centre.
        const int rx = static_cast<int>(truncToInt(px * c - py * s + 0.5));
        const int ry = static_cast<int>(truncToInt(px * s + py * c + 0.5));
        minX = first ? rx : std::min(minX, rx);
        minY = first ? ry : std::min(minY, ry);
        first = false;
    }
    layer.x = cx + minX;
    layer.y = cy + minY;
    if (key && hasBackground) {
        layer.kind = SlotLayer::Kind::Blend;
        layer.picture = ChromaKeyToPng(slot, settings.key);
    } else {
        layer.kind = SlotLayer::Kind::Keyed;
        layer.picture = std::move(slot);
    }
    return layer;
}

void drawLayer(Image &page, const SlotLayer &layer)
{
    switch (layer.kind) {
    case SlotLayer::Kind::None:
        break;
    case SlotLayer::Kind::Copy:
        // A Copy layer draws the shared picture when one is set, otherwise its own.
        copyOnto(page, layer.shared ? *layer.shared : layer.picture, layer.x, layer.y);
        break;
    case SlotLayer::Kind::Blend:
        blendOver(page, layer.picture, layer.x, layer.y);
        break;
    case SlotLayer::Kind::Keyed:
        copyKeyed(page, layer.picture, layer.x, layer.y);
        break;
    }
}

void drawModelSlots(Image &page, const PatternEntry &entry, const Image &model, Rgb canvasColour, int dpi,
                    const ComposeSettings &settings, bool hasBackground)
{
    // Slots are numbered from 1 through slotCount.
    for (int k = 1; k <= entry.slotCount(); ++k) {
        const SlotMm mm = entry.slot(k);
        SlotJob job;
        job.k = k;
        job.x = mmToPixelsTrunc(mm.x, dpi);
        job.y = mmToPixelsTrunc(mm.y, dpi);
        job.w = mmToPixelsTrunc(mm.w, dpi);
        job.h = mmToPixelsTrunc(mm.h, dpi);
        job.turn = slotTurn(mm.r);
        if (job.w <= 0 || job.h <= 0)
            continue;
        // Without a model, the canvas is the slot's size, so the cover equals the slot and only
        // the canvas colour shows.
        Image canvas = model.empty() ? Image::rgb(job.w, job.h) : Image::rgb(model.width(), model.height());
        canvas.fill(canvasColour.r, canvasColour.g, canvasColour.b);
        if (model.hasAlpha())
            blendOver(canvas, model, 0, 0);
        else if (!model.empty())
            copyOnto(canvas, model, 0, 0);
        const int w = canvas.width(), h = canvas.height();
        // Passing false for flattenWithoutBackground means the canvas is never flattened here.
        drawLayer(page, placeSlot(canvas, w, h, job, settings, hasBackground, false));
    }
}

} // namespace velano::imaging
