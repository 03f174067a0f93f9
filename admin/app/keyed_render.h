#pragma once

#include "chroma_test_fields.h"
#include "image.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace velano::admin {

// The result view's picture: a test picture keyed with the page's fields and flattened
// onto white, made on a worker thread so that a camera-sized photo never stalls the
// window. Requests made while one runs are merged: only the newest runs next.
class KeyedRender final : public QObject {
    Q_OBJECT
public:
    explicit KeyedRender(QObject *parent);
    ~KeyedRender() override;

    void request(const QString &file, const ChromaFields &fields);
    bool busy() const { return m_watcher.isRunning() || m_next.has_value(); }

signals:
    // The keyed picture, or a null picture and the reason it could not be made.
    void rendered(const QImage &picture, const QString &error);

private:
    struct Job {
        QString file;
        ChromaFields fields;
    };
    struct Result {
        QImage picture;
        QString error;
    };
    void start(const Job &job);
    void finished();

    QFutureWatcher<Result> m_watcher;
    std::optional<Job> m_next;
};

// An RGB picture of the core's image type from a QImage (any format).
imaging::Image fromQImage(const QImage &image);

} // namespace velano::admin
