/*
 * Draws two widgets: a picture with an optional fill and sunken border, and a straight line. Their
 * setters store what to draw and call update(); the paint handlers read that state back when Qt
 * repaints, so several changes in a row can end in one paint.
 */
#include "toolkit/qt/qt_widgets.h"

#include "toolkit/qt/qt_backend.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace tk::qt {

void PictureWidget::show(Picture picture, std::optional<QColor> background, bool border) {
    // Converted before the move below empties the parameter. A null icon_ sends paintEvent to the
    // picture's raw pixels instead.
    icon_ = picture && picture->isIcon() ? toPixmap(picture) : QPixmap();
    picture_ = std::move(picture);
    background_ = background;
    border_ = border;
    setAttribute(Qt::WA_TranslucentBackground, !background_.has_value());
    update();
}

void PictureWidget::paintEvent(QPaintEvent* e) {
    (void)e;
    QPainter p(this);
    if (background_) p.fillRect(rect(), *background_);
    const int inset = border_ ? 2 : 0;
    const bool image = picture_ && icon_.isNull() && !picture_->image.empty();
    if (image || !icon_.isNull()) {
        // The picture is drawn unscaled, so the clip cuts off what would run over the border: a
        // bordered 100x50 widget shows at most 96x46 of it.
        p.setClipRect(rect().adjusted(inset, inset, -inset, -inset));
        if (image) {
            // A view of the picture's own pixels, alive as long as picture_ holds them.
            const Image& img = picture_->image;
            // RGB32 ignores the top byte of each pixel, so the picture is drawn opaque.
            const QImage view(reinterpret_cast<const uchar*>(img.pixels.data()), img.width,
                              img.height, static_cast<qsizetype>(img.width) * 4,
                              QImage::Format_RGB32);
            p.drawImage(inset, inset, view);
        } else {
            p.drawPixmap(inset, inset, icon_);
        }
        p.setClipping(false);
    }
    if (border_) {
        // The sunken look: dark on the top and left, light on the bottom and right.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(105, 105, 105));
        p.drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        p.drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
        p.setPen(QColor(255, 255, 255));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
    // The box of a slanted line covers far more than the line, so clicks pass through to what lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LineWidget::setLine(QPoint from, QPoint to, QColor color, int width) {
    width_ = std::max(1, width);
    color_ = color;
    const int pad = width_;
    // Padding leaves room for the pen's thickness. From (10,20) to (30,20) at width 3, the box
    // starts at (7,17) and the line runs from (3,3) to (23,3) inside it.
    const QRect box = QRect(from, to).normalized().adjusted(-pad, -pad, pad, pad);
    setGeometry(box);
    from_ = from - box.topLeft();
    to_ = to - box.topLeft();
    update();
}

void LineWidget::paintEvent(QPaintEvent* e) {
    (void)e;
    QPainter p(this);
    p.setPen(QPen(color_, width_, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from_, to_);
}

}  // namespace tk::qt
