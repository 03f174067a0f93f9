#include "browser.h"

#include <QDir>
#include <QEvent>
#include <QMouseEvent>
#include <QList>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include <utility>

namespace velano {
namespace {

// A page whose scripts cannot open boxes in front of the guest, and which goes only to
// the kiosk's own pages.
class QuietPage final : public QWebEnginePage {
public:
    QuietPage(QObject *parent, const std::string &pagesFolder, std::function<void(const QUrl &)> refused)
        : QWebEnginePage(parent),
          m_folder(QDir::cleanPath(QString::fromStdString(pagesFolder)) + '/'),
          m_refused(std::move(refused))
    {
    }

    bool allowed(const QUrl &url) const
    {
        if (url.toString(QUrl::RemoveFragment) == QStringLiteral("about:blank"))
            return true;
        return url.isLocalFile() && url.host().isEmpty() && QDir::cleanPath(url.toLocalFile()).startsWith(m_folder);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (allowed(url))
            return true;
        m_refused(url);
        return false;
    }

    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return true; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &defaultValue, QString *result) override
    {
        *result = defaultValue;
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    QString m_folder;
    std::function<void(const QUrl &)> m_refused;
};

QUrl toUrl(const std::string &text)
{
    if (text == "about:blank")
        return QUrl(QStringLiteral("about:blank"));
    const size_t hash = text.find('#');
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(text.substr(0, hash)));
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(text.substr(hash + 1)), QUrl::TolerantMode);
    return url;
}

class WebEngineBrowser final : public QWebEngineView, public Browser {
public:
    WebEngineBrowser(QWidget *parent, const std::string &pagesFolder) : QWebEngineView(parent)
    {
        auto *quiet = new QuietPage(this, pagesFolder, [this](const QUrl &refused) {
            m_refusedSinceLoad = true;
            refuse(refused);
        });
        m_page = quiet;
        setPage(quiet);
        quiet->setBackgroundColor(Qt::black);
        QWebEngineSettings *s = quiet->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
        setContextMenuPolicy(Qt::NoContextMenu);
        setAttribute(Qt::WA_AcceptTouchEvents);
        setZoomFactor(1.0);

        connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            m_loading = false;
            // A refused navigation ends as a failed load of nothing new: the page the
            // guest sees did not arrive again, so it is not reported again.
            const bool refusedOnly = !ok && std::exchange(m_refusedSinceLoad, false);
            m_document = url().adjusted(QUrl::RemoveFragment);
            // Every address the document had while it loaded, in order: the one it was
            // opened with (a notification the booth sent itself) and any its own script
            // set on arrival, so neither hides the other.
            QList<QUrl> reports = std::exchange(m_pending, {});
            if (!refusedOnly && (reports.isEmpty() || reports.last() != url()))
                reports << url();
            for (const QUrl &reported : reports)
                report(reported);
        });
        connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl &changed) {
            // While a document loads, its addresses wait for the end of the load; a
            // fragment change on the loaded document is reported now, as no load follows.
            if (m_loading || changed.adjusted(QUrl::RemoveFragment) != m_document) {
                if (m_pending.isEmpty() || m_pending.last() != changed)
                    m_pending << changed;
                return;
            }
            if (m_forgetting && !changed.hasFragment()) {
                m_forgetting = false;
                return;
            }
            report(changed);
        });
    }

    QWidget *widget() override { return this; }
    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

    void navigate(const std::string &target) override
    {
        const QUrl next = toUrl(target);
        if (!m_page->allowed(next)) {
            refuse(next);
            return;
        }
        // A fragment on the loaded document: the page stays and only urlChanged follows
        // (nothing at all when the URL is already that one, so it is reported here).
        // Anything else loads the document afresh, so its arrival script runs again.
        if (next.hasFragment() && !m_loading && m_document.isValid() &&
            next.adjusted(QUrl::RemoveFragment) == m_document) {
            if (next == url())
                report(next);
            else
                page()->runJavaScript(
                    QStringLiteral("location.hash = %1;").arg(quoted(next.fragment(QUrl::FullyEncoded))));
            return;
        }
        m_loading = true;
        load(next);
    }

    void forgetFragment() override
    {
        if (!url().hasFragment())
            return;
        m_forgetting = true;
        page()->runJavaScript(QStringLiteral("history.replaceState(null, '', location.pathname + location.search);"));
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ChildPolished && focusProxy() && focusProxy() != m_filtered) {
            m_filtered = focusProxy();
            m_filtered->installEventFilter(this);
        }
        return QWebEngineView::event(e);
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        auto *target = static_cast<QWidget *>(watched);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            notifyActivity();
            const auto *mouse = static_cast<QMouseEvent *>(e);
            // A press made from a touch was seen as the touch.
            if (mouse->source() != Qt::MouseEventNotSynthesized)
                return m_eatingTouch || QWebEngineView::eventFilter(watched, e);
            if (e->type() == QEvent::MouseButtonPress && pressed(target, mouse->position()))
                m_eatingClick = true;
            if (m_eatingClick)
                return true;
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (m_eatingClick) {
                if (e->type() == QEvent::MouseButtonRelease)
                    m_eatingClick = static_cast<QMouseEvent *>(e)->buttons() != Qt::NoButton;
                return true;
            }
            break;
        case QEvent::TouchBegin: {
            notifyActivity();
            const auto *touch = static_cast<QTouchEvent *>(e);
            m_eatingTouch = !touch->points().isEmpty() && pressed(target, touch->points().first().position());
            if (m_eatingTouch)
                return true;
            break;
        }
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            // The whole touch that opened the gate stays away from the page.
            if (m_eatingTouch) {
                if (e->type() != QEvent::TouchUpdate)
                    m_eatingTouch = false;
                return true;
            }
            break;
        case QEvent::KeyPress:
            notifyActivity();
            break;
        case QEvent::Wheel:
            if (static_cast<QWheelEvent *>(e)->modifiers() & Qt::ControlModifier)
                return true; // no zoom
            notifyActivity();
            break;
        case QEvent::NativeGesture:
            if (static_cast<QNativeGestureEvent *>(e)->gestureType() == Qt::ZoomNativeGesture)
                return true; // no pinch zoom
            break;
        default:
            break;
        }
        return QWebEngineView::eventFilter(watched, e);
    }

private:
    static QString quoted(const QString &text)
    {
        QString escaped = text;
        escaped.replace('\\', "\\\\").replace('\'', "\\'");
        return '\'' + escaped + '\'';
    }

    void refuse(const QUrl &refused)
    {
        if (m_handlers.refused)
            m_handlers.refused(refused.toString(QUrl::FullyEncoded).toStdString());
    }

    void report(const QUrl &reported)
    {
        if (m_handlers.navigateComplete)
            m_handlers.navigateComplete(reported.toString(QUrl::FullyEncoded).toStdString());
    }

    // A finger or the mouse went down at position of target: the booth decides whether
    // it was the operator's.
    bool pressed(QWidget *target, QPointF position)
    {
        if (!m_handlers.press)
            return false;
        const QPoint inWindow = target->mapTo(window(), position.toPoint());
        return m_handlers.press(inWindow.x(), inWindow.y());
    }

    void notifyActivity()
    {
        if (m_handlers.activity)
            m_handlers.activity();
    }

    Handlers m_handlers;
    QuietPage *m_page = nullptr;
    QUrl m_document;
    QList<QUrl> m_pending;
    QObject *m_filtered = nullptr;
    bool m_loading = false;
    bool m_forgetting = false;
    bool m_refusedSinceLoad = false;
    bool m_eatingClick = false; // a mouse press went to the booth: its moves and release too
    bool m_eatingTouch = false; // a touch went to the booth: the rest of it too
};

} // namespace

Browser *makeBrowser(QWidget *parent, const std::string &pagesFolder)
{
    return new WebEngineBrowser(parent, pagesFolder);
}

} // namespace velano
