// The modal dialogs: the message box, the popup menu and the folder picker, each in a loop
// of its own that quit() closes.
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <map>

#include "toolkit/paths.h"
#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_forms.h"

namespace tk::qt {

namespace {
// Keeps a modal dialog in the list of those open while it runs.
class ModalScope {
  public:
    ModalScope(std::vector<QPointer<QWidget>>& list, QWidget* w) : list_(list) {
        list_.emplace_back(w);
    }
    ~ModalScope() { list_.pop_back(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    std::vector<QPointer<QWidget>>& list_;
};
}  // namespace

void QtBackend::messageBox(const std::string& text, const std::string& caption) {
    if (quit_) return;
    QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    const ModalScope scope(modals_, &box);
    box.exec();
}

Menu* QtBackend::popupMenu(Form& owner, Menu& root) {
    if (quit_) return nullptr;
    QMenu menu(windowOf(owner));
    std::map<QAction*, Menu*> chosen;
    for (Menu* m : root.items()) {
        if (!m->visible()) continue;
        if (m->isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(toQString(m->caption()));
        a->setEnabled(m->enabled());
        chosen[a] = m;
    }
    const ModalScope scope(modals_, &menu);
    QAction* picked = menu.exec(QCursor::pos());
    auto it = chosen.find(picked);
    return it == chosen.end() ? nullptr : it->second;
}

std::string QtBackend::browseForFolder(WindowHandle owner, const std::string& initial,
                                       const std::string& title) {
    if (quit_) return {};
    Form* f = formOf(owner);
    QWidget* parent = f != nullptr ? windowOf(*f) : nullptr;
    const QString start = QString::fromStdString(ToNativePath(initial).string());
    const QString dir = QFileDialog::getExistingDirectory(parent, toQString(title), start);
    if (dir.isEmpty()) return {};
    return FromNativePath(dir.toStdString());
}

}  // namespace tk::qt
