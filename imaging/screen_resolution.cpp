/*
 * Reads the "dpi_show" and "dpi_share" settings as ScreenResolution values and computes the dpi at
 * which a page just fills a window's preview photo box; "dpi_share" falls back on the preview
 * setting when it holds the "dpi_show" marker.
 */
#include "screen_resolution.h"

#include "settings.h"
#include "text.h"

#include <algorithm>
#include <cmath>

namespace velano::imaging {

namespace {

constexpr const char *kAuto = "auto";
constexpr const char *kSameAsPreview = "dpi_show";

} // namespace

ScreenResolution parseScreenResolution(const std::string &text)
{
    const std::string value = trim(text);
    if (equalsNoCase(value, kAuto))
        return {true, 0};
    return {false, parseInt(value, 0)};
}

int photoBoxDpi(double pageWidthMm, double pageHeightMm, Size window)
{
    const double boxWidth = window.width * kPreviewPhotoBox.width;
    const double boxHeight = window.height * kPreviewPhotoBox.height;
    // Any non-positive dimension gives 0, which ScreenResolution counts as invalid.
    if (boxWidth <= 0 || boxHeight <= 0 || pageWidthMm <= 0 || pageHeightMm <= 0)
        return 0;
    // The smaller per-axis resolution, so the page fits both ways: a 1920 x 1080 window gives a
    // 1766.4 x 702 box, and a 100 x 150 mm page gives min(448.7, 118.9), rounded up to 119.
    const double dpi = std::min(boxWidth / (pageWidthMm / 25.4), boxHeight / (pageHeightMm / 25.4));
    return std::max(1, static_cast<int>(std::ceil(dpi)));
}

ScreenResolution readPreviewResolution()
{
    return parseScreenResolution(getfieldbyini("dpi_show", "72", false, kOptions, true, kSisterProduct));
}

ScreenResolution readShareResolution()
{
    const std::string share = trim(getfieldbyini("dpi_share", kSameAsPreview, false, kOptions, true, kSisterProduct));
    return equalsNoCase(share, kSameAsPreview) ? readPreviewResolution() : parseScreenResolution(share);
}

} // namespace velano::imaging
