/*
 * Sizes the Canon page's two views from the live-view frame and turns the Tv field into the two
 * option keys that "Zapisz ustawinia" writes.
 */
#include "canon_test_page.h"

#include "settings.h"

#include <cmath>

namespace velano::admin {

std::optional<ViewSize> liveViewLayout(double &lastAspect, int frameWidth, int frameHeight, int panelTop,
                                       int panelWidth)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return std::nullopt;
    const double aspect = static_cast<double>(frameWidth) / frameHeight;
    // The tolerance stops frames of the same shape from laying the views out again on every frame.
    if (std::abs(aspect - lastAspect) <= 0.001)
        return std::nullopt;
    lastAspect = aspect;
    ViewSize size;
    size.height = panelTop - 60;
    // Example: panelTop 540 gives height 480, and aspect 1.5 gives width 720. With panelWidth 1200
    // < 1440, the width becomes 600 and the height 400.
    size.width = static_cast<int>(size.height * aspect);
    if (panelWidth < 2 * size.width) {
        size.width = panelWidth / 2;
        size.height = static_cast<int>(size.width / aspect);
    }
    return size;
}

TvToStore canonTvToStore(const std::string &tvText, bool apply, const std::vector<std::string> &tvList)
{
    TvToStore store;
    if (tvText.empty())
        return store;
    store.write = true;
    if (apply) {
        store.tv = tvText;
        store.bulb = tvList.empty() ? std::string() : tvList.front();
        store.edit3 = tvText;
    }
    return store;
}

void storeCanonTv(const TvToStore &store)
{
    // An empty Tv field writes neither key.
    if (!store.write)
        return;
    setfieldbyini("CanonTv", store.tv, false, kOptions, true, kSisterProduct);
    setfieldbyini("CanonTvBulb", store.bulb, false, kOptions, true, kSisterProduct);
}

} // namespace velano::admin
