#pragma once

#include "pattern_catalog.h"
#include "resample.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace velano::booth {

// The frames library of the installation, read through the imaging library's readers.
// Patterns without a usable photo slot are not listed.
class FramesLibrary final : public PatternCatalog {
public:
    using ThumbnailMaker = std::function<void(int entry, const std::string &thumbnail)>;
    // Without a maker, missing thumbnails are drawn by the imaging library; a replay
    // passes a quick stand-in.
    explicit FramesLibrary(ThumbnailMaker maker = {});

    // The box the pattern page shows a thumbnail in: thumbnails are made to fill it, and
    // remade when the screen asks for another size. Unset, they are made 300 pixels wide.
    void setThumbnailBox(imaging::Size box) { m_thumbnailBox = box; }

    std::vector<std::string> listActivePatterns() override;
    int findPatternByThumb(const std::string &thumbnail) override;
    int countSlots(int entry) override;
    bool wantsSignature(int entry) override;

private:
    ThumbnailMaker m_maker;
    std::optional<imaging::Size> m_thumbnailBox;
    std::set<int> m_reportedSlotless; // entries left off the list, logged once each
};

// The largest a thumbnail is shown on the demo skin's pattern page in a window of this
// size: as wide as the window, 30 of the page's type units high (a unit is 1.8 % of the
// window's shorter side, 11 to 30 pixels).
imaging::Size patternThumbnailBox(imaging::Size window);

// A small valid JPEG (8 x 8 grey) for stand-in shots, compositions and thumbnails.
const std::string &sampleJpeg();

} // namespace velano::booth
