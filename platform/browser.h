#pragma once

#include <functional>
#include <string>

class QWidget;

namespace velano {

// The embedded browser that shows the guest pages. The pages report what the guest did
// by navigating to their own URL with a fragment; the browser reports every completed
// navigation with the full URL, the fragment included.
class Browser {
public:
    struct Handlers {
        std::function<void(const std::string &url)> navigateComplete;
        // A press of a finger or the mouse, in window coordinates. True when it was the
        // operator's (the exit gate's corner): the press, and the touch or click it
        // starts, then never reach the page.
        std::function<bool(int x, int y)> press;
        std::function<void()> activity;                      // the guest touched or typed
        std::function<void(const std::string &url)> refused; // a navigation the allow-list stopped
    };

    virtual ~Browser() = default;
    virtual QWidget *widget() = 0;
    virtual void setHandlers(Handlers handlers) = 0;
    // An absolute file path with an optional "#fragment", or "about:blank".
    virtual void navigate(const std::string &url) = 0;
    // Called once a notification was handled: the page's URL loses its fragment without
    // a report, so that the same notification sent again is seen again.
    virtual void forgetFragment() = 0;
};

// Qt WebEngine: black background, no context menu, no zoom or pinch, touch on (a touch
// is a press as a click is), script alerts suppressed and script errors ignored. The
// browser's widget is owned by parent.
// It goes only to files below pagesFolder and to about:blank: a link or a redirect to
// anywhere else is refused and reported through Handlers::refused, so the kiosk never
// leaves its own pages.
Browser *makeBrowser(QWidget *parent, const std::string &pagesFolder);

} // namespace velano
