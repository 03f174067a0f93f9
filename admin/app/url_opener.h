#pragma once

#include <QUrl>

#include <memory>

namespace velano::admin {

// Opens a file or a web address with the desktop's viewer (help pages, the change list,
// the maker's pages). Tests record what would have been opened instead.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the desktop has no viewer for it.
    virtual bool open(const QUrl &url) = 0;
};

// The desktop's browser and viewers (QDesktopServices).
std::unique_ptr<UrlOpener> makeDesktopOpener();

} // namespace velano::admin
