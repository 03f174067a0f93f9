/*
 * Fake device jobs: each call bumps its counter, then queues its result with a zero-delay
 * single-shot timer, so the callback runs on a later turn of the event loop and never inside the
 * caller. Shots and compositions write a sample JPEG before reporting; edits, prints and sends
 * only report success.
 */
#include "fake_jobs.h"

#include "atomic_file.h"
#include "clock.h"
#include "frames_library.h"
#include "paths.h"

namespace velano::testing {

void FakeJobs::takePhoto(const booth::ShotRequest &request, std::function<void(booth::ShotResult)> done)
{
    ++shots;
    // The name is built now, before the timer fires, e.g. Img<stamp>_3.jpg for photo number 3.
    const std::string path = resolvePath("tmp").string() + "/Img" + formatStamp(clock().now()) + "_" +
                             std::to_string(request.photoNumber) + ".jpg";
    QTimer::singleShot(0, [path, done] {
        ensureFolder(resolvePath("tmp"));
        writeFileAtomically(path, booth::sampleJpeg());
        done({path, std::nullopt});
    });
}

void FakeJobs::compose(const booth::ComposeRequest &request, std::function<void(bool)> done)
{
    ++compositions;
    QTimer::singleShot(0, [printFile = request.printFile, done] {
        ensureFolder(resolvePath("tmp"));
        writeFileAtomically(resolvePath("tmp/tmp.jpg"), booth::sampleJpeg());
        if (!printFile.empty())
            writeFileAtomically(printFile, booth::sampleJpeg());
        done(true);
    });
}

void FakeJobs::applyEdits(const booth::EditRequest &, std::function<void(bool)> done)
{
    ++edits;
    QTimer::singleShot(0, [done] { done(true); });
}

void FakeJobs::startPrint(const booth::PrintRequest &request, std::function<void(booth::PrintResult)> done)
{
    ++prints;
    // Status 0 and an empty second field, with the request's id and copy count echoed back.
    QTimer::singleShot(0, [done, id = request.id, sheets = request.copies] { done({0, {}, id, sheets}); });
}

void FakeJobs::startSend(const booth::SendRequest &, std::function<void(std::optional<int>)> done)
{
    ++sends;
    QTimer::singleShot(0, [done] { done(0); });
}

} // namespace velano::testing
