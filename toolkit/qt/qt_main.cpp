// The Linux executable: the program on the Qt backend.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>

#include "app/program.h"
#include "resources/resources.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_platform_choice.h"
#include "toolkit/qt/qt_session_end.h"

namespace {
// Japanese texts need a font that has their glyphs. The dialogs are laid out for the home
// platform's dialog font, about 12 pixels high with lines of about 15: the IPA Gothic faces
// come closest to its metrics, Noto Sans CJK's taller lines would not fit the labels.
void pickJapaneseFont() {
    for (const char* family : {"IPAPGothic", "IPAGothic", "VL PGothic", "VL Gothic",
                               "Noto Sans CJK JP", "Noto Sans JP"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            QFont f(QString::fromLatin1(family));
            f.setPixelSize(12);
            QApplication::setFont(f);
            return;
        }
    }
}
// The program's own icon for every window that has none of its own (menus, message boxes)
// and for the window manager's task switcher.
void setAppIcon() {
    const std::span<const uint8_t> png = AppIconPng();
    QPixmap pm;
    if (!png.empty() && pm.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG")) {
        QApplication::setWindowIcon(QIcon(pm));
    }
}
}  // namespace

int main(int argc, char** argv) {
    // Outlines and pictures are in device pixels: one picture pixel must be one screen pixel.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }
    tk::qt::ChooseQtPlatform();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PAKILO"));
    // Dialogs come and go; the program itself decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    pickJapaneseFont();
    setAppIcon();

    tk::qt::QtBackend backend;
    tk::Application app(backend);
    tk::qt::InstallSessionEndSignals();
    pakilo::StartProgram(app);
    backend.run();
    return 0;
}
