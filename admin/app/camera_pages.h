#pragma once

#include "admin_form.h"
#include "settings_page.h"

#include <QObject>

#include <functional>
#include <string>

class QWidget;

namespace velano::admin {

class CanonPage;
class WebcamPage;

// The camera test pages "Kamera" and "Canon" as the window sees them: built in place of
// the plain settings pages, started when entered, their buttons, released at closing.
class CameraPages final : public QObject {
    Q_OBJECT
public:
    CameraPages(AdminForm &form, AdminUi &ui, ControlViews &views, std::function<void()> refresh, QObject *parent);

    // The page's widget when it is one of the two ("TabSheet22", "TabSheet23"), else null.
    QWidget *build(const std::string &pageName, QWidget *parent);
    // Runs a camera test button; false when the button is not one of them.
    bool press(const std::string &button);
    void start(const std::string &pageName);
    // Stops and releases whichever camera a page started; never throws.
    void release();

    WebcamPage *webcam() const { return m_webcam; }
    CanonPage *canon() const { return m_canon; }

private:
    AdminForm &m_form;
    AdminUi &m_ui;
    ControlViews &m_views;
    std::function<void()> m_refresh;
    WebcamPage *m_webcam = nullptr;
    CanonPage *m_canon = nullptr;
};

} // namespace velano::admin
