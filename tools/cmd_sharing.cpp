// The booth's sends from the command line: e-mail, gallery upload, SMS.
#include "tool_command.h"

#include "share_jobs.h"

#include <iostream>

namespace velano::tool {
namespace {

// Prints "result N", then "status N" for every status code the send set, "link URL"
// when a gallery link was built, and "log TEXT" for every log line it wrote, in order.
// Exit status 0 when the send succeeded, 1 otherwise.
int runAndPrint(const sharing::ShareRequest &request)
{
    const sharing::ShareOutcome outcome = sharing::runShare(request);
    std::cout << "result " << outcome.result << "\n";
    for (const int code : outcome.report.statusCodes)
        std::cout << "status " << code << "\n";
    if (!outcome.galleryLink.empty())
        std::cout << "link " << outcome.galleryLink << "\n";
    for (const std::string &line : outcome.report.logLines)
        std::cout << "log " << line << "\n";
    return outcome.result == 0 ? 0 : 1;
}

Registration sendEmail({"send-email", "send-email ADDRESS FILE   (prints result, status, link and log lines)",
                        [](Args &args) {
                            sharing::ShareRequest request;
                            request.channel = sharing::ShareChannel::Email;
                            request.address = args.take("ADDRESS");
                            request.photoFile = args.take("FILE");
                            args.finish();
                            return runAndPrint(request);
                        }});

Registration upload({"upload", "upload FILE   (the WWW upload; prints result, status, link and log lines)",
                     [](Args &args) {
                         sharing::ShareRequest request;
                         request.channel = sharing::ShareChannel::Www;
                         request.photoFile = args.take("FILE");
                         args.finish();
                         return runAndPrint(request);
                     }});

Registration sendSms({"send-sms", "send-sms PHONE FILE   (upload and SMS; prints result, status, link and log lines)",
                      [](Args &args) {
                          sharing::ShareRequest request;
                          request.channel = sharing::ShareChannel::Sms;
                          request.address = args.take("PHONE");
                          request.photoFile = args.take("FILE");
                          args.finish();
                          return runAndPrint(request);
                      }});

} // namespace
} // namespace velano::tool
