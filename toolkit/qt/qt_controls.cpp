// Controls on Qt: one widget per visible kind, kept equal to the model's state. State the
// program sets is applied with the widget's signals blocked, so it never returns as an edit.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_form_window.h"
#include "toolkit/qt/qt_widgets.h"

namespace tk::qt {

namespace {
ControlPeer* peerOf(const Control& c) {
    return static_cast<ControlPeer*>(c.peer.get());
}

// Qt counts UTF-16 units, the program counts characters.
int32_t charsBefore(const QString& s, int utf16) {
    utf16 = std::clamp(utf16, 0, static_cast<int>(s.size()));
    return static_cast<int32_t>(s.left(utf16).toUcs4().size());
}

int utf16At(const QString& s, int32_t chars) {
    int i = 0;
    for (int32_t n = 0; n < chars && i < s.size(); ++n) {
        i += (s.at(i).isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    }
    return i;
}

QFont fontOf(const Font& f) {
    QFont q = QApplication::font();
    if (!f.name.empty()) q.setFamilies({toQString(f.name), QApplication::font().family()});
    if (f.size > 0) q.setPointSizeF(static_cast<qreal>(f.size));
    q.setBold(f.bold);
    return q;
}

// A one-line caption that the home platform's narrower half-width kana just fit into its
// label would otherwise lose its last characters to the next line: narrow the font a little.
QFont fitOneLine(QFont font, const QString& text, const QRect& box) {
    const QFontMetrics m(font);
    if (text.contains(QLatin1Char('\n')) || box.height() >= 2 * m.lineSpacing()) return font;
    const int need = m.horizontalAdvance(text);
    if (need <= box.width() || need > box.width() + box.width() / 10) return font;
    font.setStretch(std::max(90, box.width() * 100 / need));
    return font;
}

Qt::Alignment alignmentOf(Align a) {
    switch (a) {
        case Align::Center:
            return Qt::AlignHCenter | Qt::AlignTop;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

void setBackground(QWidget* w, Pixel color, bool opaque) {
    w->setAutoFillBackground(opaque);
    if (opaque) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, toQColor(color));
        w->setPalette(pal);
    }
}
}  // namespace

QWidget* QtBackend::widgetOf(const Control& c) const {
    const ControlPeer* p = peerOf(c);
    return p != nullptr ? p->widget.data() : nullptr;
}

QWidget* QtBackend::parentWidgetFor(const Control& c) const {
    if (c.container() != nullptr) {
        if (QWidget* w = widgetOf(*c.container())) return w;
    }
    return windowOf(c.form());
}

QRect QtBackend::pixelRect(const Control& c) const {
    return {TwipsToPixelsX(c.left()), TwipsToPixelsY(c.top()), TwipsToPixelsX(c.width()),
            TwipsToPixelsY(c.height())};
}

void QtBackend::attach(Control& c) {
    auto peer = std::make_unique<ControlPeer>();
    c.peer = std::move(peer);
    if (c.kind() == ControlKind::Timer) {
        auto* t = static_cast<Timer*>(&c);
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, t] {
            // One tick asks the desktop several questions; one read of its news serves them.
            if (desktop_) desktop_->beginBatch();
            input::timerFired(*t);
            if (desktop_) desktop_->endBatch();
        });
        timers_.insert(timer.get());
        peerOf(c)->timer = std::move(timer);
        applyControl(c, Prop::Interval);
        return;
    }
    createWidget(c);
    QWidget* w = widgetOf(c);
    if (w == nullptr) return;  // lists and menus have nothing to show
    for (Prop p : {Prop::Geometry, Prop::Caption, Prop::Text, Prop::Items, Prop::Value,
                   Prop::Graphic, Prop::Style, Prop::Enabled, Prop::Visible}) {
        applyControl(c, p);
    }
}

void QtBackend::createWidget(Control& c) {
    QWidget* parent = parentWidgetFor(c);
    ControlPeer* peer = peerOf(c);
    switch (c.kind()) {
        case ControlKind::Label:
            peer->widget = new QLabel(parent);
            break;
        case ControlKind::TextBox: {
            auto* t = static_cast<TextBox*>(&c);
            auto* e = new QLineEdit(parent);
            QObject::connect(e, &QLineEdit::textEdited, [t, e](const QString& text) {
                input::textEdited(*t, toUtf8(text), charsBefore(text, e->cursorPosition()));
            });
            QObject::connect(e, &QLineEdit::cursorPositionChanged, [t, e](int, int now) {
                input::caretMoved(*t, charsBefore(e->text(), now));
            });
            peer->widget = e;
            break;
        }
        case ControlKind::OptionButton: {
            auto* o = static_cast<OptionButton*>(&c);
            auto* b = new ModelRadioButton(parent);
            b->setAutoExclusive(false);
            QObject::connect(b, &QAbstractButton::clicked, [o] { input::optionClicked(*o); });
            peer->widget = b;
            break;
        }
        case ControlKind::CheckBox: {
            auto* k = static_cast<CheckBox*>(&c);
            auto* b = new ModelCheckBox(parent);
            b->setTristate(true);
            QObject::connect(b, &QAbstractButton::clicked, [k] { input::checkClicked(*k); });
            peer->widget = b;
            break;
        }
        case ControlKind::ComboBox: {
            auto* k = static_cast<ComboBox*>(&c);
            auto* b = new QComboBox(parent);
            b->setEditable(true);
            b->setInsertPolicy(QComboBox::NoInsert);
            QObject::connect(b, &QComboBox::activated, [k](int i) { input::comboPicked(*k, i); });
            QObject::connect(b->lineEdit(), &QLineEdit::textEdited,
                             [k](const QString& text) { input::comboEdited(*k, toUtf8(text)); });
            peer->widget = b;
            break;
        }
        case ControlKind::CommandButton: {
            auto* k = static_cast<CommandButton*>(&c);
            auto* b = new QPushButton(parent);
            b->setAutoDefault(false);
            QObject::connect(b, &QAbstractButton::clicked, [k] { input::buttonClicked(*k); });
            peer->widget = b;
            break;
        }
        case ControlKind::Frame: {
            auto* g = new QGroupBox(parent);
            // The caption sits on the frame's top line, breaking it, and the frame runs along
            // the control's edges, as the home platform draws a frame.
            g->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 0px;"
                " margin-top: 6px; padding: 0px; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                " left: 6px; top: 0px; padding: 0px 1px; }"));
            peer->widget = g;
            break;
        }
        case ControlKind::PictureBox:
        case ControlKind::ImageBox:
            peer->widget = new PictureWidget(parent);
            break;
        case ControlKind::Line:
            peer->widget = new LineWidget(parent);
            break;
        default:
            break;
    }
}

void QtBackend::update(Control& c, Prop p) {
    if (c.peer == nullptr) return;
    applyControl(c, p);
}

void QtBackend::applyControl(Control& c, Prop p) {
    ControlPeer* peer = peerOf(c);
    if (c.kind() == ControlKind::Timer) {
        if (p != Prop::Interval && p != Prop::Enabled) return;
        const auto& t = static_cast<const Timer&>(c);
        QTimer* q = peer->timer.get();
        if (t.timerEnabled() && t.interval() > 0 && !quit_) {
            q->start(static_cast<int>(t.interval()));  // the countdown starts anew, as it should
        } else {
            q->stop();
        }
        return;
    }
    QWidget* w = peer->widget.data();
    if (w == nullptr) return;
    const QSignalBlocker block(w);
    switch (p) {
        case Prop::Geometry:
            if (c.kind() != ControlKind::Line) w->setGeometry(pixelRect(c));
            break;
        case Prop::Visible:
            w->setVisible(c.visible());
            return;
        case Prop::Enabled:
            w->setEnabled(c.enabled());
            return;
        default:
            break;
    }
    switch (c.kind()) {
        case ControlKind::Label: {
            const auto& l = static_cast<const Label&>(c);
            auto* q = static_cast<QLabel*>(w);
            if (p == Prop::Caption) q->setText(toQString(l.caption()));
            if (p == Prop::Style || p == Prop::Caption) {
                q->setTextFormat(Qt::PlainText);
                q->setAlignment(alignmentOf(l.alignment));
                q->setWordWrap(l.wordWrap);
                q->setFont(fitOneLine(fontOf(l.font), q->text(), pixelRect(c)));
                setBackground(q, l.backColor, !l.transparent);
            }
            break;
        }
        case ControlKind::TextBox: {
            const auto& t = static_cast<const TextBox&>(c);
            auto* q = static_cast<QLineEdit*>(w);
            if (p == Prop::Text) q->setText(toQString(t.text()));
            if (p == Prop::Text || p == Prop::Caret) {
                q->setCursorPosition(utf16At(q->text(), t.selStart()));
            }
            break;
        }
        case ControlKind::OptionButton: {
            const auto& o = static_cast<const OptionButton&>(c);
            auto* q = static_cast<QRadioButton*>(w);
            if (p == Prop::Caption || p == Prop::Style) q->setText(toQString(o.caption));
            if (p == Prop::Value) q->setChecked(o.value());
            break;
        }
        case ControlKind::CheckBox: {
            const auto& k = static_cast<const CheckBox&>(c);
            auto* q = static_cast<QCheckBox*>(w);
            if (p == Prop::Caption || p == Prop::Style) q->setText(toQString(k.caption));
            if (p == Prop::Value) {
                q->setCheckState(k.value() == 1   ? Qt::Checked
                                 : k.value() == 2 ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
            }
            break;
        }
        case ControlKind::ComboBox: {
            const auto& k = static_cast<const ComboBox&>(c);
            auto* q = static_cast<QComboBox*>(w);
            const QSignalBlocker blockEdit(q->lineEdit());
            if (p == Prop::Items) {
                q->clear();
                for (int32_t i = 0; i < k.listCount(); ++i) q->addItem(toQString(k.list(i)));
                q->setCurrentIndex(k.listIndex());
                q->setEditText(toQString(k.text()));
            }
            if (p == Prop::Text) {
                q->setCurrentIndex(k.listIndex());
                q->setEditText(toQString(k.text()));
            }
            break;
        }
        case ControlKind::CommandButton: {
            const auto& b = static_cast<const CommandButton&>(c);
            auto* q = static_cast<QPushButton*>(w);
            if (p == Prop::Caption || p == Prop::Style) {
                q->setText(toQString(b.caption));
                q->setDefault(b.isDefault);
            }
            break;
        }
        case ControlKind::Frame:
            if (p == Prop::Caption || p == Prop::Style) {
                static_cast<QGroupBox*>(w)->setTitle(
                    toQString(static_cast<const Frame&>(c).caption));
            }
            break;
        case ControlKind::PictureBox:
        case ControlKind::ImageBox: {
            if (p != Prop::Graphic && p != Prop::Style) break;
            const auto& b = static_cast<const PictureBox&>(c);
            std::optional<QColor> back;
            if (b.kind() == ControlKind::PictureBox) back = toQColor(b.backColor);
            static_cast<PictureWidget*>(w)->show(b.picture(), back, b.border);
            break;
        }
        case ControlKind::Line: {
            const auto& l = static_cast<const Line&>(c);
            const QPoint from(TwipsToPixelsX(l.x1), TwipsToPixelsY(l.y1));
            const QPoint to(TwipsToPixelsX(l.x2), TwipsToPixelsY(l.y2));
            static_cast<LineWidget*>(w)->setLine(from, to, toQColor(l.color), l.borderWidth);
            break;
        }
        default:
            break;
    }
}

void QtBackend::detach(Control& c) {
    ControlPeer* peer = peerOf(c);
    if (peer == nullptr) return;
    if (peer->timer) {
        // A tick may unload its own form: the timer goes once its signal is over.
        QTimer* t = peer->timer.release();
        t->stop();
        QObject::disconnect(t, nullptr, nullptr, nullptr);
        timers_.erase(t);
        t->deleteLater();
    }
    if (QWidget* w = peer->widget.data()) {
        // Nothing may reach the control once it is gone; the widget itself may be in the
        // middle of its own signal, so it is deleted once the event is over.
        QObject::disconnect(w, nullptr, nullptr, nullptr);
        if (auto* box = qobject_cast<QComboBox*>(w); box != nullptr && box->lineEdit()) {
            QObject::disconnect(box->lineEdit(), nullptr, nullptr, nullptr);
        }
        w->hide();
        w->deleteLater();
    }
    c.peer.reset();
}

}  // namespace tk::qt
