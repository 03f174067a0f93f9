#pragma once

// What the two camera test pages share: the camera's own thread, a control of the
// settings form placed on a page, and the "Błąd kamery" label.

#include "settings_page.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QLabel;
class QThread;

namespace velano::admin {

class AdminForm;

// Runs a page's camera worker on a thread of its own. Calls are queued to the worker and
// return at once; the worker answers by signal.
class CameraThread {
public:
    // Takes the worker (made without a parent) and starts the thread.
    CameraThread(QObject *worker, const QString &name, QObject *owner);
    ~CameraThread();
    CameraThread(const CameraThread &) = delete;
    CameraThread &operator=(const CameraThread &) = delete;

    template <typename Call> void post(Call call)
    {
        if (m_worker)
            QMetaObject::invokeMethod(m_worker, std::move(call), Qt::QueuedConnection);
    }
    // Runs stop on the worker's thread, then ends the thread and frees the worker. Waits
    // at most five seconds: a device that does not answer must not keep the window from
    // closing (the thread is then left to end by itself, and logged).
    void finish(const std::function<void()> &stop, const std::string &stuckLog);
    bool running() const { return m_thread != nullptr; }

private:
    QObject *m_worker = nullptr;
    QThread *m_thread = nullptr;
};

// A control of the settings form on a page, entered into the window's views.
QWidget *placeControl(ControlViews &views, const char *name, QWidget *parent, QWidget *group = nullptr);

// The red "Błąd kamery" shown while no camera runs.
QLabel *cameraErrorLabel(const char *name, QWidget *parent);
// A short text of the camera pages in the admin language (key, Polish default).
QString pageText(const AdminForm &form, const char *key, const char *polish);

} // namespace velano::admin
