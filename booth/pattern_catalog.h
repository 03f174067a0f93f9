#pragma once

#include <string>
#include <vector>

namespace velano::booth {

// The frames library as the visit flow sees it. The booth's implementation sits over
// the imaging library's readers; tests use a fake.
class PatternCatalog {
public:
    virtual ~PatternCatalog() = default;

    // Thumbnail paths of the active frames in entry order (a frame whose picture file
    // is missing, that is switched off or that has no usable photo slot is left out).
    // Missing thumbnails are made first.
    virtual std::vector<std::string> listActivePatterns() = 0;
    // The entry whose thumbnail is this path (compared without regard to case); a number
    // that names no entry when none matches (every key then reads its default).
    virtual int findPatternByThumb(const std::string &thumbnail) = 0;
    // Usable photo slots of an entry, 0 to 10.
    virtual int countSlots(int entry) = 0;
    // The entry asks for the signature page ("write_fotoo" 1).
    virtual bool wantsSignature(int entry) = 0;
};

} // namespace velano::booth
