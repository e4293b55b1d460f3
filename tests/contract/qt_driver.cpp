// Drives the Qt backend as a user would: through its real widgets, with the modal dialogs
// answered from a timer while they run their own loops.
#include "tests/contract/qt_driver.h"

#include <xcb/shape.h>
#include <QAbstractButton>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "toolkit/qt/qt_forms.h"
#include "toolkit/x11/xcb_util.h"

namespace contract {

namespace {
// One QApplication for the whole test run; each test gets a backend of its own.
QApplication& qapp() {
    // QApplication keeps a reference to argc and the pointers in argv for as long as it lives, so
    // these are static, not locals of the first call.
    static int argc = 1;
    static char name[] = "contract_qt";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        // Qt reads this variable while the application is being constructed, so it has to be set
        // before that. A value given from outside wins; an empty one counts as not set.
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) {
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        }
        auto* a = new QApplication(argc, argv);
        // Otherwise closing the last open form would ask the application to quit, while the same
        // application has to serve the tests that follow.
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

}  // namespace

// Members are constructed in the order of their declaration, so appFirst_ has to stay above
// backend_ in the class for this to run in time.
QtDriver::AppFirst::AppFirst() {
    (void)qapp();
}

QtDriver::QtDriver() {
    watcher_ = new QTimer();
    watcher_->setInterval(5);
    // The timer also fires inside the nested loops of menus and message boxes, which is how they
    // get answered while the code that opened them is still waiting.
    QObject::connect(watcher_, &QTimer::timeout, [this] { answerModals(); });
    watcher_->start();
}

QtDriver::~QtDriver() {
    // The timer goes first, since its lambda holds `this` and must not run once the members are
    // being destroyed. backend_ is still alive for the deletions that follow.
    delete watcher_;
    // Widgets of unloaded forms are deleted once their events are over: now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Deals with one modal per tick. An open popup menu is looked at before a message box, and while
// there is one the box has to wait.
void QtDriver::answerModals() {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (!menu->isVisible()) return;
        // A menu uses up one queued caption even when no entry matches it. With an empty queue the
        // menu is dismissed.
        const std::string answer = popupAnswers_.empty() ? std::string() : popupAnswers_.front();
        if (!popupAnswers_.empty()) popupAnswers_.pop_front();
        QAction* pick = nullptr;
        // There is no break, so of several entries with the same caption the last one is picked.
        for (QAction* a : menu->actions()) {
            if (!answer.empty() && !a->isSeparator() && a->text().toStdString() == answer) pick = a;
        }
        if (pick == nullptr) {
            menu->close();
            return;
        }
        // Return triggers the active entry through the menu's own key handling, which also closes
        // the menu and so ends its loop.
        menu->setActiveAction(pick);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &press);
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        // The box can still be visible at a later tick, so the mark keeps its text from being
        // recorded twice and its button from being clicked twice.
        if (!box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        boxes_.push_back(box->text().toStdString());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    }
}

// Makes at least one full pass, so runFor(0) still handles what is pending.
void QtDriver::runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents() leaves deferred deletions alone when no event loop is running around it,
        // so widgets given to deleteLater() would pile up without this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        backend_.flushPresents();
    } while (clock.elapsed() < ms);
}

// The condition is tested before the clock, so one that already holds gives true even with ms = 0,
// and one that comes true during the last step still counts.
bool QtDriver::runUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms) return false;
        runFor(5);
    }
    return true;
}

void QtDriver::answerNextPopup(const std::string& caption) {
    popupAnswers_.push_back(caption);
}

// The edit arrives as keystrokes: the changed middle part is selected, then typed over (or
// deleted), so that Qt reports it as the user's own edit.
void QtDriver::userTypes(tk::TextBox& box, const std::string& newText, int32_t caret) {
    (void)caret;  // the caret follows from the keystrokes
    auto* e = qobject_cast<QLineEdit*>(backend_.widgetOf(box));
    if (e == nullptr || !e->isEnabled() || !e->isVisible()) return;
    const QString before = e->text();
    const QString after = QString::fromStdString(newText);
    // Finds the common start and end of both texts. From "abcd" to "abXd", head is 2 and tail is
    // 1, so "c" is selected and "X" typed over it.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    qsizetype tail = 0;
    // The tail may not reach into the head. From "aa" to "aaa", head is 2 and tail has to stay 0,
    // which leaves one "a" to type.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    const QString typed = after.mid(head, after.size() - head - tail);
    e->setSelection(static_cast<int>(head), static_cast<int>(before.size() - head - tail));
    // From "abc" to "ac" nothing is typed and Delete removes the selected "b". With equal texts
    // the selection is empty at the end of the line, where Delete changes nothing.
    if (typed.isEmpty()) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &del);
    } else {
        // The line edit inserts the event's text whatever the key code is, so one event carries
        // the whole string and makes one edit of it.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(e, &key);
    }
}

void QtDriver::userClicks(tk::CommandButton& button) {
    auto* b = qobject_cast<QPushButton*>(backend_.widgetOf(button));
    if (b != nullptr && b->isVisible()) b->click();  // a disabled button ignores it, as it should
}

void QtDriver::userCloses(tk::Form& form) {
    // close() sends the window a close event first; if that is refused, the window stays open.
    if (QWidget* w = backend_.windowOf(form)) w->close();
}

bool QtDriver::windowShown(const tk::Form& form) {
    const QWidget* w = backend_.windowOf(form);
    return w != nullptr && w->isVisible();
}

std::string QtDriver::shownTitle(const tk::Form& form) {
    const QWidget* w = backend_.windowOf(form);
    return w == nullptr ? std::string() : w->windowTitle().toStdString();
}

std::string QtDriver::shownText(const tk::Control& control) {
    QWidget* w = backend_.widgetOf(control);
    // The first cast that fits decides. QAbstractButton covers push buttons, check boxes and
    // option buttons alike; a widget of no listed kind gives an empty string.
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
    return {};
}

int32_t QtDriver::shownValue(const tk::Control& control) {
    // Has to come before the general button case: a QCheckBox is a QAbstractButton too, and
    // isChecked() would report the partly checked state as 1 instead of 2.
    if (auto* c = qobject_cast<QCheckBox*>(backend_.widgetOf(control))) {
        return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(backend_.widgetOf(control)))
        return b->isChecked() ? 1 : 0;
    return 0;
}

std::vector<tk::Rect> QtDriver::shownOutline(const tk::Form& form) {
    std::vector<tk::Rect> out;
    QWidget* w = backend_.windowOf(form);
    if (w == nullptr) return out;
    // Both branches give right and bottom as one past the last pixel: x = 10 with width 20 becomes
    // left 10, right 30.
    if (!backend_.onX11()) {
        // Without X the outline is the widget's mask; what lies outside the window is unseen.
        for (const QRect& r : w->mask() & QRegion(w->rect()))
            out.push_back({r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
        return out;
    }
    xcb_connection_t* c = tk::x11::SharedConnection();  // the connection that made the window
    const auto id = static_cast<xcb_window_t>(w->winId());
    tk::x11::Owned<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, id, XCB_SHAPE_SK_BOUNDING), nullptr));
    // There is no reply when the request fails, for instance because the window is gone; the
    // outline is then empty.
    if (!r) return out;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i) {
        out.push_back(
            {rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
    }
    return out;
}

uint64_t QtDriver::presents(const tk::Form& form) {
    backend_.flushPresents();
    return backend_.presents(form);
}

void QtDriver::userClicks(tk::OptionButton& option) {
    auto* b = qobject_cast<QAbstractButton*>(backend_.widgetOf(option));
    if (b != nullptr && b->isVisible()) b->click();
}

void QtDriver::userClicks(tk::CheckBox& check) {
    auto* b = qobject_cast<QAbstractButton*>(backend_.widgetOf(check));
    if (b != nullptr && b->isVisible()) b->click();
}

// What Qt emits when the user picks an entry of the list.
void QtDriver::userPicks(tk::ComboBox& combo, int32_t index) {
    auto* c = qobject_cast<QComboBox*>(backend_.widgetOf(combo));
    if (c != nullptr && c->isVisible() && c->isEnabled()) {
        // setCurrentIndex() does not emit activated(), which Qt keeps for the user's choice, so it
        // is emitted by hand. The index is set first so that handlers already see the new entry.
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
}

// win32_driver.cpp defines the same function, so a test program links one of the two and gets its
// backend that way.
std::unique_ptr<Driver> MakeDriver() {
    return std::make_unique<QtDriver>();
}

}  // namespace contract

namespace contract {

// The icon's host asks for the menu (aboutToShow, as a StatusNotifierItem host's request
// or an XEmbed click raises it), then the user picks an entry.
std::string QtDriver::userOpensTray(const std::string& choice) {
    QMenu* menu = backend_.trayMenu();
    if (backend_.trayIcon() == nullptr || menu == nullptr) return {};
    // Handlers of this signal may still change the entries, so it comes before they are read.
    Q_EMIT menu->aboutToShow();
    std::string shown;
    QAction* pick = nullptr;
    for (QAction* a : menu->actions()) {
        const std::string text = a->isSeparator() ? "-" : a->text().toStdString();
        // A checked "A", a separator and "B" give "✓A|-|B". The choice is compared without the
        // check mark, and the first match wins.
        if (!shown.empty()) shown += "|";
        shown += (a->isChecked() ? "✓" : "") + text;
        if (pick == nullptr && !choice.empty() && !a->isSeparator() && text == choice) pick = a;
    }
    // A disabled entry is listed in the result but not triggered.
    if (pick != nullptr && pick->isEnabled()) pick->trigger();
    QCoreApplication::processEvents();
    return shown;
}

}  // namespace contract
