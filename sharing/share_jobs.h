#pragma once

#include "facebook.h"
#include "share_report.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <string>

namespace velano::sharing {

enum class ShareChannel { Email, Sms, Www, Facebook };

inline constexpr int kStatusSmsFailed = 23;
inline constexpr int kStatusWwwFailed = 25;

const char *channelName(ShareChannel channel); // "email", "sms", "www", "face"

// One send as a send timer asks for it, after the photo was written to photoFile.
struct ShareRequest {
    ShareChannel channel = ShareChannel::Www;
    std::string photoFile; // the finished photo (PrintFile)
    // When set, this file is first copied over photoFile: the e-mail timer sends the
    // screen composition it finds in "tmp/tmp.jpg" under the archive name.
    std::string photoSource;
    std::string address;     // ShareAddress: e-mail address, phone number or Facebook login
    std::string password;    // SharePassword (Facebook only; memory only)
    HelperLauncher launcher; // Facebook: the booth's helper layer (default: execFileAndWait)
    bool viaGallery = true;  // e-mail: the link through the gallery; off: the photo attached
};

struct ShareOutcome {
    ShareChannel channel = ShareChannel::Www;
    int result = 0;          // the operation's own result code
    std::string galleryLink; // the link to remember on the main window ("" when none was built)
    ShareReport report;      // log lines written, trace lines, status codes to set in order
};

// The synchronous core of each send timer: SendEmail; PublishPhoto with the phone number
// (status 23 unless 0); PublishPhoto without one (status 25 unless 0); UploadForFacebook
// then PostToFacebook with "faceopis" (status 24 when posting failed). Blocks for the
// network: call it off the UI thread.
ShareOutcome runShare(const ShareRequest &request);

// The same on the thread pool. With a context, done runs on the context's thread (the UI
// thread for the booth's window) once the send has finished; it is dropped when the
// context is gone by then.
QFuture<ShareOutcome> startShare(ShareRequest request);
void startShare(ShareRequest request, QObject *context, std::function<void(const ShareOutcome &)> done);

} // namespace velano::sharing
