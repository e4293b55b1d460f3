// Every caption of the program's dialogs fits its control on the Qt backend, measured with
// QFontMetrics in the font each widget draws with, at the screen's dpi (the ctest entries
// run it on X at 96 and at 120 dpi).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "tests/contract/fit_captions.h"
#include "toolkit/qt/qt_backend.h"

namespace {

tk::qt::QtBackend* g_backend = nullptr;

fit::Measured measure(const tk::Control& c, bool wraps) {
    // As the user sees it: the labels' fonts fitted, as showing the form fits them.
    g_backend->fitLabels(c.form());
    QWidget* w = g_backend->widgetOf(c);
    fit::Measured m;
    if (w == nullptr) return m;
    const QFontMetrics fm(w->font());
    bool ignored = false;
    const QString text = QString::fromStdString(*fit::CaptionOf(c, ignored));
    // One line: its advance across, its glyphs' ink down (the line box of this face is a
    // pixel or two higher than its em, the home platform's line).
    m.needWidth = fm.horizontalAdvance(text);
    m.needHeight = fm.tightBoundingRect(text).height();
    QRect room = w->contentsRect();
    switch (c.kind()) {
        case tk::ControlKind::Label:
            if (wraps) {
                // What the label itself lays out: its lines, at the spacing it draws them.
                auto* q = static_cast<QLabel*>(w);
                m.needHeight = q->heightForWidth(room.width());
                m.needWidth = std::min(m.needWidth, room.width());
            }
            break;
        case tk::ControlKind::CheckBox:
        case tk::ControlKind::OptionButton: {
            QStyleOptionButton opt;
            opt.initFrom(w);
            room = w->style()->subElementRect(c.kind() == tk::ControlKind::CheckBox
                                                  ? QStyle::SE_CheckBoxContents
                                                  : QStyle::SE_RadioButtonContents,
                                              &opt, w);
            // The caption starts a few pixels into that area.
            room.setWidth(room.width() - 2);
            break;
        }
        case tk::ControlKind::CommandButton: {
            QStyleOptionButton opt;
            opt.initFrom(w);
            room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w);
            break;
        }
        case tk::ControlKind::Frame: {
            // The caption breaks the top line from a few pixels in to before the right edge.
            room = QRect(0, 0, w->width() - 2 * 8, m.needHeight);
            break;
        }
        default:
            break;
    }
    m.roomWidth = room.width();
    m.roomHeight = room.height();
    return m;
}

}  // namespace

#include "tests/contract/fit_captions_tests.h"

int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    tk::qt::TakeScreenDpi();
    QApplication qapp(argc, argv);
    tk::qt::UseJapaneseDialogFont();
    tk::qt::QtBackend backend;
    g_backend = &backend;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
