/*
 * Carries out one guest send on a chosen channel and gathers its result, gallery link and report
 * into a ShareOutcome. runShare is the blocking core: it may first copy photoSource over
 * photoFile, then calls the channel's senders and records failure statuses in the report. The
 * startShare overloads run it on the thread pool, the second handing the outcome to a callback on
 * a context's thread.
 */
#include "share_jobs.h"

#include "atomic_file.h"
#include "email.h"
#include "gallery_upload.h"
#include "paths.h"
#include "text.h"
#include "settings.h"
#include "sms_gateway.h"
#include "url_encode.h"

#include <QtConcurrent/QtConcurrent>

#include <exception>

namespace velano::sharing {
namespace {

// The link text of the WWW upload; not used without a phone number.
std::string wwwLinkText(const std::string &photoFile)
{
    // The anchor's href is kLinkPlaceholder and its text is the photo's file name from fileNameOf.
    return std::string("<a href=\"") + kLinkPlaceholder + "\">" + fileNameOf(photoFile) + "</a>";
}

int failureStatus(ShareChannel channel)
{
    switch (channel) {
    case ShareChannel::Email:
        return kStatusEmailFailed;
    case ShareChannel::Sms:
        return kStatusSmsFailed;
    case ShareChannel::Www:
        return kStatusWwwFailed;
    case ShareChannel::Facebook:
        return kStatusFacebookFailed;
    }
    // Reached only for a value outside the four enumerators; such a value is reported as a WWW
    // failure.
    return kStatusWwwFailed;
}

} // namespace

const char *channelName(ShareChannel channel)
{
    switch (channel) {
    case ShareChannel::Email:
        return "email";
    case ShareChannel::Sms:
        return "sms";
    case ShareChannel::Www:
        return "www";
    case ShareChannel::Facebook:
        return "face";
    }
    // "?" likewise covers values outside the enum, so note and log lines always get some text.
    return "?";
}

ShareOutcome runShare(const ShareRequest &request)
{
    ShareOutcome outcome;
    outcome.channel = request.channel;
    ShareReport &report = outcome.report;
    try {
        // The copy happens before any channel runs, so a failed read or write lands in the catch
        // below as a failed send.
        if (!request.photoSource.empty())
            writeFileAtomically(request.photoFile, readFileBytes(request.photoSource));
        switch (request.channel) {
        case ShareChannel::Email:
            outcome.result =
                SendEmail(request.photoFile, request.address, report, outcome.galleryLink, request.viaGallery);
            break;
        case ShareChannel::Sms:
            // The phone number goes in as the address and the placeholder as the message; a
            // non-zero result adds the SMS failure status after whatever PublishPhoto set.
            outcome.result =
                PublishPhoto(request.address, kLinkPlaceholder, request.photoFile, report, outcome.galleryLink);
            if (outcome.result != 0)
                report.setStatus(kStatusSmsFailed);
            break;
        case ShareChannel::Www:
            outcome.result =
                PublishPhoto("", wwwLinkText(request.photoFile), request.photoFile, report, outcome.galleryLink);
            if (outcome.result != 0)
                report.setStatus(kStatusWwwFailed);
            break;
        case ShareChannel::Facebook: {
            UploadForFacebook(request.photoFile, report, outcome.galleryLink);
            const std::string description = getfieldbyini("faceopis", "Velano");
            // The gallery link filled in by UploadForFacebook is URL-encoded before posting; a
            // failed post becomes result 1.
            const bool failed = PostToFacebook(UrlEncodePl(outcome.galleryLink), request.address, description,
                                               request.password, report, request.launcher);
            outcome.result = failed ? 1 : 0;
            if (failed)
                report.setStatus(kStatusFacebookFailed);
            break;
        }
        }
    } catch (const std::exception &e) {
        // Nothing may escape a worker thread: an unexpected error is a failed send.
        report.log(std::string("exprocedure: ") + e.what(), true);
        // -1 marks an exception, apart from the senders' own non-zero codes; runOutboxPass treats
        // any non-zero result as not sent.
        outcome.result = -1;
        report.setStatus(failureStatus(request.channel));
    }
    return outcome;
}

QFuture<ShareOutcome> startShare(ShareRequest request)
{
    return QtConcurrent::run([request = std::move(request)] { return runShare(request); });
}

void startShare(ShareRequest request, QObject *context, std::function<void(const ShareOutcome &)> done)
{
    // The continuation runs on context's thread, and an empty done is tolerated.
    startShare(std::move(request)).then(context, [done = std::move(done)](const ShareOutcome &outcome) {
        if (done)
            done(outcome);
    });
}

} // namespace velano::sharing
