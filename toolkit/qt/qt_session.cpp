// Starting with the session on a Linux desktop: an XDG autostart entry, PAKILO.desktop,
// that starts the running executable, with the program folder's icon when it has one.
#include <QCoreApplication>
#include <QFileInfo>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/xdg_autostart.h"

namespace tk::qt {

namespace {
constexpr const char* kEntryName = "PAKILO";
}

bool QtBackend::startsWithSession() {
    return xdg::EntryExists(xdg::AutostartFolder(), kEntryName);
}

bool QtBackend::setStartWithSession(bool on) {
    const std::filesystem::path folder = xdg::AutostartFolder();
    if (!on) return xdg::RemoveEntry(folder, kEntryName);
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    const QFileInfo icon(QCoreApplication::applicationDirPath() + QStringLiteral("/PAKILO.png"));
    const std::string iconPath = icon.isFile() ? icon.absoluteFilePath().toStdString() : "";
    return xdg::WriteEntry(folder, kEntryName, xdg::DesktopEntry(kEntryName, exe, iconPath));
}

}  // namespace tk::qt
