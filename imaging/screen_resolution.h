#pragma once

#include "resample.h"

#include <string>

namespace velano::imaging {

// The finished photo on the guest pages sits in a photo box of the skin. Its size is
// the skin's business; composition takes it as this share of the booth window's width
// and height (the demo skin's box on 1920 x 1080, 1280 x 720 and 1080 x 1920 is a little
// smaller, so the browser only ever scales the preview down).
struct WindowShare {
    double width = 0;
    double height = 0;
};
inline constexpr WindowShare kPreviewPhotoBox{0.92, 0.65};

// The screen the booth is assumed to have where no window is known (velano-tool).
inline constexpr Size kReferenceScreen{1920, 1080};

// "dpi_show" and "dpi_share": a number of dots per inch, or "auto".
struct ScreenResolution {
    bool automatic = false;
    int dpi = 0; // when not automatic; 0 or less is invalid
};
ScreenResolution parseScreenResolution(const std::string &text);

// The resolution at which a page of that size, the way round it is shown, just fills the
// photo box of a window.
int photoBoxDpi(double pageWidthMm, double pageHeightMm, Size window);

// "dpi_show" (default "72"): the preview's resolution.
ScreenResolution readPreviewResolution();
// "dpi_share" (default "dpi_show": the same as the preview): the resolution of the photos
// sent away by e-mail, SMS, gallery upload and Facebook.
ScreenResolution readShareResolution();

} // namespace velano::imaging
