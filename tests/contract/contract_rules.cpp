// The toolkit's rules, as every backend must meet them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/contract/contract_driver.h"

namespace {

// Drives the toolkit through a backend's test driver and compares the outcome with fixed
// expectations, so each backend linked with these tests is held to the same behaviour. Handlers of
// the test forms append lines to g_log, whose order shows when an event ran and whether it nested
// inside another. A test typically changes program state inside inEvent, lets the backend's loop
// run with runFor, then reads the model from the form and the screen from the driver. The log is
// global, so it outlives the forms and still shows an unload followed by a fresh load; SetUp
// empties it for the next test.
std::vector<std::string> g_log;

// The form most rules are tested on. Its handlers log first and only then call the hook a test may
// have set, so an entry exists even when the hook nests another event or ends the program. The
// expected logs depend on the exact wording of these entries.
class TestForm : public tk::Form {
  public:
    TestForm() : tk::Form("TestForm") {
        setCaption("Contract");
        move(1500, 1500, 3000, 2000);
        box.move(120, 120, 1200, 300);
        ok.setCaption("OK");
        ok.move(120, 600, 900, 375);
        a.setCaption("A");
        a.move(120, 1100, 900, 240);
        b.setCaption("B");
        b.move(120, 1400, 900, 240);
        check.setCaption("C");
        check.move(1500, 1100, 900, 240);
        Load = [] { g_log.push_back("Load"); };
        // The numeric mode in the entry tells the two ways of closing apart: the tests expect 1
        // when the program calls unload and 0 when the user closes the window. Setting cancel
        // keeps the form loaded.
        QueryUnload = [this](bool& cancel, tk::UnloadMode mode) {
            g_log.push_back("QueryUnload " + std::to_string(static_cast<int>(mode)));
            cancel = refuseClose;
        };
        // Logs the text and caret as they are on entry, before onChange can alter them;
        // ChangeHandlersNest relies on this order.
        box.Change = [this] {
            g_log.push_back("Change " + box.text() + " caret " + std::to_string(box.selStart()));
            if (onChange) onChange();
        };
        a.Click = [] { g_log.push_back("Click A"); };
        b.Click = [] { g_log.push_back("Click B"); };
        check.Click = [this] { g_log.push_back("Click C " + std::to_string(check.value())); };
        ok.Click = [] { g_log.push_back("Click OK"); };
        combo.move(1500, 120, 1200, 300);
        combo.Click = [this] { g_log.push_back("Pick " + combo.text()); };
        // The entry is written before onTick runs, so a tick whose hook calls tk::End still counts
        // as one.
        timer.Tick = [this] {
            g_log.push_back("Tick");
            if (onTick) onTick();
        };
    }
    tk::TextBox box{*this, "box"};
    tk::CommandButton ok{*this, "ok"};
    tk::Frame frame{*this, "frame"};
    tk::OptionButton a{*this, "a"};
    tk::OptionButton b{*this, "b"};
    // Shares no container with a and b, which sit directly on the form, so selecting it must leave
    // them alone. It has no Click handler and therefore adds nothing to the log.
    tk::OptionButton inFrame{*this, "inFrame", -1, &frame};
    tk::CheckBox check{*this, "check"};
    tk::Label label{*this, "label"};
    tk::ComboBox combo{*this, "combo"};
    tk::Timer timer{*this, "timer"};
    tk::Menu root{*this, "root", "root"};
    tk::Menu first{*this, "first", "First", &root};
    tk::Menu sep{*this, "sep", "-", &root};
    tk::Menu second{*this, "second", "Second", &root};
    bool refuseClose = false;
    // Empty unless a test sets it. Both hooks belong to the form instance, so a form loaded again
    // after an unload starts without them.
    std::function<void()> onChange;
    std::function<void()> onTick;
};

// A second form type, needed to show that forms are listed in the order they were loaded.
class OtherForm : public tk::Form {
  public:
    OtherForm() : tk::Form("OtherForm") {
        setCaption("Other");
        move(0, 0, 2000, 1000);
        Load = [] { g_log.push_back("Other Load"); };
    }
};

// A frameless form with a persistent image, as the mascot is.
class ImageForm : public tk::Form {
  public:
    // At 15 twips per pixel its 600 x 450 twips are 40 x 30 pixels, the size of the pictures
    // painted on it and the extent of the largest outline applied to it.
    ImageForm() : tk::Form("ImageForm") {
        setCaption("Image");
        setBorderStyle(tk::BorderStyle::None);
        setShowInTaskbar(false);
        setAutoRedraw(true);
        move(1500, 1500, 600, 450);
    }
};

// A 16 x 16 icon file of one colour, 32 bits per pixel.
std::vector<uint8_t> TestIcon() {
    // The 6-byte directory header (type 1, one image) and the first 8 bytes of its entry: 16 x 16,
    // one plane, 32 bits. The entry's last two fields, the image size and its offset, follow
    // below.
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    // Bitmap header, pixels and mask: 40 + 1024 + 64 = 1128 bytes. A mask row needs 16 bits, but
    // rows are padded to 4 bytes, hence 16 * 4.
    const uint32_t image = 40 + 16 * 16 * 4 + 16 * 4;
    // Offset 22 is where the image starts: 6 bytes of header plus one 16-byte entry. Shifting
    // writes the low byte first whatever the machine's byte order, so 1128 becomes 68 04 00 00 in
    // hex.
    for (uint32_t v : {image, 22u}) {
        for (int i = 0; i < 4; ++i) ico.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The height is 32 because an icon's bitmap header counts the colour rows and the mask rows
    // together. 0x00200001 packs two 16-bit fields: 1 plane in the low half, 32 bits per pixel in
    // the high half.
    const uint32_t header[] = {40, 16, 32, 0x00200001, 0, 0, 0, 0, 0, 0};
    for (uint32_t v : header) {
        for (int i = 0; i < 4; ++i) ico.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Bytes are in blue, green, red, alpha order, so this is an opaque orange.
    for (int i = 0; i < 16 * 16; ++i) ico.insert(ico.end(), {0x20, 0x80, 0xE0, 0xFF});
    ico.insert(ico.end(), 16 * 4, 0);  // the AND mask: every pixel drawn
    return ico;
}

tk::Picture solid(int32_t w, int32_t h, tk::Pixel p) {
    return tk::MakePicture(tk::Image(w, h, p));
}

// Gives each test a new driver and a new Application, so loaded forms, timers and the random
// sequence do not carry over from one test to the next.
class Contract : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        driver_ = contract::MakeDriver();
        app_ = std::make_unique<tk::Application>(driver_->backend());
    }
    // The application was built on the driver's backend, so it has to go first; the members are
    // declared in the order that gives the same result on plain destruction.
    void TearDown() override {
        app_.reset();
        driver_.reset();
    }
    // Runs code as an event handler of the program, as the backends do.
    void inEvent(const std::function<void()>& fn) { app_->dispatch(fn); }
    // Loads the form when it is not loaded. After an unload, a call to this would create a new
    // instance, so tests that check for the unload ask isLoaded or use a handle they kept.
    TestForm& form() { return tk::Ref<TestForm>(); }

    std::unique_ptr<contract::Driver> driver_;
    std::unique_ptr<tk::Application> app_;
};

// The second reference to TestForm must find the loaded instance: a single "Load" in the log
// proves it. Loading alone puts no window on the screen; show does.
TEST_F(Contract, FormsLoadHiddenOnFirstReferenceInLoadOrder) {
    inEvent([&] {
        EXPECT_FALSE(app_->isLoaded<TestForm>());
        TestForm& f = form();
        EXPECT_FALSE(f.visible());
        (void)tk::Ref<OtherForm>();
        (void)form();
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Other Load"}));
    ASSERT_EQ(app_->forms().size(), 2u);
    EXPECT_EQ(app_->forms()[0]->name(), "TestForm");
    EXPECT_EQ(app_->forms()[1]->name(), "OtherForm");
    EXPECT_FALSE(driver_->windowShown(form()));
    inEvent([&] { form().show(); });
    driver_->runFor(50);
    EXPECT_TRUE(driver_->windowShown(form()));
    EXPECT_NE(form().hWnd(), 0u);
}

// A refused unload returns false and leaves the form loaded. The reference at the end of the
// handler loads a new instance, which accounts for the second "Load" and for the empty text box.
TEST_F(Contract, UnloadAsksFirstAndTheNextReferenceStartsAfresh) {
    inEvent([&] {
        form().box.setText("edited");
        form().refuseClose = true;
        EXPECT_FALSE(app_->unload(form()));
        EXPECT_TRUE(app_->isLoaded<TestForm>());
        form().refuseClose = false;
        EXPECT_TRUE(app_->unload(form()));
        EXPECT_FALSE(app_->isLoaded<TestForm>());
        EXPECT_EQ(form().box.text(), "");  // design values again
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Change edited caret 0", "QueryUnload 1",
                                               "QueryUnload 1", "Load"}));
}

// "after" follows the Change entry, so the handler has finished by the time setText returns. The
// single Change entry also shows that setting equal text raises nothing, although it still moves
// the caret from 2 to 0.
TEST_F(Contract, AProgramSetTextRaisesChangeBeforeReturningWithTheCaretAtTheStart) {
    inEvent([&] {
        TestForm& f = form();
        f.box.setText("abc");
        g_log.push_back("after");
        f.box.setSelStart(2);
        f.box.setText("abc");  // unchanged: no Change, caret back at the start
        EXPECT_EQ(f.box.selStart(), 0);
        f.box.setSelStart(99);
        EXPECT_EQ(f.box.selStart(), 3);  // limited to the end
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Change abc caret 0", "after"}));
}

// Setting "12x" logs that text, then the filter sets "12" from inside the handler, which logs a
// second entry before the first call returns. The nesting stops there because "12" no longer ends
// in x.
TEST_F(Contract, ChangeHandlersNest) {
    inEvent([&] {
        TestForm& f = form();
        // A filter that drops a trailing letter, as the dialogs' number boxes do.
        f.onChange = [&f] {
            const std::string& t = f.box.text();
            // substr builds the shortened copy before setText runs, and t is not read after that,
            // so it does not matter if t refers to the box's own text.
            if (!t.empty() && t.back() == 'x') f.box.setText(t.substr(0, t.size() - 1));
        };
        f.box.setText("12x");
        EXPECT_EQ(f.box.text(), "12");
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Change 12x caret 0", "Change 12 caret 0"}));
}

TEST_F(Contract, TheUsersEditRaisesChangeWithTheUsersCaret) {
    inEvent([&] {
        form().show();
        form().box.setText("50");
    });
    // The edit goes to the backend's widget, which has to be shown first. Clearing the log
    // afterwards drops the entries for loading and for the program's own "50".
    driver_->runFor(50);
    g_log.clear();
    driver_->userTypes(form().box, "5a0", 2);
    driver_->runFor(50);
    ASSERT_FALSE(g_log.empty());
    // Only the first entry is compared, so a backend may report more than one change for the edit.
    // Caret 2 is the place right after the typed "a", not the 0 that a program-set text gives.
    EXPECT_EQ(g_log.front(), "Change 5a0 caret 2");
    EXPECT_EQ(form().box.text(), "5a0");
}

// Selecting b clears a without a Click for a, and selecting what is already selected, or setting a
// check box to the value it has, raises none either. That is why eight setValue calls leave only
// four Click entries.
TEST_F(Contract, OptionButtonsOfOneContainerExcludeEachOther) {
    inEvent([&] {
        TestForm& f = form();
        f.inFrame.setValue(true);
        f.a.setValue(true);
        f.a.setValue(true);  // already selected: no Click
        f.b.setValue(true);
        EXPECT_FALSE(f.a.value());
        EXPECT_TRUE(f.b.value());
        EXPECT_TRUE(f.inFrame.value());  // another container
        f.check.setValue(1);
        f.check.setValue(1);
        f.check.setValue(0);
    });
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"Load", "Click A", "Click B", "Click C 1", "Click C 0"}));
}

// "Second" comes before "returned": the chosen item's handler completes inside PopupMenu. A
// dismissed menu runs no handler and simply returns. The answer has to be queued before the popup
// opens.
TEST_F(Contract, APopupMenusChoiceRunsBeforeThePopupReturns) {
    inEvent([&] {
        TestForm& f = form();
        f.show();
        f.first.Click = [] { g_log.push_back("First"); };
        f.second.Click = [] { g_log.push_back("Second"); };
    });
    driver_->runFor(50);
    driver_->answerNextPopup("Second");
    inEvent([&] {
        tk::PopupMenu(form(), form().root);
        g_log.push_back("returned");
    });
    driver_->answerNextPopup("");
    inEvent([&] {
        tk::PopupMenu(form(), form().root);
        g_log.push_back("dismissed");
    });
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Second", "returned", "dismissed"}));
}

// First an enabled timer with interval 0 must stay silent; giving it an interval is then enough to
// start it. 400 ms leave room for about 20 ticks of 20 ms, so a count of exactly 3 shows that
// disabling the timer from its own handler takes effect at once.
TEST_F(Contract, TimersTickOnlyWhileEnabledWithAnInterval) {
    inEvent([&] {
        TestForm& f = form();
        f.timer.setInterval(0);
        f.timer.setTimerEnabled(true);
    });
    driver_->runFor(200);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load"}));
    // Kept outside the event lambda because the ticks arrive later, during runFor, when that
    // lambda has already returned.
    int ticks = 0;
    inEvent([&] {
        form().onTick = [&ticks, this] {
            if (++ticks == 3) form().timer.setTimerEnabled(false);
        };
        form().timer.setInterval(20);
    });
    driver_->runFor(400);
    EXPECT_EQ(ticks, 3);
}

// tk::End does not return to the handler that called it, yet runFor comes back to the test
// normally. Ten intervals fit into the 200 ms, so a single "Tick" shows that the timer fell
// silent.
TEST_F(Contract, EndingRunsNoFurtherEventsAndLeavesTheHandlerAtOnce) {
    bool after = false;
    inEvent([&] {
        form().timer.setInterval(20);
        form().timer.setTimerEnabled(true);
        form().onTick = [&after] {
            tk::End();
            after = true;  // never reached
        };
    });
    driver_->runFor(200);
    EXPECT_TRUE(app_->ended());
    EXPECT_FALSE(after);
    const size_t ticks = std::count(g_log.begin(), g_log.end(), std::string("Tick"));
    EXPECT_EQ(ticks, 1u);
    // Nothing runs any more, whatever the desktop reports.
    inEvent([] { g_log.push_back("late"); });
    // Calls the toolkit's input entry directly instead of going through a widget, to show that the
    // toolkit itself drops events after the end.
    tk::input::buttonClicked(form().ok);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("late")), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("Click OK")), 0);
}

TEST_F(Contract, AnEndDuringANestedLoopEndsTheOuterHandlerToo) {
    bool after = false;
    inEvent([&] {
        form().timer.setInterval(10);
        form().timer.setTimerEnabled(true);
        form().onTick = [] { tk::End(); };
    });
    inEvent([&] {
        // The outer handler runs for up to 200 * 5 = 1000 ms while the timer is due after 10 ms,
        // so the end comes while this loop is still inside runFor or DoEvents. It must unwind the
        // loop as well, leaving after false.
        for (int i = 0; i < 200; ++i) {
            driver_->runFor(5);
            tk::DoEvents();
        }
        after = true;
    });
    EXPECT_TRUE(app_->ended());
    EXPECT_FALSE(after);
}

// Both attempts reach QueryUnload, hence the count of 2; only the second unloads the form. The
// result is checked with isLoaded, since form() would load it again.
TEST_F(Contract, TheUsersCloseAsksTheFormAndUnloadsIt) {
    inEvent([&] { form().show(); });
    driver_->runFor(50);
    form().refuseClose = true;
    driver_->userCloses(form());
    driver_->runFor(50);
    EXPECT_TRUE(app_->isLoaded<TestForm>());
    form().refuseClose = false;
    driver_->userCloses(form());
    driver_->runFor(50);
    EXPECT_FALSE(app_->isLoaded<TestForm>());
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("QueryUnload 0")), 2);
}

TEST_F(Contract, AButtonClickOfTheUserRunsItsHandler) {
    inEvent([&] { form().show(); });
    driver_->runFor(50);
    driver_->userClicks(form().ok);
    driver_->runFor(50);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("Click OK")), 1);
    inEvent([&] { form().ok.setEnabled(false); });
    // The same click on the disabled button must add nothing, so the count stays at 1.
    driver_->userClicks(form().ok);
    driver_->runFor(50);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("Click OK")), 1);
}

TEST_F(Contract, MessageBoxesAreModalAndReturnAfterOk) {
    inEvent([&] {
        tk::MsgBox("hello");
        g_log.push_back("after box");
    });
    EXPECT_EQ(driver_->messageBoxes(), std::vector<std::string>{"hello"});
    EXPECT_EQ(g_log.back(), "after box");
}

// windowRgn is optional: no value means that no outline was set, while an empty list is an outline
// that shows nothing. The two must not be confused, so the last check looks for an empty list.
TEST_F(Contract, AWindowOutlineIsKeptAndReappliedForFree) {
    inEvent([&] {
        TestForm& f = form();
        f.show();
        const std::vector<tk::Rect> shape = {{1, 0, 3, 1}, {0, 1, 4, 3}};
        EXPECT_TRUE(f.setWindowRgn(shape));
        ASSERT_TRUE(f.windowRgn().has_value());
        EXPECT_EQ(*f.windowRgn(), shape);
        EXPECT_TRUE(f.setWindowRgn(shape));
        EXPECT_TRUE(f.setWindowRgn({}));  // an empty outline hides the whole window
        EXPECT_TRUE(f.windowRgn()->empty());
    });
}

// Captions are set as a rule before load, when the window does not exist yet; one set
// afterwards must reach the window too, not only the model.
TEST_F(Contract, ACaptionSetAfterLoadReachesTheWindow) {
    inEvent([&] {
        form().label.setCaption("before");
        form().show();
    });
    driver_->runFor(50);
    // Makes sure the window exists and shows the old caption; otherwise the new ones could arrive
    // through window creation and prove nothing.
    ASSERT_EQ(driver_->shownText(form().label), "before");
    inEvent([&] {
        TestForm& f = form();
        f.setCaption("新しい題");
        f.label.setCaption("ラベル");
        f.ok.setCaption("決定");
        f.a.setCaption("一つ目");
        f.check.setCaption("固定");
        f.frame.setCaption("枠");
    });
    driver_->runFor(50);
    TestForm& f = form();
    EXPECT_EQ(driver_->shownTitle(f), "新しい題");
    // b keeps its design caption, so its row shows that a change to one control does not spill
    // over to its neighbour.
    const std::vector<std::pair<const tk::Control*, std::string>> shown = {
        {&f.label, "ラベル"}, {&f.ok, "決定"},  {&f.a, "一つ目"},
        {&f.check, "固定"},   {&f.frame, "枠"}, {&f.b, "B"}};
    for (const auto& [control, text] : shown)
        EXPECT_EQ(driver_->shownText(*control), text) << control->name();
}

// The run's random numbers are the classic unseeded sequence on every backend, the same
// at every start.
TEST_F(Contract, RndHandsOutTheUnseededClassicSequence) {
    const float expected[] = {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f};
    // The expected values are written with about seven digits, hence the tolerance. The injected
    // 0.25 is exact in binary and can be compared for equality.
    for (float e : expected) EXPECT_NEAR(tk::Rnd(), e, 5e-7f);
    app_->random().inject({0.25f});
    EXPECT_EQ(tk::Rnd(), 0.25f);
}

// The button shows what the program decided, never a state of the widget's own making.
TEST_F(Contract, TheUsersClickOnAnOptionOrCheckShowsTheProgramsState) {
    inEvent([&] {
        form().show();
        form().a.setValue(true);
    });
    driver_->runFor(50);
    TestForm& f = form();
    g_log.clear();
    driver_->userClicks(f.a);  // already selected: stays so, no Click
    driver_->runFor(20);
    EXPECT_EQ(driver_->shownValue(f.a), 1);
    driver_->userClicks(f.b);
    driver_->runFor(20);
    EXPECT_EQ(driver_->shownValue(f.b), 1);
    EXPECT_EQ(driver_->shownValue(f.a), 0);
    EXPECT_FALSE(f.a.value());
    // Setting the value from the program also raises Click, which is the "Click C 2" in the log.
    // The user's clicks then go from 2 to 1 and from 1 to 0, never back to grey.
    inEvent([&] { f.check.setValue(2); });
    driver_->runFor(20);
    EXPECT_EQ(driver_->shownValue(f.check), 2);
    driver_->userClicks(f.check);  // grey becomes ticked
    driver_->runFor(20);
    EXPECT_EQ(driver_->shownValue(f.check), 1);
    driver_->userClicks(f.check);
    driver_->runFor(20);
    EXPECT_EQ(driver_->shownValue(f.check), 0);
    // A disabled check box keeps its value whatever arrives.
    inEvent([&] { f.check.setEnabled(false); });
    driver_->userClicks(f.check);
    driver_->runFor(20);
    EXPECT_EQ(f.check.value(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Click B", "Click C 2", "Click C 1", "Click C 0"}));
}

TEST_F(Contract, AComboBoxPickComesFromTheUserOnly) {
    inEvent([&] {
        form().show();
        form().combo.addItem("一");
        form().combo.addItem("二");
        form().combo.setText("二");
    });
    driver_->runFor(50);
    EXPECT_EQ(driver_->shownText(form().combo), "二");
    EXPECT_EQ(g_log, std::vector<std::string>{"Load"});  // the program's own text is no pick
    // The handler reads the combo's text, so "Pick 一" also shows that the text has changed before
    // Click runs.
    driver_->userPicks(form().combo, 0);
    driver_->runFor(20);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Pick 一"}));
    EXPECT_EQ(form().combo.listIndex(), 0);
}

// A tick that draws the same frame again must not reach the screen again.
TEST_F(Contract, AnUnchangedImageIsPresentedOnce) {
    const tk::Picture red = solid(40, 30, tk::rgb(200, 0, 0));
    const tk::Picture blue = solid(40, 30, tk::rgb(0, 0, 200));
    // Clears and repaints the whole image, as a tick does. Whether the screen needs it must be
    // judged by the resulting pixels, not by the fact that something was drawn.
    auto frame = [](const tk::Picture& p) {
        ImageForm& m = tk::Ref<ImageForm>();
        m.cls();
        m.paintPicture(p, 0, 0);
    };
    inEvent([&] {
        tk::Ref<ImageForm>().show();
        frame(red);
    });
    driver_->runFor(50);
    const tk::Form& m = tk::Ref<ImageForm>();
    const uint64_t first = driver_->presents(m);
    // A real desktop may present a new window more than once, so only a lower bound holds here and
    // later counts are compared with this one.
    EXPECT_GE(first, 1u);
    for (int i = 0; i < 5; ++i) {
        inEvent([&] { frame(red); });
        driver_->runFor(5);
    }
    EXPECT_EQ(driver_->presents(m), first);
    inEvent([&] { frame(blue); });
    driver_->runFor(20);
    // Clearing and painting are two drawing steps, but they must reach the screen together, as one
    // present.
    EXPECT_EQ(driver_->presents(m), first + 1);
}

TEST_F(Contract, AnOutlineReachesTheWindowRectangleForRectangle) {
    // Rectangles are left, top, right, bottom. The first outline has two rectangles side by side
    // in rows 2 to 9 with a gap from 8 to 11, which a bounding box would lose. The small one after
    // it shows that an outline replaces the previous one instead of adding to it.
    const std::vector<std::vector<tk::Rect>> outlines = {
        {{5, 0, 20, 2}, {0, 2, 8, 10}, {12, 2, 40, 10}, {3, 10, 30, 30}},
        {{2, 3, 4, 5}},
        {},  // an empty outline: nothing of the window is seen
    };
    inEvent([] { tk::Ref<ImageForm>().show(); });
    driver_->runFor(50);
    for (const std::vector<tk::Rect>& outline : outlines) {
        inEvent([&] { EXPECT_TRUE(tk::Ref<ImageForm>().setWindowRgn(outline)); });
        driver_->runFor(20);
        EXPECT_EQ(driver_->shownOutline(tk::Ref<ImageForm>()), outline);
    }
}

TEST_F(Contract, OurOwnWindowInTheForegroundIsKnownByTitleAndRectangle) {
    if (!tk::Caps().foregroundWindow) GTEST_SKIP() << "the desktop names no foreground window";
    inEvent([&] {
        form().setCaption("前面の窓");
        form().show();
        form().setFocus();
    });
    const tk::WindowHandle h = form().hWnd();
    // A desktop may activate the window some time after setFocus, so this polls for up to 150 * 20
    // = 3000 ms and stops as soon as the window is in front.
    for (int i = 0; i < 150 && tk::GetForegroundWindow() != h; ++i) driver_->runFor(20);
    ASSERT_EQ(tk::GetForegroundWindow(), h);
    EXPECT_EQ(tk::WindowTitle(h), "前面の窓");
    // Once framed, the window's outer rectangle is the form's.
    const int32_t w = tk::TwipsToPixelsX(form().width());
    const int32_t ht = tk::TwipsToPixelsY(form().height());
    auto size = [&] {
        const tk::Rect r = tk::WindowRect(h);
        return std::make_pair(r.right - r.left, r.bottom - r.top);
    };
    // The window system may add the frame late as well, so the size is polled in the same way
    // before it is compared.
    for (int i = 0; i < 150 && size() != std::make_pair(w, ht); ++i) driver_->runFor(20);
    EXPECT_EQ(size(), std::make_pair(w, ht));
    // A window that is gone reads as none.
    inEvent([&] { app_->unload(form()); });
    driver_->runFor(50);
    // Uses the handle saved earlier; form().hWnd() would load a new form and ask about that one.
    EXPECT_EQ(tk::WindowTitle(h), "");
}

TEST_F(Contract, TheTrayIconsMenuIsBroughtUpToDateShownAndAnswered) {
    bool shown = false;
    inEvent([&] {
        TestForm& f = form();
        f.first.Click = [] { g_log.push_back("First"); };
        f.second.Click = [] { g_log.push_back("Second"); };
        f.root.Opening = [&f] {
            g_log.push_back("Opening");
            // Toggles the tick each time the menu opens, so what the driver reads shows whether
            // Opening ran before the menu was displayed: ticked the first time, clear the second.
            f.second.setChecked(!f.second.checked());
        };
        shown = tk::ShowTrayIcon(f, f.root, tk::MakeIconPicture(TestIcon()), "Contract");
    });
    EXPECT_EQ(shown, tk::Caps().trayIcon);
    // Without a notification area the rule is still that ShowTrayIcon reports false and no menu
    // can be opened; the rest of the test is skipped.
    if (!shown) {
        EXPECT_EQ(driver_->userOpensTray("First"), "");
        GTEST_SKIP() << "the desktop has no notification area";
    }
    driver_->runFor(100);
    EXPECT_EQ(driver_->userOpensTray("Second"), "First|-|✓Second");
    driver_->runFor(50);
    EXPECT_EQ(driver_->userOpensTray(""), "First|-|Second");
    driver_->runFor(50);
    inEvent([&] { form().second.setVisible(false); });
    // A hidden item disappears from the menu, but the separator before it stays, even as the last
    // entry.
    EXPECT_EQ(driver_->userOpensTray("First"), "First|-");
    driver_->runFor(50);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Load", "Opening", "Second", "Opening", "Opening",
                                               "First"}));
    // The icon goes with its form.
    inEvent([&] { app_->unload(form()); });
    driver_->runFor(50);
    EXPECT_EQ(app_->trayOwner(), nullptr);
    EXPECT_EQ(driver_->userOpensTray("First"), "");
}

TEST_F(Contract, MonitorsAreNeverNoneAndTheirWorkAreasLieInside) {
    const std::vector<tk::MonitorInfo> list = tk::Monitors();
    ASSERT_FALSE(list.empty());
    for (const tk::MonitorInfo& m : list) {
        EXPECT_LT(m.area.left, m.area.right);
        EXPECT_LT(m.area.top, m.area.bottom);
        EXPECT_GE(m.workArea.left, m.area.left);
        EXPECT_GE(m.workArea.top, m.area.top);
        EXPECT_LE(m.workArea.right, m.area.right);
        EXPECT_LE(m.workArea.bottom, m.area.bottom);
    }
    // A rectangle goes to the monitor holding most of it, else to the nearest.
    const std::vector<tk::MonitorInfo> two = {{{0, 0, 100, 100}, {0, 0, 100, 90}},
                                              {{100, 0, 300, 100}, {100, 0, 300, 100}}};
    // Overlap is 10 x 40 = 400 pixels with the first monitor and 50 x 40 = 2000 with the second.
    // The next rectangle has 2400 against 800, so the first wins. The last two touch neither
    // monitor and go to the nearer one.
    EXPECT_EQ(tk::MonitorOfRect(two, {90, 10, 150, 50}), two[1]);
    EXPECT_EQ(tk::MonitorOfRect(two, {40, 10, 120, 50}), two[0]);
    EXPECT_EQ(tk::MonitorOfRect(two, {400, 10, 450, 50}), two[1]);
    EXPECT_EQ(tk::MonitorOfRect(two, {-90, -50, -10, -5}), two[0]);
}

TEST_F(Contract, UnitsFollowTheScreensTwipsPerPixel) {
    const tk::ScreenInfo s = tk::Screen();
    EXPECT_GT(s.twipsPerPixelX, 0);
    EXPECT_EQ(s.width, static_cast<float>(driver_->backend().screenWidthPx()) * s.twipsPerPixelX);
    const float tpp = s.twipsPerPixelX;
    // Whole pixels must survive the conversion from twips whatever the screen's scale, and
    // negative positions must not shift by one pixel through rounding.
    EXPECT_EQ(tk::TwipsToPixelsX(40 * tpp), 40);
    EXPECT_EQ(tk::TwipsToPixelsX(-40 * tpp), -40);
}

}  // namespace
