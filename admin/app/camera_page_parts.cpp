/*
 * Holds what the two camera test pages share. CameraThread moves a worker onto its own QThread and
 * tears it down by queueing a stop call that also quits the thread, then waiting. placeControl
 * builds a settings-form control's widget and records it in the views.
 */
#include "camera_page_parts.h"

#include "admin_form.h"
#include "admin_language_file.h"
#include "control_widgets.h"
#include "langtext.h"
#include "log.h"

#include <QLabel>
#include <QThread>

namespace velano::admin {

CameraThread::CameraThread(QObject *worker, const QString &name, QObject *owner)
    : m_worker(worker), m_thread(new QThread(owner))
{
    m_thread->setObjectName(name);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

CameraThread::~CameraThread()
{
    finish([] {}, "a camera thread did not end");
}

void CameraThread::finish(const std::function<void()> &stop, const std::string &stuckLog)
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_worker,
        [stop] {
            stop();
            // Quitting after stop on the same thread means wait returns only once stop has run.
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (m_thread->wait(5000)) {
        delete m_worker;
        delete m_thread;
    } else {
        addtolog(stuckLog);
        // The stuck thread is detached from its owner, so the owner's destruction does not delete
        // a running QThread; the worker is not deleted, since it still lives on that thread.
        m_thread->setParent(nullptr);
    }
    // After this, a second finish and the destructor do nothing, and post drops its calls.
    m_worker = nullptr;
    m_thread = nullptr;
}

QWidget *placeControl(ControlViews &views, const char *name, QWidget *parent, QWidget *group)
{
    const ControlSpec *spec = findControl(name);
    QWidget *widget = makeControlWidget(*spec, parent);
    views[spec->name] = ControlView{spec, widget, nullptr, group};
    return widget;
}

QLabel *cameraErrorLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel("Błąd kamery", parent);
    label->setObjectName(name);
    label->setStyleSheet("QLabel { color: #b00000; font-weight: bold; }");
    return label;
}

QString pageText(const AdminForm &form, const char *key, const char *polish)
{
    // The key is looked up in the admin language with the Polish text as default, then converted
    // through the admin charset.
    return QString::fromStdString(adminText(getlangtext(form.adminLanguageFolder(), key, polish), form.adminCharset()));
}

} // namespace velano::admin
