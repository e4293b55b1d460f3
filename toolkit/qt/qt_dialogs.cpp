// The modal dialogs: the message box, the popup menu and the folder picker, each in a loop
// of its own that quit() closes.
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
    readyDialogs();
    QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    const ModalScope scope(modals_, &box);
    box.exec();
}

Menu* QtBackend::popupMenu(Form& owner, Menu& root) {
    if (quit_) return nullptr;
    readyDialogs();
    QMenu menu(realise(owner));  // the menu belongs to its owner's window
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
    QAction* picked = menu.exec(menuPoint(menu.sizeHint()));
    auto it = chosen.find(picked);
    return it == chosen.end() ? nullptr : it->second;
}

std::string QtBackend::browseForFolder(WindowHandle owner, const std::string& initial,
                                       const std::string& title) {
    if (quit_) return {};
    readyDialogs();
    Form* f = formOf(owner);
    QWidget* parent = f != nullptr ? windowOf(*f) : nullptr;
    // As the home platform's picker does: the tree shows the initial folder's parent with the
    // initial folder itself selected, so that OK at once gives it back.
    QFileDialog dialog(parent, toQString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!initial.empty()) {
        const QFileInfo start(QString::fromStdString(ToNativePath(initial).string()));
        const QDir above = start.absoluteDir();
        if (start.isDir() && above != QDir(start.absoluteFilePath())) {
            dialog.setDirectory(above);
            dialog.selectFile(start.fileName());
        } else {
            dialog.setDirectory(start.absoluteFilePath());
        }
    }
    const ModalScope scope(modals_, &dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return {};
    return FromNativePath(chosen.first().toStdString());
}

}  // namespace tk::qt
