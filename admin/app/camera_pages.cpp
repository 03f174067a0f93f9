/*
 * Routes the window's calls to the two camera pages by page name. build creates and remembers the
 * page, press offers a button to each built page, start enters the page just shown and release
 * stops both.
 */
#include "camera_pages.h"

#include "canon_page.h"
#include "webcam_page.h"

namespace velano::admin {

CameraPages::CameraPages(AdminForm &form, AdminUi &ui, ControlViews &views, std::function<void()> refresh,
                         QObject *parent)
    : QObject(parent), m_form(form), m_ui(ui), m_views(views), m_refresh(std::move(refresh))
{
}

QWidget *CameraPages::build(const std::string &pageName, QWidget *parent)
{
    if (pageName == "TabSheet22")
        return m_webcam = new WebcamPage(m_form, m_ui, m_views, m_refresh, parent);
    if (pageName == "TabSheet23")
        return m_canon = new CanonPage(m_form, m_views, m_refresh, parent);
    return nullptr;
}

bool CameraPages::press(const std::string &button)
{
    // The webcam page is asked first; the Canon page sees the button only when the webcam page
    // declines it.
    return (m_webcam && m_webcam->press(button)) || (m_canon && m_canon->press(button));
}

void CameraPages::start(const std::string &pageName)
{
    if (pageName == "TabSheet22" && m_webcam)
        m_webcam->enter();
    else if (pageName == "TabSheet23" && m_canon)
        m_canon->enter();
}

void CameraPages::release()
{
    // The Canon page is released first, so an exception there also skips releasing the webcam.
    try {
        if (m_canon)
            m_canon->release();
        if (m_webcam)
            m_webcam->release();
    } catch (...) {
        // Failures while releasing the cameras are swallowed.
    }
}

} // namespace velano::admin
