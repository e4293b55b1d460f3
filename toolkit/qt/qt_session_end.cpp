// SIGTERM and SIGHUP, which a Linux session sends when it ends, run the program's session
// end inside the event loop and then end the program. The handler only writes one byte to
// a pipe (all a signal handler may safely do); the loop reads it like any other event.
#include "toolkit/qt/qt_session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

#include "toolkit/session_end.h"
#include "toolkit/toolkit.h"

namespace tk::qt {

namespace {
int g_pipe[2] = {-1, -1};

extern "C" void onSessionSignal(int) {
    const char byte = 1;
    const ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written;  // a full pipe already holds a wake-up
}
}  // namespace

void InstallSessionEndSignals() {
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Owned by the application object, so it goes when the program ends.
    auto* notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        tk::Application::current().dispatch([] {
            tk::RunSessionEnd();
            tk::End();
        });
    });
    struct sigaction action {};
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace tk::qt
