#pragma once

#include <string>
#include <vector>

namespace velano::testing {

struct RunResult {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), optionally feeding standard input.
RunResult run(const std::vector<std::string> &argv, const std::string &input = "");

// Runs velano-tool with the given arguments.
RunResult runTool(const std::vector<std::string> &args, const std::string &input = "");

} // namespace velano::testing
