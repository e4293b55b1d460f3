// The Qt backend's own promises beyond the shared rules: what reaches the widgets and the X
// server, and what must not come back from them.
#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "tests/contract/qt_driver.h"
#include "toolkit/qt/qt_forms.h"
#include "toolkit/x11/xcb_util.h"

namespace {

std::vector<std::string> g_events;

class Mascot : public tk::Form {
  public:
    Mascot() : tk::Form("Mascot") {
        setCaption("Mascot");
        setBorderStyle(tk::BorderStyle::None);
        setShowInTaskbar(false);
        setAutoRedraw(true);
        move(1500, 1500, 600, 450);  // 40 x 30 pixels at 15 twips per pixel
    }
};

class Dialog : public tk::Form {
  public:
    Dialog() : tk::Form("Dialog") {
        setCaption("設定ダイアログ");
        move(3000, 1500, 4500, 3000);
        box.move(150, 150, 2000, 300);
        a.setCaption("A");
        a.move(150, 600, 1500, 300);
        b.setCaption("B");
        b.move(150, 900, 1500, 300);
        check.setCaption("C");
        check.move(150, 1200, 1500, 300);
        combo.move(150, 1600, 2000, 300);
        box.Change = [this] {
            g_events.push_back("Change " + box.text() + " " + std::to_string(box.selStart()));
        };
        a.Click = [] { g_events.push_back("Click A"); };
        b.Click = [] { g_events.push_back("Click B"); };
        check.Click = [this] { g_events.push_back("Click C " + std::to_string(check.value())); };
        combo.Click = [this] { g_events.push_back("Pick " + combo.text()); };
    }
    tk::TextBox box{*this, "box"};
    tk::OptionButton a{*this, "a"};
    tk::OptionButton b{*this, "b"};
    tk::CheckBox check{*this, "check"};
    tk::ComboBox combo{*this, "combo"};
};

// A window that is loaded to hold state and often never shown, as the progress window of a
// quiet load: labels in a frame, and a timer that works all the same.
class Progress : public tk::Form {
  public:
    Progress() : tk::Form("Progress") {
        setCaption("読み込み中");
        move(2400, 1800, 4500, 2250);
        frame.setCaption("状況");
        frame.move(150, 150, 4000, 1200);
        count.setCaption("0 / 12");
        count.move(150, 300, 3000, 300);
        file.setCaption("");
        file.move(150, 600, 3000, 300);
        tick.setInterval(5);
        tick.setTimerEnabled(true);
        tick.Tick = [this] { ++ticks; };
    }
    tk::Frame frame{*this, "frame"};
    tk::Label count{*this, "count", -1, &frame};
    tk::Label file{*this, "file", -1, &frame};
    tk::Timer tick{*this, "tick"};
    int ticks = 0;
};

// What the program does to the progress window while a set loads.
void reportProgress(Progress& p) {
    p.setCaption("画像を読み込んでいます");
    p.count.setCaption("7 / 12");
    p.file.setCaption("ﾃｽﾄ画像_07.bmp");
    p.file.move(150, 600, 3600, 300);
    p.move(3000, 2100, 5250, 2250);
}

class QtBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_events.clear();
        driver_ = std::make_unique<contract::QtDriver>();
        app_ = std::make_unique<tk::Application>(driver_->backend());
    }
    void TearDown() override {
        app_.reset();
        driver_.reset();
    }
    void inEvent(const std::function<void()>& fn) { app_->dispatch(fn); }
    tk::qt::QtBackend& qt() { return driver_->qt(); }
    template <class W>
    W* widget(const tk::Control& c) {
        return dynamic_cast<W*>(qt().widgetOf(c));
    }

    std::unique_ptr<contract::QtDriver> driver_;
    std::unique_ptr<tk::Application> app_;
};

tk::Picture solid(int32_t w, int32_t h, tk::Pixel p) {
    return tk::MakePicture(tk::Image(w, h, p));
}

TEST_F(QtBackendTest, AProgramSetTextNeverComesBackAsTheUsersEdit) {
    inEvent([] {
        Dialog& d = tk::Ref<Dialog>();
        d.show();
        d.box.setText("五十");
    });
    driver_->runFor(100);
    auto* e = widget<QLineEdit>(tk::Ref<Dialog>().box);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text().toStdString(), "五十");
    EXPECT_EQ(e->cursorPosition(), 0);
    EXPECT_EQ(g_events, std::vector<std::string>{"Change 五十 0"});
}

// Yields inside long work may skip turns of the loop, but the loop still runs: a timer falls
// due while the work goes on.
TEST_F(QtBackendTest, YieldsDuringLongWorkStillRunTheLoop) {
    bool fired = false;
    QTimer::singleShot(5, [&fired] { fired = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fired && std::chrono::steady_clock::now() < end) {
        const auto step = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < step) {
        }
        tk::YieldDuringWork();
    }
    EXPECT_TRUE(fired);
}

// The caret reaches the program in characters, whatever Qt counts.
TEST_F(QtBackendTest, TheUsersCaretIsCountedInCharacters) {
    struct Case {
        const char* before;
        const char* after;
        const char* expected;
    };
    const Case cases[] = {
        {"50", "5a0", "Change 5a0 2"},
        {"あい", "あうい", "Change あうい 2"},
        {"ab", "a😀b", "Change a😀b 2"},  // one character, two UTF-16 units
        {"a😀bc", "a😀c", "Change a😀c 2"},
    };
    inEvent([] { tk::Ref<Dialog>().show(); });
    for (const Case& c : cases) {
        inEvent([&] { tk::Ref<Dialog>().box.setText(c.before); });
        g_events.clear();
        driver_->userTypes(tk::Ref<Dialog>().box, c.after, 0);
        driver_->runFor(20);
        EXPECT_EQ(g_events, std::vector<std::string>{c.expected}) << c.before << " -> " << c.after;
        EXPECT_EQ(tk::Ref<Dialog>().box.text(), c.after);
    }
}

// What the window paints is the persistent image, pixel for pixel.
TEST_F(QtBackendTest, TheWindowPaintsTheImagePixelForPixel) {
    inEvent([&] {
        Mascot& m = tk::Ref<Mascot>();
        m.show();
        m.cls();
        m.paintPicture(solid(40, 30, tk::rgb(0, 0, 200)), 0, 0);
    });
    driver_->runFor(50);
    const QImage shown = qt().windowOf(tk::Ref<Mascot>())->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFFu, 0x0000C8u);
}

TEST_F(QtBackendTest, TheMascotIsAFramelessToolWindowAboveTheOthers) {
    inEvent([] { tk::Ref<Mascot>().setTopMost(); });
    driver_->runFor(100);
    const QWidget* w = qt().windowOf(tk::Ref<Mascot>());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const Qt::WindowFlags f = w->windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(f.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(f.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w->frameGeometry(), QRect(100, 100, 40, 30));
}

// The kind of window is set before load as a rule; set afterwards, the window is remade
// with it and stays on the screen.
TEST_F(QtBackendTest, AWindowKindSetAfterLoadRemakesTheWindow) {
    inEvent([] { tk::Ref<Dialog>().show(); });
    driver_->runFor(50);
    inEvent([] { tk::Ref<Dialog>().setBorderStyle(tk::BorderStyle::None); });
    driver_->runFor(50);
    const QWidget* w = qt().windowOf(tk::Ref<Dialog>());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(tk::Ref<Dialog>().hWnd(), static_cast<tk::WindowHandle>(w->winId()));
}

TEST_F(QtBackendTest, ADialogsOuterSizeIsTheFormsSize) {
    inEvent([] { tk::Ref<Dialog>().show(); });
    const tk::Form& d = tk::Ref<Dialog>();
    const QWidget* w = qt().windowOf(d);
    // The window manager frames the window a little after it is mapped.
    driver_->runUntil([&] { return !qt().onX11() || w->frameGeometry() != w->geometry(); }, 2000);
    driver_->runFor(100);
    const tk::NonClient nc = qt().nonClient(d);
    EXPECT_EQ(w->frameGeometry().size(), QSize(300, 200));
    EXPECT_EQ(w->geometry().size(), QSize(300 - nc.width, 200 - nc.height));
    EXPECT_EQ(d.scaleHeight(), 3000.0f - static_cast<float>(nc.height) * 15.0f);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());  // fixed size: nothing to maximise
}

TEST_F(QtBackendTest, WithoutAnXServerThereIsNoForegroundWindowAndNoKeys) {
    if (qt().onX11()) GTEST_SKIP() << "runs on an X server";
    const tk::Capabilities& caps = tk::Caps();
    EXPECT_FALSE(caps.foregroundWindow);
    EXPECT_FALSE(caps.syntheticKeys);
    EXPECT_TRUE(caps.windowShape);
    EXPECT_EQ(tk::GetForegroundWindow(), 0u);
}

// Loading a form is not showing it: until it is shown, the model alone holds its state, and
// no window or widget is made for it, nor freed when it is unloaded unseen.
TEST_F(QtBackendTest, AFormNeverShownMakesNoWindowAndNoWidgets) {
    inEvent([] { (void)tk::Ref<Mascot>(); });  // the program goes on without the window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // earlier tests'
    const qsizetype widgets = QApplication::allWidgets().size();
    const qsizetype windows = QGuiApplication::allWindows().size();
    inEvent([] { reportProgress(tk::Ref<Progress>()); });
    driver_->runFor(60);
    const Progress& p = tk::Ref<Progress>();
    EXPECT_FALSE(qt().realised(p));
    EXPECT_EQ(qt().widgetOf(p.count), nullptr);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(QGuiApplication::allWindows().size(), windows);
    EXPECT_GE(p.ticks, 2);  // its timer ticks without a window
    EXPECT_EQ(p.caption(), "画像を読み込んでいます");
    EXPECT_EQ(p.width(), 5250.0f);
    inEvent([this] { EXPECT_TRUE(app_->unload(tk::Ref<Progress>())); });
    driver_->runFor(20);
    EXPECT_FALSE(app_->isLoaded<Progress>());
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

// A form shown after its state was set unseen shows what it shows when that state is set
// on the screen, window and controls alike.
TEST_F(QtBackendTest, AFormShownLateShowsWhatItWouldHaveShownFromTheStart) {
    struct Seen {
        std::string title;
        QSize outer;
        QSize inner;
        std::vector<std::pair<QRect, std::string>> controls;
        QFont countFont;
    };
    auto showProgress = [this](bool changedUnseen) {
        inEvent([changedUnseen] {
            Progress& p = tk::Ref<Progress>();
            if (changedUnseen) reportProgress(p);
            p.show();
            if (!changedUnseen) reportProgress(p);
        });
        const Progress& p = tk::Ref<Progress>();
        const QWidget* w = qt().windowOf(p);
        Seen seen;
        if (w == nullptr) return seen;
        driver_->runUntil([&] { return !qt().onX11() || w->frameGeometry() != w->geometry(); },
                          2000);
        driver_->runFor(100);
        seen.title = w->windowTitle().toStdString();
        seen.outer = w->frameGeometry().size();
        seen.inner = w->geometry().size();
        for (const tk::Control* c :
             {static_cast<const tk::Control*>(&p.frame), static_cast<const tk::Control*>(&p.count),
              static_cast<const tk::Control*>(&p.file)}) {
            const QWidget* cw = qt().widgetOf(*c);
            if (cw == nullptr) return Seen{};
            seen.controls.emplace_back(cw->geometry(), driver_->shownText(*c));
        }
        seen.countFont = qt().widgetOf(p.count)->font();
        inEvent([this] { (void)app_->unload(tk::Ref<Progress>()); });
        driver_->runFor(20);
        return seen;
    };
    inEvent([] { (void)tk::Ref<Mascot>(); });  // the program goes on without the window
    const Seen atOnce = showProgress(false);
    const Seen late = showProgress(true);
    ASSERT_EQ(atOnce.controls.size(), 3u);
    EXPECT_EQ(atOnce.title, "画像を読み込んでいます");
    EXPECT_EQ(atOnce.outer, QSize(350, 150));
    EXPECT_EQ(atOnce.controls[2].second, "ﾃｽﾄ画像_07.bmp");
    EXPECT_EQ(late.title, atOnce.title);
    EXPECT_EQ(late.outer, atOnce.outer);
    EXPECT_EQ(late.inner, atOnce.inner);
    EXPECT_EQ(late.controls, atOnce.controls);
    EXPECT_EQ(late.countFont, atOnce.countFont);
}

}  // namespace
