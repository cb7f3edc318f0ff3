/*
 * Carries a termination signal out of signal context into the Qt event loop. The handler writes a
 * byte to a pipe, a notifier on its read end wakes the loop, and the lambda there runs the stored
 * request. The notifier needs the application object to exist first.
 */
#include "core/platform/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace core::platform {

namespace {

std::function<void()> g_request;
bool g_running = false;

#ifdef Q_OS_UNIX
int g_pipe[2] = {-1, -1};

// Only what is safe inside a signal handler: one write to a pipe that never blocks.
extern "C" void onTerminationSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void drainPipe()
{
    char bytes[64];
    // The pipe does not block, so read returns -1 once it is empty and the loop ends; several
    // waiting signals thus become one request.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}
#endif

}  // namespace

bool installTerminationSignals(std::function<void()> request)
{
    g_request = std::move(request);
#ifdef Q_OS_UNIX
    if (g_pipe[0] >= 0)
        return true;
    if (!QCoreApplication::instance() || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        // Draining comes before the g_running test: bytes left unread would keep waking the
        // notifier in an event loop the request opens.
        drainPipe();
        if (g_running || !g_request)
            return;
        g_running = true;
        g_request();
        g_running = false;
    });
    // The handlers go in last, when the pipe they write to is already open.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    return true;
#else
    return false;
#endif
}

}  // namespace core::platform
