// The signature pad from the command line: what the booth does to it, by hand.
#include "tool_command.h"

#include "signpad_client.h"
#include "text.h"

#include <iostream>

namespace velano::tool {
namespace {

std::string programArg(Args &args)
{
    // --program picks the pad program, else the signpad default. start, running and end all use
    // this, so each can aim at another program the same way.
    return args.option("--program").value_or(signpad::defaultSignpadProgram());
}

Registration start({"signpad start", "signpad start THUMBNAIL [--program PATH]   (prints started, running or failed)",
                    [](Args &args) {
                        const std::string program = programArg(args);
                        const std::string thumbnail = args.take("THUMBNAIL");
                        args.finish();
                        const signpad::SignpadStart result = signpad::startSignpad(program, thumbnail);
                        // Started and AlreadyRunning both count as success. Failed, and any value
                        // not listed, reaches the "failed" line with exit status 1.
                        switch (result.result) {
                        case signpad::StartResult::Started:
                            std::cout << "started\n";
                            return 0;
                        case signpad::StartResult::AlreadyRunning:
                            std::cout << "running\n";
                            return 0;
                        case signpad::StartResult::Failed:
                            break;
                        }
                        std::cout << "failed\n";
                        return 1;
                    }});

Registration close({"signpad close",
                    "signpad close [--timeout MS]   (asks the pad to save and end; prints saved, save failed, "
                    "not running or no answer)",
                    [](Args &args) {
                        // Without --timeout the wait is 5000 milliseconds.
                        const std::string timeout = args.option("--timeout").value_or("5000");
                        args.finish();
                        // Text that does not parse becomes -1, so it is refused together with zero
                        // and negative numbers.
                        const int ms = parseInt(timeout, -1);
                        if (ms <= 0)
                            throw UsageError("MS must be a positive number of milliseconds: " + timeout);
                        std::string detail;
                        // detail receives any extra words the wait reports. They follow the
                        // outcome's name after ": " only when there are some, and only Saved gives
                        // exit status 0.
                        const signpad::CloseOutcome outcome = signpad::requestCloseAndWait(ms, &detail);
                        std::cout << signpad::closeOutcomeName(outcome) << (detail.empty() ? "" : ": " + detail)
                                  << "\n";
                        return outcome == signpad::CloseOutcome::Saved ? 0 : 1;
                    }});

Registration running({"signpad running", "signpad running [--program PATH]   (prints 1 when a pad runs, else 0)",
                      [](Args &args) {
                          const std::string program = programArg(args);
                          args.finish();
                          // The answer is printed as 1 or 0, and the exit status is 0 either way.
                          std::cout << (signpad::isSignpadRunning(program) ? "1" : "0") << "\n";
                          return 0;
                      }});

Registration end({"signpad end", "signpad end [--program PATH]   (ends every pad without saving; prints 1 if one ran)",
                  [](Args &args) {
                      const std::string program = programArg(args);
                      args.finish();
                      // Prints whether a pad was running to be ended; the exit status stays 0 even
                      // when none was.
                      std::cout << (signpad::endSignpads(program) ? "1" : "0") << "\n";
                      return 0;
                  }});

} // namespace
} // namespace velano::tool
