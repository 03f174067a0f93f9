#pragma once

#include "effects.h"
#include "facebook.h"
#include "share_jobs.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velano::booth {

// The booth's send effect over the sharing services: each SendRequest of the visit flow
// runs as a job off the UI thread, several at once; on each completion (on the thread
// that made this object) the trace lines go to trace and finished receives the request
// and the status code the send left (nullopt when it set none, e.g. an e-mail without an
// address). The gallery link of the last send is remembered, as the main window always did.
class SendEffect {
public:
    using Finished = std::function<void(const SendRequest &request, std::optional<int> statusCode)>;
    using Trace = std::function<void(const std::string &line)>;

    explicit SendEffect(Finished finished, Trace trace = {});
    ~SendEffect();
    SendEffect(const SendEffect &) = delete;
    SendEffect &operator=(const SendEffect &) = delete;

    // The booth's helper layer for the Facebook tool (default: sharing::execFileAndWait).
    void setHelperLauncher(sharing::HelperLauncher launcher) { m_launcher = std::move(launcher); }

    void start(const SendRequest &request);
    const std::string &lastGalleryLink() const { return m_lastGalleryLink; }
    // The link the last finished send built or received ("" when it made none).
    const std::string &linkOfLastSend() const { return m_linkOfLastSend; }

    // How a flow request becomes a sharing request: the e-mail send first copies the
    // screen composition "tmp/tmp.jpg" over the archive file, as its timer always did.
    static sharing::ShareRequest toShareRequest(const SendRequest &request);
    static sharing::ShareChannel toShareChannel(SendChannel channel);

private:
    void completed(const SendRequest &request, const sharing::ShareOutcome &outcome);

    Finished m_finished;
    Trace m_trace;
    sharing::HelperLauncher m_launcher;
    std::string m_lastGalleryLink;
    std::string m_linkOfLastSend;
    // Completions are delivered through this object: none arrives once it is gone.
    std::unique_ptr<QObject> m_context;
};

} // namespace velano::booth
