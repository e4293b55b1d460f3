// The Linux executable: the program on the Qt backend.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include "app/program.h"
#include "resources/resources.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_platform_choice.h"
#include "toolkit/qt/qt_session_end.h"

namespace {
// The program speaks Japanese whatever the locale: so do Qt's own dialogs and buttons (the
// folder picker, the message box), in Qt's own translations.
void loadJapaneseTranslations(QApplication& qapp) {
    auto* t = new QTranslator(&qapp);
    if (t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(t);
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
    tk::qt::TakeScreenDpi();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PAKILO"));
    // Dialogs come and go; the program itself decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    tk::qt::UseJapaneseDialogFont();

    tk::qt::QtBackend backend;
    // The mascot alone needs neither: they wait for the first dialog, menu or tray icon.
    backend.setDialogSetup([&qapp] {
        loadJapaneseTranslations(qapp);
        setAppIcon();
    });
    tk::Application app(backend);
    tk::qt::InstallSessionEndSignals();
    pakilo::StartProgram(app);
    backend.run();
    return 0;
}
