/*
 * Supplies the desktop UrlOpener, handing each address straight to QDesktopServices and returning
 * whether it opened.
 */
#include "url_opener.h"

#include <QDesktopServices>

namespace velano::admin {
namespace {

class DesktopOpener final : public UrlOpener {
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

std::unique_ptr<UrlOpener> makeDesktopOpener()
{
    return std::make_unique<DesktopOpener>();
}

} // namespace velano::admin
