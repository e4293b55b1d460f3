// The top-level widget of a form: it shows the form's persistent image and reports the
// mouse, the close button and moves made from outside to the program.
#pragma once

#include <QWidget>

#include "toolkit/toolkit.h"

namespace tk::qt {

class QtBackend;

class FormWindow final : public QWidget {
  public:
    FormWindow(QtBackend& backend, Form& form);
    // Cuts the window off from its form, which is going away; nothing is reported after.
    void release() { form_ = nullptr; }
    [[nodiscard]] Form* form() const { return form_; }
    // From now on the backend puts the window's picture on the screen itself: Qt paints
    // nothing and only passes on which part of the window was exposed.
    void paintDirectly();
    [[nodiscard]] bool paintsDirectly() const { return direct_; }
    [[nodiscard]] QPaintEngine* paintEngine() const override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    QtBackend& backend_;
    Form* form_;
    bool direct_ = false;
};

}  // namespace tk::qt
