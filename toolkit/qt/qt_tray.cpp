// The notification-area icon: QSystemTrayIcon, which speaks StatusNotifierItem to a tray
// host on the session bus and docks into an XEmbed system tray where there is none. Its menu
// is filled afresh each time it opens, after the program's Opening event.
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {

QSystemTrayIcon* QtBackend::trayIcon() const {
    return tray_.data();
}

QMenu* QtBackend::trayMenu() const {
    return trayMenu_.data();
}

bool QtBackend::showTrayIcon(Form& owner, Menu& menu, const Picture& icon, const std::string& tip) {
    (void)owner;
    caps_.trayIcon = QSystemTrayIcon::isSystemTrayAvailable();
    if (!caps_.trayIcon || quit_) return false;
    readyDialogs();  // the program's icon stands in for a missing one, the menu is Qt's
    if (!tray_) {
        tray_ = new QSystemTrayIcon();
        trayMenu_ = new QMenu();
        QObject::connect(trayMenu_.data(), &QMenu::aboutToShow, trayMenu_.data(),
                         [this] { fillTrayMenu(); });
        tray_->setContextMenu(trayMenu_.data());
        // The right button opens the context menu by itself; the left one opens it too, as
        // the icon has no other action.
        QObject::connect(tray_.data(), &QSystemTrayIcon::activated, tray_.data(),
                         [this](QSystemTrayIcon::ActivationReason why) {
                             if (why != QSystemTrayIcon::Trigger || !trayMenu_) return;
                             trayMenu_->popup(QCursor::pos());
                         });
    }
    trayRoot_ = &menu;
    const QPixmap pm = toPixmap(icon);
    tray_->setIcon(pm.isNull() ? QApplication::windowIcon() : QIcon(pm));
    tray_->setToolTip(toQString(tip));
    tray_->show();
    return true;
}

void QtBackend::removeTrayIcon() {
    trayRoot_ = nullptr;
    // The icon may be going away from inside one of its own signals (a menu item that ends
    // the program): it is deleted once that is over.
    if (tray_) {
        tray_->hide();
        tray_->deleteLater();
    }
    if (trayMenu_) trayMenu_->deleteLater();
    tray_ = nullptr;
    trayMenu_ = nullptr;
}

void QtBackend::fillTrayMenu() {
    if (trayRoot_ == nullptr || !trayMenu_) return;
    Menu* root = trayRoot_;
    input::trayMenuOpening(*root);
    // Opening may have ended the program or taken the icon away.
    if (trayRoot_ != root || !trayMenu_ || quit_) return;
    trayMenu_->clear();
    for (Menu* m : root->items()) {
        if (!m->visible()) continue;
        if (m->isSeparator()) {
            trayMenu_->addSeparator();
            continue;
        }
        QAction* a = trayMenu_->addAction(toQString(m->caption()));
        a->setEnabled(m->enabled());
        if (m->checked()) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        // The item is chosen once the menu has closed, as the platform's own menus report it.
        QObject::connect(a, &QAction::triggered, trayMenu_.data(), [this, root, m] {
            if (trayRoot_ == root) input::trayItemChosen(*m);
        });
    }
}

}  // namespace tk::qt
