#pragma once

#include "booth_flow.h"
#include "effects.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace velano::booth {

// The device work of a visit: the camera, composition, printing and sending. Each call
// starts a job and returns at once; its result comes back through the callback, later,
// on the UI thread (never from inside the call).
class BoothJobs {
public:
    virtual ~BoothJobs() = default;

    // Start-up: the default printer (false: none, the booth shows status 14) and the
    // camera "canon" chooses (a failure code 2 or 8, or 0).
    virtual bool findDefaultPrinter() = 0;
    virtual int initCamera(bool canon) = 0;

    virtual void takePhoto(const ShotRequest &request, std::function<void(ShotResult)> done) = 0;
    // The camera's live picture over the browser.
    virtual void showLivePreview(bool visible) = 0;
    virtual void compose(const ComposeRequest &request, std::function<void(bool ok)> done) = 0;
    virtual void applyEdits(const EditRequest &request, std::function<void(bool ok)> done) = 0;
    // The result carries the request's id.
    virtual void startPrint(const PrintRequest &request, std::function<void(PrintResult)> done) = 0;
    // Several sends may run at once; each call's done gets its own send's statusCode (as
    // SendResult holds it).
    virtual void startSend(const SendRequest &request, std::function<void(std::optional<int> statusCode)> done) = 0;

    // The idle watch found the default printer able to print: a sheet waiting to be
    // printed again (its job was aborted or stopped) may go now.
    virtual void printerReady() = 0;

    // Shutdown: the live view ends and the camera is released.
    virtual void shutdown() = 0;
};

} // namespace velano::booth
