#pragma once

// The rules of the "Canon" page (the camera test over the Canon driver) without widgets:
// where the live view and the result view go, and what "Zapisz ustawinia" stores.

#include <optional>
#include <string>
#include <vector>

namespace velano::admin {

// The size of both views: the live view at the left edge, the result view right beside it.
struct ViewSize {
    int width = 0;
    int height = 0;
    bool operator==(const ViewSize &) const = default;
};

// The two views follow the live view's aspect ratio (width over height). When a frame's
// ratio differs from the last one by more than 0.001, it is remembered and the views get
// a new size: as high as the room above the button panel less 60 pixels, as wide as that
// height allows; when the panel is narrower than two such views, each takes half its
// width and the height follows. Nothing changes (no value) while the ratio stays.
std::optional<ViewSize> liveViewLayout(double &lastAspect, int frameWidth, int frameHeight, int panelTop,
                                       int panelWidth);

// What "Zapisz ustawinia" writes: nothing with an empty Tv field; with "Stosuj
// ustawienia" checked "CanonTv" := the Tv and "CanonTvBulb" := the first item of the Tv
// list, otherwise both empty. edit3 is what the stored-value field shows afterwards.
struct TvToStore {
    bool write = false;
    std::string tv;
    std::string bulb;
    std::string edit3;
};
TvToStore canonTvToStore(const std::string &tvText, bool apply, const std::vector<std::string> &tvList);
// Writes the two keys when there is something to write.
void storeCanonTv(const TvToStore &store);

} // namespace velano::admin
