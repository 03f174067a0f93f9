/*
 * Turns each visit SendRequest into a sharing request and starts it, delivering completions
 * through a private QObject so that destroying this object stops their delivery. Each completion
 * updates the two gallery links, forwards the trace lines and reports the request with its status
 * to the finished callback.
 */
#include "send_effect.h"

#include "paths.h"

namespace velano::booth {

SendEffect::SendEffect(Finished finished, Trace trace)
    : m_finished(std::move(finished)), m_trace(std::move(trace)), m_context(std::make_unique<QObject>())
{
}

SendEffect::~SendEffect() = default;

sharing::ShareChannel SendEffect::toShareChannel(SendChannel channel)
{
    switch (channel) {
    case SendChannel::Email:
        return sharing::ShareChannel::Email;
    case SendChannel::Sms:
        return sharing::ShareChannel::Sms;
    case SendChannel::Www:
        return sharing::ShareChannel::Www;
    case SendChannel::Face:
        return sharing::ShareChannel::Facebook;
    }
    return sharing::ShareChannel::Www;
}

sharing::ShareRequest SendEffect::toShareRequest(const SendRequest &request)
{
    sharing::ShareRequest share;
    share.channel = toShareChannel(request.channel);
    share.photoFile = request.printFile;
    share.address = request.address;
    share.password = request.password;
    share.viaGallery = request.viaGallery;
    if (request.channel == SendChannel::Email)
        share.photoSource = resolvePath("tmp/tmp.jpg").string();
    return share;
}

void SendEffect::start(const SendRequest &request)
{
    sharing::ShareRequest share = toShareRequest(request);
    share.launcher = m_launcher;
    // The lambda holds a copy of the request, so the caller's object need not outlive the send.
    sharing::startShare(std::move(share), m_context.get(),
                        [this, request](const sharing::ShareOutcome &outcome) { completed(request, outcome); });
}

void SendEffect::completed(const SendRequest &request, const sharing::ShareOutcome &outcome)
{
    m_linkOfLastSend = outcome.galleryLink;
    if (!outcome.galleryLink.empty())
        m_lastGalleryLink = outcome.galleryLink;
    if (m_trace) {
        for (const std::string &line : outcome.report.trace)
            m_trace(line);
    }
    // A negative lastStatus becomes nullopt; 0 or above is passed on as the code.
    const int status = outcome.report.lastStatus();
    if (m_finished)
        m_finished(request, status < 0 ? std::nullopt : std::optional<int>(status));
}

} // namespace velano::booth
