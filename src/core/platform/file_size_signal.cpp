/*
 * Sets SIGXFSZ to be ignored for the whole process, every thread included; outside Unix the call
 * does nothing.
 */
#include "core/platform/file_size_signal.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace core::platform {

void ignoreFileSizeSignal()
{
#ifdef Q_OS_UNIX
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

}  // namespace core::platform
