/*
 * Runs chroma keying of a picture file on a QtConcurrent thread and hands the result back through
 * one QFutureWatcher. request starts a job when idle. While a job runs, it keeps only the newest
 * request in m_next, overwriting older ones, and finished starts that job before it emits
 * rendered.
 */
#include "keyed_render.h"

#include "chroma_key.h"
#include "log.h"
#include "pattern_qt.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace velano::admin {

KeyedRender::KeyedRender(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &KeyedRender::finished);
}

KeyedRender::~KeyedRender()
{
    // Drops the pending job so nothing new is queued, then blocks until the running one ends.
    m_next.reset();
    m_watcher.waitForFinished();
}

void KeyedRender::request(const QString &file, const ChromaFields &fields)
{
    if (m_watcher.isRunning()) {
        m_next = Job{file, fields};
        return;
    }
    start(Job{file, fields});
}

void KeyedRender::start(const Job &job)
{
    // The job is captured by value, so the worker holds its own file name and fields. Errors come
    // back as text in the Result instead of as an exception across threads.
    m_watcher.setFuture(QtConcurrent::run([job]() -> Result {
        try {
            imaging::Image target;
            imaging::ChromaKeyToColour(job.file.toStdString(), target, 0xFFFFFF, job.fields.upp, job.fields.low,
                                       job.fields.soft);
            return {toQImage(target), {}};
        } catch (const std::exception &e) {
            return {QImage(), QString::fromStdString(e.what())};
        }
    }));
}

void KeyedRender::finished()
{
    // The next job starts before rendered goes out, so busy() still reads true while another
    // request is waiting.
    const Result result = m_watcher.result();
    if (!result.error.isEmpty()) {
        addtolog("ChromaKeyToColour: " + result.error.toStdString());
    }
    if (m_next) {
        const Job next = *m_next;
        m_next.reset();
        start(next);
    }
    emit rendered(result.picture, result.error);
}

imaging::Image fromQImage(const QImage &image)
{
    // Converting to RGB888 first gives three bytes per pixel. Rows are copied one at a time
    // because QImage pads each scanline to a multiple of 4 bytes.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    imaging::Image out = imaging::Image::rgb(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(out.row(y), rgb.constScanLine(y), out.rowBytes());
    return out;
}

} // namespace velano::admin
