#pragma once

#include "booth_jobs.h"

#include <QTimer>

namespace velano::testing {

// Device work that succeeds at once (on the next turn of the event loop): shots and
// compositions write a small JPEG, prints and sends report success.
class FakeJobs final : public booth::BoothJobs {
public:
    bool findDefaultPrinter() override { return hasPrinter; }
    int initCamera(bool) override { return cameraFault; }
    void takePhoto(const booth::ShotRequest &request, std::function<void(booth::ShotResult)> done) override;
    void showLivePreview(bool visible) override { previewVisible = visible; }
    void compose(const booth::ComposeRequest &request, std::function<void(bool)> done) override;
    void applyEdits(const booth::EditRequest &, std::function<void(bool)> done) override;
    void startPrint(const booth::PrintRequest &request, std::function<void(booth::PrintResult)> done) override;
    void startSend(const booth::SendRequest &, std::function<void(std::optional<int>)> done) override;
    void printerReady() override {}
    void shutdown() override { ++shutdowns; }

    bool hasPrinter = true;
    int cameraFault = 0;
    bool previewVisible = false;
    int shots = 0, compositions = 0, edits = 0, prints = 0, sends = 0, shutdowns = 0;
};

} // namespace velano::testing
