// The form's window: painting the persistent image and reporting the user's actions.
#include "toolkit/qt/qt_form_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {

FormWindow::FormWindow(QtBackend& backend, Form& form) : backend_(backend), form_(&form) {
    // The whole window is painted every time; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void FormWindow::paintDirectly() {
    direct_ = true;
    setAttribute(Qt::WA_PaintOnScreen);
}

QPaintEngine* FormWindow::paintEngine() const {
    return direct_ ? nullptr : QWidget::paintEngine();
}

void FormWindow::paintEvent(QPaintEvent* e) {
    if (form_ == nullptr) return;
    // A grab renders into a picture of its own, through a painter; only the screen is ours.
    if (direct_ && redirected(nullptr) == nullptr && sharedPainter() == nullptr) {
        const QRect r = e->region().boundingRect();
        backend_.exposed(*form_, {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        return;
    }
    auto* peer = static_cast<FormPeer*>(form_->peer.get());
    QPainter painter(this);
    const QImage* img = (peer != nullptr && !peer->presented.isNull()) ? &peer->presented : nullptr;
    QRegion rest(rect());
    if (img != nullptr) {
        // One upload of the whole image, not clipped to the outline: the window's shape
        // already cuts it, and a clipped paint costs one upload per rectangle.
        painter.drawImage(QPoint(0, 0), *img);
        rest -= QRect(QPoint(0, 0), img->size());
    }
    if (!rest.isEmpty()) {
        painter.setClipRegion(rest);
        painter.fillRect(rect(), toQColor(form_->backColor()));
    }
}

void FormWindow::mousePressEvent(QMouseEvent* e) {
    if (form_ == nullptr) return;
    MouseButton b;
    switch (e->button()) {
        case Qt::LeftButton:
            b = MouseButton::Left;
            break;
        case Qt::RightButton:
            b = MouseButton::Right;
            break;
        case Qt::MiddleButton:
            b = MouseButton::Middle;
            break;
        default:
            return;
    }
    int32_t shift = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) shift |= 1;
    if (m & Qt::ControlModifier) shift |= 2;
    if (m & Qt::AltModifier) shift |= 4;
    const QPointF pos = e->position();
    const float x = static_cast<float>(pos.x()) * backend_.twipsPerPixelX();
    const float y = static_cast<float>(pos.y()) * backend_.twipsPerPixelY();
    input::mouseDown(*form_, b, shift, x, y);
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The window stays: the program decides, and unloading the form takes it away.
    e->ignore();
    if (form_ != nullptr) input::closeRequested(*form_);
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (form_ == nullptr) return;
    backend_.learnFrame(*form_);
    auto* peer = static_cast<FormPeer*>(form_->peer.get());
    if (peer == nullptr || !isVisible()) return;
    const QPoint at = frameGeometry().topLeft();
    // Only moves made by someone else (the user, the window manager) are news to the model.
    if (peer->applied && peer->applied->topLeft() == at) return;
    if (peer->applied) peer->applied->moveTopLeft(at);
    input::formMoved(*form_, static_cast<float>(at.x()) * backend_.twipsPerPixelX(),
                     static_cast<float>(at.y()) * backend_.twipsPerPixelY());
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (form_ != nullptr) backend_.learnFrame(*form_);
}

void FormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (form_ != nullptr) backend_.learnFrame(*form_);
}

void FormWindow::keyPressEvent(QKeyEvent* e) {
    if (form_ != nullptr && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        for (Control* c : form_->controls()) {
            if (c->kind() != ControlKind::CommandButton) continue;
            auto* b = static_cast<CommandButton*>(c);
            if (b->isDefault() && b->shown() && b->enabled()) {
                input::buttonClicked(*b);
                return;
            }
        }
    }
    QWidget::keyPressEvent(e);
}

}  // namespace tk::qt
