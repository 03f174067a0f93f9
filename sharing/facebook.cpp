/*
 * Posts a gallery link through an outside helper program. PostToFacebook checks its inputs and
 * that the tool file exists, builds a Windows-style command line with facebookCommandLine, and
 * runs it through the caller's HelperLauncher or else execFileAndWait. execFileAndWait splits the
 * line with splitWindowsCommandLine and starts the program directly with posix_spawn, with no
 * shell. When asked to wait, it polls for the program's end up to a time limit. Its result comes
 * from the "ExitCode" setting rather than the child's status. splitFacebookAccount separates the
 * login and password of one account argument.
 */
#include "facebook.h"

#include "paths.h"
#include "settings.h"
#include "text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char **environ;

namespace velano::sharing {

std::pair<std::string, std::string> splitFacebookAccount(const std::string &argument)
{
    // Only the first bar splits: "user|pa|ss" gives {"user", "pa|ss"}, and text without a bar is
    // all login with an empty password.
    const size_t bar = argument.find('|');
    if (bar == std::string::npos)
        return {argument, ""};
    return {argument.substr(0, bar), argument.substr(bar + 1)};
}

std::string facebookCommandLine(const std::string &toolPath, const std::string &link, const std::string &login,
                                const std::string &password, const std::string &description)
{
    // Traced: tool "/opt/b/uplfacebook", link "L", login "u", password "p" and no description give
    // "/opt/b/uplfacebook" in quotes, "L" in quotes, then u p hide.
    std::string line = "\"" + toolPath + "\"";
    line += " \"" + link + "\"";
    line += " " + login;
    line += " " + password;
    if (!description.empty())
        line += " \"" + description + "\"";
    line += " hide";
    return line;
}

bool PostToFacebook(const std::string &link, const std::string &login, const std::string &description,
                    const std::string &password, ShareReport &report, const HelperLauncher &launcher)
{
    // Blank or whitespace-only inputs, like a missing tool below, are logged and reported as
    // failure (true) without launching anything.
    if (trim(login).empty() || trim(password).empty() || trim(link).empty()) {
        report.log("*** sendface:  BRAK login, pass, file " + link, true);
        return true;
    }
    const std::string toolPath = programFolder() + kFacebookTool;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(toolPath, ec)) {
        report.log("*** sendface:  BRAK uplfacebook.exe", true);
        return true;
    }
    const std::string commandLine = facebookCommandLine(toolPath, link, login, password, description);
    report.log("*** sendface:  SEND", false);
    // An empty launcher falls back to execFileAndWait, hidden and waiting, so the call blocks for
    // up to its 60 s default.
    const bool ok =
        launcher ? launcher(commandLine, true, true, report) : execFileAndWait(commandLine, true, true, report);
    // Inverted into the booth's sense: a launcher success becomes false.
    return !ok;
}

std::vector<std::string> splitWindowsCommandLine(const std::string &commandLine)
{
    std::vector<std::string> args;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    size_t i = 0;
    while (i < commandLine.size()) {
        const char c = commandLine[i];
        if (c == '\\') {
            size_t slashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < commandLine.size() && commandLine[i] == '"') {
                // Backslashes before a quote are halved: with two, one backslash is kept and the
                // quote is left for the next pass as a delimiter; with three, one backslash and a
                // literal quote are kept and the quote is consumed.
                current.append(slashes / 2, '\\');
                if (slashes % 2) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(slashes, '\\');
            }
            inWord = true;
            continue;
        }
        if (c == '"') {
            // Inside a quoted run, a doubled quote yields one literal quote and stays quoted.
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            // Set even for a bare quote pair, so "" outside text still produces one empty
            // argument.
            inWord = true;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                args.push_back(current);
            current.clear();
            inWord = false;
            ++i;
            continue;
        }
        current += c;
        inWord = true;
        ++i;
    }
    if (inWord)
        args.push_back(current);
    return args;
}

bool execFileAndWait(const std::string &commandLine, bool hidden, bool wait, ShareReport &report, int waitLimitMs)
{
    (void)hidden; // no window of the booth's own to hide it from on this platform
    const std::vector<std::string> args = splitWindowsCommandLine(commandLine);
    pid_t pid = -1;
    bool started = false;
    if (!args.empty()) {
        std::vector<char *> argv;
        argv.reserve(args.size() + 1);
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper reads stdin from /dev/null and inherits the other streams. posix_spawn takes
        // argv[0] as a path with no PATH search.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    if (!wait) {
        // Without waiting, a detached thread reaps the child so it does not stay a zombie; only
        // the start is reported.
        if (started)
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return started;
    }
    int exitCode = -1;
    if (started) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs);
        bool ended = false;
        // Polls every 10 ms without blocking; for example, a 60000 ms limit means at most about
        // 6000 checks.
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) // left running; reap it whenever it ends
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    // The helper's own exit code is replaced by the setting, as the booth always did.
    (void)exitCode;
    // Read whether or not the program started or ended: the default "1", or any text that does not
    // parse, means failure, and only 0 means success.
    const std::string decisive = getfieldbyini("ExitCode", "1");
    report.log("ExecFileAndWait:" + decisive, true);
    return parseInt(decisive, 1) == 0;
}

} // namespace velano::sharing
