// Controls on Qt: one widget per visible kind, kept equal to the model's state. State the
// program sets is applied with the widget's signals blocked, so it never returns as an edit.
#include "toolkit/qt/qt_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "toolkit/qt/qt_backend.h"
#include "toolkit/qt/qt_forms.h"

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

// The faces a form names are the home platform's; here they become installed faces of the
// same kind and metrics (a Mincho for a Mincho, a Times-metric serif for Times), else the
// generic family of that kind, never the sans-serif dialog font.
QStringList familiesFor(const std::string& name) {
    struct Known {
        const char* name;
        QStringList faces;
        QFont::StyleHint kind;
    };
    static const Known known[] = {
        {"ＭＳ Ｐ明朝", {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"}, QFont::Serif},
        {"ＭＳ 明朝", {"IPAMincho", "IPAPMincho", "Noto Serif CJK JP"}, QFont::Serif},
        {"MS PMincho", {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP"}, QFont::Serif},
        {"MS Mincho", {"IPAMincho", "IPAPMincho", "Noto Serif CJK JP"}, QFont::Serif},
        {"ＭＳ Ｐゴシック", {"IPAPGothic", "IPAGothic"}, QFont::SansSerif},
        {"ＭＳ ゴシック", {"IPAGothic", "IPAPGothic"}, QFont::SansSerif},
        {"MS UI Gothic", {"IPAPGothic", "IPAGothic"}, QFont::SansSerif},
        {"Times New Roman",
         {"Liberation Serif", "Tinos", "Nimbus Roman", "DejaVu Serif"},
         QFont::Serif},
    };
    for (const Known& k : known) {
        if (name == k.name) return k.faces;
    }
    return {toQString(name)};
}

QFont fontOf(const Font& f) {
    QFont q = QApplication::font();
    if (!f.name.empty()) {
        QStringList families = familiesFor(f.name);
        const bool serif = families.first().contains(QLatin1String("Mincho")) ||
                           families.first().contains(QLatin1String("Serif"));
        if (serif) {
            q.setStyleHint(QFont::Serif);
            families << QStringLiteral("serif");
        } else {
            // The dialog font is a list of faces, the first installed one wins.
            const QFont app = QApplication::font();
            families << (app.families().isEmpty() ? QStringList{app.family()} : app.families());
        }
        q.setFamilies(families);
    }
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

// The home platform's lines are as high as its font's em; this face's lines are higher. A
// caption that wraps into more lines than its label holds at this face's spacing gets the
// home platform's spacing, so that its last line is not cut off.
void showLabelText(QLabel* q, const QString& text, const QRect& box, bool wraps) {
    q->setTextFormat(Qt::PlainText);
    q->setText(text);
    if (!wraps || text.isEmpty()) return;
    const int need = q->heightForWidth(box.width());
    if (need <= box.height()) return;
    const QFontMetrics m(q->font());
    const int line = m.ascent() + m.descent();
    const int em = QFontInfo(q->font()).pixelSize();
    // One line that does not fit is too large a font, not too wide a spacing.
    if (line <= 0 || em >= line || need < 2 * line) return;
    // Only a label made for several lines of the home platform's font has them closer.
    if (box.width() <= 0 || box.height() < 2 * em) return;
    q->setTextFormat(Qt::RichText);
    for (int percent = em * 100 / line; percent >= 70; percent -= 2) {
        q->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                       .arg(percent)
                       .arg(text.toHtmlEscaped()));
        if (q->heightForWidth(box.width()) <= box.height()) return;
    }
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

// A check box's or option button's square as the home platform draws it: never taller than
// its control, so that a box designed 12 pixels high shows all four edges of its square.
class FittedIndicatorStyle final : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric m, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(m, option, widget);
        switch (m) {
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
                return widget != nullptr && widget->height() > 0 ? std::min(base, widget->height())
                                                                 : base;
            default:
                return base;
        }
    }
};

QStyle* fittedIndicatorStyle() {
    // Lives as long as the application; its base is the application's style.
    static auto* style = new FittedIndicatorStyle;
    return style;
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

ControlPeer::~ControlPeer() {
    if (timer) timer->stop();
}

QPixmap toPixmap(const Picture& p) {
    QPixmap pm;
    if (!p) return pm;
    if (p->isIcon()) {
        const auto& bytes = p->iconBytes;
        if (pm.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "ICO")) return pm;
    }
    const Image& img = p->image;
    if (img.empty()) return pm;
    const QImage view(reinterpret_cast<const uchar*>(img.pixels.data()), img.width, img.height,
                      static_cast<qsizetype>(img.width) * 4, QImage::Format_RGB32);
    return QPixmap::fromImage(view.copy());
}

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
            ++ticking_;
            input::timerFired(*t);
            --ticking_;
            if (desktop_) desktop_->endBatch();
            if (ticking_ == 0) {
                repaintUncovered();
                flushPresents();
            }
        });
        timers_.insert(timer.get());
        peerOf(c)->timer = std::move(timer);
        applyControl(c, Prop::Interval);
        return;
    }
    // On a form without its window yet, the widget is made with the window (realise).
    if (windowOf(c.form()) != nullptr) realiseControl(c);
}

void QtBackend::realiseControl(Control& c) {
    if (c.kind() == ControlKind::Timer || widgetOf(c) != nullptr) return;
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
            b->setStyle(fittedIndicatorStyle());
            b->setAutoExclusive(false);
            QObject::connect(b, &QAbstractButton::clicked, [o] { input::optionClicked(*o); });
            peer->widget = b;
            break;
        }
        case ControlKind::CheckBox: {
            auto* k = static_cast<CheckBox*>(&c);
            auto* b = new ModelCheckBox(parent);
            b->setStyle(fittedIndicatorStyle());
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

// By property, as every backend arranges it: what changed decides what is applied, and the
// control's kind only how.
void QtBackend::applyControl(Control& c, Prop p) {
    ControlPeer* peer = peerOf(c);
    if (c.kind() == ControlKind::Timer) {
        if (p != Prop::Interval && p != Prop::Enabled) return;
        const auto& t = static_cast<const Timer&>(c);
        QTimer* q = peer->timer.get();
        if (t.runs() && !quit_) {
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
            if (c.kind() == ControlKind::Line) {
                applyLine(static_cast<const Line&>(c), w);
            } else {
                w->setGeometry(pixelRect(c));
            }
            break;
        case Prop::Visible:
            w->setVisible(c.visible());
            break;
        case Prop::Enabled:
            w->setEnabled(c.enabled());
            break;
        case Prop::Caption:
        case Prop::Text:
            applyText(c, w);
            break;
        case Prop::Caret:
            if (c.kind() == ControlKind::TextBox) applyCaret(static_cast<const TextBox&>(c), w);
            break;
        case Prop::Value:
            applyValue(c, w);
            break;
        case Prop::Items:
            if (c.kind() == ControlKind::ComboBox) applyItems(static_cast<const ComboBox&>(c), w);
            break;
        case Prop::Graphic:
            if (c.kind() == ControlKind::PictureBox || c.kind() == ControlKind::ImageBox)
                applyGraphic(static_cast<const PictureBox&>(c), w);
            break;
        case Prop::Style:
            applyStyle(c, w);
            break;
        default:
            break;
    }
}

void QtBackend::applyText(const Control& c, QWidget* w) {
    const std::string* text = ShownText(c);
    if (text == nullptr) return;
    switch (c.kind()) {
        case ControlKind::Label:
            applyStyle(c, w);  // the font and the line height are fitted to the text
            break;
        case ControlKind::TextBox:
            static_cast<QLineEdit*>(w)->setText(toQString(*text));
            applyCaret(static_cast<const TextBox&>(c), w);
            break;
        case ControlKind::ComboBox: {
            auto* q = static_cast<QComboBox*>(w);
            const QSignalBlocker blockEdit(q->lineEdit());
            q->setCurrentIndex(static_cast<const ComboBox&>(c).listIndex());
            q->setEditText(toQString(*text));
            break;
        }
        case ControlKind::Frame:
            static_cast<QGroupBox*>(w)->setTitle(toQString(*text));
            break;
        default:
            static_cast<QAbstractButton*>(w)->setText(toQString(*text));
            break;
    }
}

void QtBackend::applyCaret(const TextBox& t, QWidget* w) {
    auto* q = static_cast<QLineEdit*>(w);
    q->setCursorPosition(utf16At(q->text(), t.selStart()));
}

void QtBackend::applyValue(const Control& c, QWidget* w) {
    if (c.kind() == ControlKind::OptionButton) {
        static_cast<QRadioButton*>(w)->setChecked(static_cast<const OptionButton&>(c).value());
    } else if (c.kind() == ControlKind::CheckBox) {
        const int32_t v = static_cast<const CheckBox&>(c).value();
        static_cast<QCheckBox*>(w)->setCheckState(v == 1   ? Qt::Checked
                                                  : v == 2 ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
    }
}

void QtBackend::applyItems(const ComboBox& c, QWidget* w) {
    auto* q = static_cast<QComboBox*>(w);
    const QSignalBlocker blockEdit(q->lineEdit());
    q->clear();
    for (int32_t i = 0; i < c.listCount(); ++i) q->addItem(toQString(c.list(i)));
    q->setCurrentIndex(c.listIndex());
    q->setEditText(toQString(c.text()));
}

void QtBackend::applyGraphic(const PictureBox& b, QWidget* w) {
    std::optional<QColor> back;
    if (b.kind() == ControlKind::PictureBox) back = toQColor(b.backColor());
    static_cast<PictureWidget*>(w)->show(b.picture(), back, b.border());
}

void QtBackend::applyLine(const Line& l, QWidget* w) {
    const QPoint from(TwipsToPixelsX(l.x1()), TwipsToPixelsY(l.y1()));
    const QPoint to(TwipsToPixelsX(l.x2()), TwipsToPixelsY(l.y2()));
    static_cast<LineWidget*>(w)->setLine(from, to, toQColor(l.color()), l.borderWidth());
}

void QtBackend::applyStyle(const Control& c, QWidget* w) {
    switch (c.kind()) {
        case ControlKind::Label: {
            const auto& l = static_cast<const Label&>(c);
            auto* q = static_cast<QLabel*>(w);
            const QString text = toQString(l.caption());
            const QRect box = pixelRect(c);
            q->setAlignment(alignmentOf(l.alignment()));
            q->setWordWrap(l.wordWrap());
            setBackground(q, l.backColor(), !l.transparent());
            const auto* form = static_cast<const FormPeer*>(c.form().peer.get());
            if (form != nullptr && !form->labelsFitted) {
                // Measuring the caption loads the font: not before anyone can see it.
                q->setFont(fontOf(l.font()));
                q->setTextFormat(Qt::PlainText);
                q->setText(text);
                peerOf(c)->fitOwed = true;
                break;
            }
            peerOf(c)->fitOwed = false;
            q->setFont(fitOneLine(fontOf(l.font()), text, box));
            showLabelText(q, text, box, l.wordWrap());
            break;
        }
        case ControlKind::CommandButton:
            static_cast<QPushButton*>(w)->setDefault(
                static_cast<const CommandButton&>(c).isDefault());
            break;
        case ControlKind::PictureBox:
        case ControlKind::ImageBox:
            applyGraphic(static_cast<const PictureBox&>(c), w);
            break;
        case ControlKind::Line:
            applyLine(static_cast<const Line&>(c), w);
            break;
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

// ---- The widgets of our own -------------------------------------------------------------

void PictureWidget::show(Picture picture, std::optional<QColor> background, bool border) {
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
        p.setClipRect(rect().adjusted(inset, inset, -inset, -inset));
        if (image) {
            // A view of the picture's own pixels, alive as long as picture_ holds them.
            const Image& img = picture_->image;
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void LineWidget::setLine(QPoint from, QPoint to, QColor color, int width) {
    width_ = std::max(1, width);
    color_ = color;
    const int pad = width_;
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
