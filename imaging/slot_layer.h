#pragma once

// What composition and the booth's thumbnails share: placing one photo in its slot.
#include "compose.h"
#include "resample.h"

#include <memory>
#include <string>

namespace velano::imaging {

// A photo as it will be drawn: the centred W x H crop of the photo scaled to cover the
// slot (turned and keyed as the slot asks), and where it goes.
struct SlotLayer {
    enum class Kind { None, Copy, Blend, Keyed } kind = Kind::None;
    Image picture;
    // A Copy layer may draw a picture shared with the decode cache instead, as it is.
    std::shared_ptr<const Image> shared;
    int x = 0;
    int y = 0;
};

struct SlotJob {
    int k = 0;
    std::string shot;
    int x = 0, y = 0, w = 0, h = 0; // pixels
    int turn = 0;                   // counter-clockwise degrees; below 1 none
};

// Scales the photo (decoded at any size; fullWidth x fullHeight is its own size, which the
// cover size is computed from) into the slot, keys and turns it. The photo is only read.
SlotLayer placeSlot(const Image &photo, int fullWidth, int fullHeight, const SlotJob &job,
                    const ComposeSettings &settings, bool hasBackground, bool flattenWithoutBackground);
// The part of a photo of fullWidth x fullHeight that the slot shows: the photo scaled to
// cover the slot, and the centred crop of the slot's size.
ScaleWindow slotWindow(int fullWidth, int fullHeight, const SlotJob &job);
// A photo already scaled and cropped to its slot (slotWindow), keyed and turned as the
// slot asks; a plain slot takes the shared picture as it is.
SlotLayer placeScaled(Image crop, const SlotJob &job, const ComposeSettings &settings, bool hasBackground);
SlotLayer placeScaled(std::shared_ptr<const Image> crop, const SlotJob &job, const ComposeSettings &settings,
                      bool hasBackground);
void drawLayer(Image &page, const SlotLayer &layer);

// Thumbnails: every slot of the entry (geometry truncated at the dpi) filled with the model
// photo laid on a canvas of the colour, placed as a guest photo is. Without a model photo
// the slot shows the canvas colour.
void drawModelSlots(Image &page, const PatternEntry &entry, const Image &model, Rgb canvasColour, int dpi,
                    const ComposeSettings &settings, bool hasBackground);

} // namespace velano::imaging
