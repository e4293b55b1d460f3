#include "toolkit/qt/qt_platform_choice.h"

#include <QByteArray>
#include <QtGlobal>

namespace tk::qt {

void ChooseQtPlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return;
    }
    // Qt takes either of these for a Wayland session (a session started by a display manager
    // sets XDG_SESSION_TYPE, a compositor started by hand only WAYLAND_DISPLAY).
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
    if (wayland) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    }
}

}  // namespace tk::qt
