#pragma once

#include "share_report.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velano::sharing {

inline constexpr int kStatusFacebookFailed = 24;
inline constexpr const char *kFacebookTool = "uplfacebook";

// The booth's helper layer: runs a command line (Windows quoting rules), hidden or not,
// waiting for its end or not, and reports success. The booth passes its own; without one
// execFileAndWait below is used.
using HelperLauncher = std::function<bool(const std::string &commandLine, bool hidden, bool wait, ShareReport &report)>;

// A "PrepareFacebook" argument: the login before the first "|", the password after it
// (further "|" characters included).
std::pair<std::string, std::string> splitFacebookAccount(const std::string &argument);

// The tool's command line: the quoted tool path, the quoted link, the login and the
// password unquoted, the quoted description when there is one, and "hide".
std::string facebookCommandLine(const std::string &toolPath, const std::string &link, const std::string &login,
                                const std::string &password, const std::string &description);

// Posts the link through the outside tool. True when posting FAILED (the booth's sense).
// Never writes the password anywhere.
bool PostToFacebook(const std::string &link, const std::string &login, const std::string &description,
                    const std::string &password, ShareReport &report, const HelperLauncher &launcher = {});

// Splits a command line into arguments as a Windows program's start-up code does, so the
// tool gets the same words it would get there; nothing goes through a shell.
std::vector<std::string> splitWindowsCommandLine(const std::string &commandLine);

// Starts the program of the command line and, with wait, waits for it at most 60 s
// (blocking: call it off the UI thread). The decisive value is the helper's exit code
// replaced by the setting "ExitCode" (default "1"); "ExecFileAndWait:" + it goes to the
// log; success when it is 0. Without wait: whether the start succeeded.
bool execFileAndWait(const std::string &commandLine, bool hidden, bool wait, ShareReport &report,
                     int waitLimitMs = 60000);

} // namespace velano::sharing
