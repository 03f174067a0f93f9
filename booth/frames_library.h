#pragma once

#include "pattern_catalog.h"

#include <functional>
#include <string>

namespace velano::booth {

// The frames library of the installation, read through the imaging library's readers.
class FramesLibrary final : public PatternCatalog {
public:
    using ThumbnailMaker = std::function<void(int entry, const std::string &thumbnail)>;
    // Without a maker, missing thumbnails are drawn by the imaging library; a replay
    // passes a quick stand-in.
    explicit FramesLibrary(ThumbnailMaker maker = {});

    std::vector<std::string> listActivePatterns() override;
    int findPatternByThumb(const std::string &thumbnail) override;
    int countSlots(int entry) override;
    bool wantsSignature(int entry) override;

private:
    ThumbnailMaker m_maker;
};

// A small valid JPEG (8 x 8 grey) for stand-in shots, compositions and thumbnails.
const std::string &sampleJpeg();

} // namespace velano::booth
