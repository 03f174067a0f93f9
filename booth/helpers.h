#pragma once

#include <string>
#include <vector>

namespace velano::booth {

// A helper program the booth starts: the command line as the booth logs it, and the
// same as a program path and arguments, which is how it is run (no shell involved).
struct HelperCommand {
    std::string commandLine;
    std::string program;
    std::vector<std::string> arguments;
};

// Process names are compared without a ".exe" suffix.
inline constexpr const char *kSignaturePadProgram = "kvsign";
inline constexpr const char *kPrintHelperProgram = "kvDoIt";
inline constexpr const char *kSignaturePadWindowTitle = "kvsignt";

// The program folder below ends with "/" (see programFolder()).

// The signature pad: a quote, the program folder and "kvsign", a quote, a blank and
// the file name of the chosen pattern's thumbnail (for example img3.jpg).
// Rules: started hidden, not waited for, and only when no pad is running; closed by a
// close message to its window "kvsignt" on GoToNextPage from the signature page, ended
// as a process on other page changes.
HelperCommand signaturePadCommand(const std::string &programFolder, const std::string &selectedFrame);

// The print helper: a quote, the program folder and "kvDoIt", a quote and one blank,
// nothing more (the job is in "tmp/param.dat"). Rules: started visible and waited for,
// unless one already runs; the booth waits at most a minute, then goes on without it
// (the helper keeps running); the inactivity time-out does not count meanwhile.
HelperCommand printHelperCommand(const std::string &programFolder);
inline constexpr int kHelperWaitMilliseconds = 60000;

} // namespace velano::booth
