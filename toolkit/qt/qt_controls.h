// The few widgets the backend needs beyond Qt's own: buttons whose state only the program
// sets, a picture box and a line.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QPixmap>
#include <QRadioButton>
#include <QWidget>
#include <optional>

#include "toolkit/toolkit.h"

namespace tk::qt {

// A click is reported, but the program decides the new state and then shows it.
class ModelRadioButton final : public QRadioButton {
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};

class ModelCheckBox final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

// A picture box or image control: an optional background, a picture at the top-left of the
// inside and an optional sunken border two pixels wide. It holds the program's picture and
// paints straight from its pixels: a picture in a control that is never shown (the picture
// holder's image boxes) costs no copy. Only an icon is decoded into a pixmap.
class PictureWidget final : public QWidget {
  public:
    explicit PictureWidget(QWidget* parent) : QWidget(parent) {}
    void show(Picture picture, std::optional<QColor> background, bool border);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    Picture picture_;
    QPixmap icon_;
    std::optional<QColor> background_;
    bool border_ = false;
};

// A straight line between two points given in the parent's pixels; the widget covers the
// line's bounding box and lets the mouse through.
class LineWidget final : public QWidget {
  public:
    explicit LineWidget(QWidget* parent);
    void setLine(QPoint from, QPoint to, QColor color, int width);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    QPoint from_, to_;  // in the widget's own pixels
    QColor color_;
    int width_ = 1;
};

}  // namespace tk::qt
