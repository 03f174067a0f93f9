/*
 * Runs a child with fork and execvp, without a shell. One poll loop feeds the child's standard
 * input and drains its output and error. Because all three pipes are served together, a child that
 * fills one pipe while the parent writes to another does not deadlock. runTool puts the
 * velano-tool path in front of the arguments.
 */
#include "support/run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace velano::testing {

RunResult run(const std::vector<std::string> &argv, const std::string &input)
{
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program; the dup2 copies on 0, 1 and 2 do
    // not carry the flag, so they survive execvp.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // If execvp fails, the child exits with 127, and status becomes 127.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    size_t written = 0;
    RunResult result;
    pollfd fds[3] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // Empty input closes stdin at once, so the child sees end-of-file, and poll ignores the entry
    // because its fd is -1.
    if (input.empty()) {
        close(in[1]);
        fds[0].fd = -1;
    }
    // The loop ends only when both output pipes have reached end-of-file. A failed poll, such as
    // one interrupted by a signal, is simply retried.
    while (fds[1].fd >= 0 || fds[2].fd >= 0) {
        if (poll(fds, 3, -1) < 0)
            continue;
        if (fds[0].fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // Partial writes move written forward. A failed write or the last byte closes stdin:
            // for example, 10000 bytes may go as 4096, 4096 and 1808.
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n <= 0 || written == input.size()) {
                close(in[1]);
                fds[0].fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            // A read of 0 (end-of-file) or an error closes that stream.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
            } else {
                (i == 1 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RunResult runTool(const std::vector<std::string> &args, const std::string &input)
{
    std::vector<std::string> argv{VELANO_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, input);
}

} // namespace velano::testing
