/*
 * Installs handlers for SIGTERM, SIGINT and SIGHUP that only write one byte into a socket pair. A
 * QSocketNotifier on the other end wakes the event loop, where readSignal emits
 * terminationRequested.
 */
#include "termination_watcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace velano::signpad {
namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_pipe[0], &byte, 1);
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject *parent) : QObject(parent)
{
    // The pair is a single global that the handler reaches, so a second watcher would overwrite
    // it.
    if (g_pipe[0] != -1)
        throw std::logic_error("TerminationWatcher: only one per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        throw std::runtime_error("TerminationWatcher: socketpair failed");
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationWatcher::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets calls that a signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

TerminationWatcher::~TerminationWatcher()
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::signal(sig, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationWatcher::readSignal()
{
    char byte = 0;
    // Reads one byte per wake-up; bytes left by further signals make the notifier fire again.
    [[maybe_unused]] ssize_t n = ::read(g_pipe[1], &byte, 1);
    emit terminationRequested();
}

} // namespace velano::signpad
