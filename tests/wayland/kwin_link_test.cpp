// The KWin link's own parts, without KWin: what a call on the bus must be to be believed, the
// windows remembered from the calls, and the scripts' texts.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/wayland/kwin_report.h"
#include "toolkit/wayland/kwin_script.h"
#include "toolkit/wayland/sway_tree.h"

namespace {

using tk::Rect;
using tk::wayland::BusMessage;
using tk::wayland::KWinNews;
using tk::wayland::KWinWindows;
using tk::wayland::ReadKWinCall;

// Builds bus messages by hand and follows them through the link: ReadKWinCall turns a message into
// news or refuses it, and KWinWindows applies the news to its list of windows, its focus and its
// work area. active(), closed() and area() make well-formed calls sent by kKWin, and news() reads
// one that must be accepted. The refusal cases start from such a call and spoil it. The last test
// checks the script texts, into which bus names and uuids are written.
const std::string kKWin = ":1.7";
const std::string kUuid = "{05ca6fcb-6742-4ab2-b32e-5ebe5b8c5116}";
const std::string kUuid2 = "{f4d67477-f99c-489e-8682-43f66cd5c964}";

// Takes a position and a size, not edges. In the signature i is an integer and s a string, in the
// order of args: X id, uuid, x, y, width, height, caption. An xid of 0 with a uuid means a native
// Wayland window, and 0 with an empty uuid means no window.
BusMessage active(int64_t xid, std::string uuid, int64_t x, int64_t y, int64_t w, int64_t h,
                  std::string caption = "t") {
    BusMessage m;
    m.kind = BusMessage::Kind::MethodCall;
    m.sender = kKWin;
    m.path = tk::wayland::kKWinLinkPath;
    m.interface = tk::wayland::kKWinLinkInterface;
    m.member = "Active";
    m.signature = "isiiiis";
    m.args = {xid, std::move(uuid), x, y, w, h, std::move(caption)};
    return m;
}

// Starts from active() to take over the sender, path and interface, then replaces what differs.
BusMessage closed(int64_t xid, std::string uuid) {
    BusMessage m = active(0, "", 0, 0, 0, 0);
    m.member = "Closed";
    m.signature = "is";
    m.args = {xid, std::move(uuid)};
    return m;
}

BusMessage area(int64_t x, int64_t y, int64_t w, int64_t h) {
    BusMessage m = active(0, "", 0, 0, 0, 0);
    m.member = "Area";
    m.signature = "iiii";
    m.args = {x, y, w, h};
    return m;
}

// ASSERT cannot be used in a function that returns a value. A refused message therefore fails the
// EXPECT and gives empty news, so the optional is never read while empty.
KWinNews news(const BusMessage& m) {
    std::optional<KWinNews> n = ReadKWinCall(m, kKWin);
    EXPECT_TRUE(n.has_value());
    return n.value_or(KWinNews{});
}

TEST(KWinCall, ReadsTheActiveWindowAndItsFrame) {
    const KWinNews n = news(active(0x40000c, kUuid, 300, 250, 400, 300, "perch x11"));
    EXPECT_EQ(n.kind, KWinNews::Kind::Active);
    EXPECT_EQ(n.xid, 0x40000cu);
    EXPECT_EQ(n.uuid, kUuid);
    EXPECT_EQ(n.rect, (Rect{300, 250, 700, 550}));
    EXPECT_EQ(n.caption, "perch x11");
    // No active window is a valid report, not a refusal, and the frame sent with it does not
    // matter.
    EXPECT_TRUE(news(active(0, "", 9, 9, 9, 9)).none());
    EXPECT_EQ(news(area(0, 30, 1280, 770)).rect, (Rect{0, 30, 1280, 800}));
}

// Anything but a call of ours from KWin's own connection, well formed and within bounds, is
// not news: another program on the session bus could otherwise move the mascot at will.
TEST(KWinCall, RefusesWhatIsNotKWinsReport) {
    struct Case {
        const char* what;
        BusMessage m;
    };
    std::vector<Case> cases;
    const BusMessage good = active(0, kUuid, 10, 20, 30, 40);
    // Each case copies the good message and changes only what its name says, so a refusal points
    // to that change.
    auto with = [&](const char* what, auto change) {
        BusMessage m = good;
        change(m);
        cases.push_back({what, std::move(m)});
    };
    with("another sender", [](BusMessage& m) { m.sender = ":1.8"; });
    with("no sender", [](BusMessage& m) { m.sender.clear(); });
    with("a signal", [](BusMessage& m) { m.kind = BusMessage::Kind::Signal; });
    with("another path", [](BusMessage& m) { m.path = "/"; });
    with("another interface", [](BusMessage& m) { m.interface = "org.kde.KWin"; });
    with("another method", [](BusMessage& m) { m.member = "Activate"; });
    with("another signature", [](BusMessage& m) { m.signature = "isiiiiss"; });
    with("doubles for integers", [](BusMessage& m) {
        m.signature = "isddddi";
        m.args[2] = 10.0;
    });
    // Positions may reach 1 << 20 = 1048576 either way, and sizes go from 0 to 1 << 16 = 65536.
    // The cases here lie one past a limit.
    with("x beyond the bound", [](BusMessage& m) { m.args[2] = int64_t{(1 << 20) + 1}; });
    with("y below the bound", [](BusMessage& m) { m.args[3] = int64_t{-(1 << 20) - 1}; });
    with("a negative width", [](BusMessage& m) { m.args[4] = int64_t{-1}; });
    with("a height beyond the bound", [](BusMessage& m) { m.args[5] = int64_t{(1 << 16) + 1}; });
    with("a negative X id", [](BusMessage& m) { m.args[0] = int64_t{-5}; });
    with("an X id beyond 32 bits", [](BusMessage& m) { m.args[0] = int64_t{1} << 33; });
    with("an X window without its uuid", [](BusMessage& m) {
        m.args[0] = int64_t{0x400001};
        m.args[1] = std::string();
    });
    with("a uuid without braces",
         [](BusMessage& m) { m.args[1] = std::string("05ca6fcb-6742-4ab2-b32e-5ebe5b8c5116"); });
    // As long as a real uuid, so a check of the length alone would let it pass. The uuid is
    // written between quotes in the activating script, where this quote would end the string
    // early.
    with("a uuid holding a quote",
         [](BusMessage& m) { m.args[1] = std::string("{05ca6fcb-6742-4ab2-b32e-5ebe5b8c511\"}"); });
    with("too few arguments", [](BusMessage& m) { m.args.resize(5); });
    // With active() the same empty pair means that no window is active, but a close has to name
    // one.
    cases.push_back({"a close of no window", closed(0, "")});
    cases.push_back({"an area beyond the bound", area(0, 0, 1 << 17, 800)});
    for (const Case& c : cases) EXPECT_FALSE(ReadKWinCall(c.m, kKWin).has_value()) << c.what;
    EXPECT_FALSE(ReadKWinCall(good, "").has_value()) << "no KWin known";
    // The bounds themselves are accepted.
    EXPECT_TRUE(ReadKWinCall(active(0, kUuid, -(1 << 20), 1 << 20, 0, 1 << 16), kKWin).has_value());
}

TEST(KWinCall, CutsALongTitleAtACharacterBoundary) {
    std::string title(1023, 'a');
    title += "\xE3\x81\x82";  // a three-byte character across the limit of 1024
    // The title has 1026 bytes. A cut at 1024 would keep only the first byte of the last
    // character, so the cut moves back to 1023.
    EXPECT_EQ(news(active(0, kUuid, 0, 0, 1, 1, title)).caption, std::string(1023, 'a'));
}

TEST(KWinWindows, KnowsXWindowsByTheirIdAndNativeOnesByAHandleOfTheirOwn) {
    KWinWindows ws;
    ws.apply(news(active(0x40000c, kUuid, 300, 250, 400, 300, "xterm")));
    EXPECT_EQ(ws.focused(), 0x40000cu);
    ws.apply(news(active(0, kUuid2, 10, 20, 30, 40, "native")));
    // A native window has no X id, so the list gives it a handle of its own. The marker bit tells
    // it apart from X ids.
    const uint64_t native = ws.focused();
    EXPECT_NE(native & tk::wayland::kNativeWindowBit, 0u);
    ASSERT_NE(ws.find(native), nullptr);
    EXPECT_EQ(ws.find(native)->uuid, kUuid2);
    // Moved while active: the same handle, the new frame.
    ws.apply(news(active(0, kUuid2, 50, 60, 30, 40, "native")));
    EXPECT_EQ(ws.focused(), native);
    EXPECT_EQ(ws.find(native)->rect, (Rect{50, 60, 80, 100}));
    // The X window is still known (the hand-back goes to it) until it closes.
    ASSERT_NE(ws.find(0x40000c), nullptr);
    ws.apply(news(closed(0x40000c, kUuid)));
    EXPECT_EQ(ws.find(0x40000c), nullptr);
    // None active, then the native one closes: nothing is left.
    ws.apply(news(active(0, "", 0, 0, 0, 0)));
    // Losing the focus does not forget the window: its entry goes only with the close below, which
    // finds it by uuid because its X id is 0.
    EXPECT_EQ(ws.focused(), 0u);
    ws.apply(news(closed(0, kUuid2)));
    EXPECT_EQ(ws.find(native), nullptr);
    EXPECT_EQ(ws.size(), 0u);
}

TEST(KWinWindows, ForgetsTheWindowActiveLongestAgoBeyondItsBound) {
    KWinWindows ws;
    const size_t n = KWinWindows::kMaxWindows;
    // Ids start at 1, since 0 would mean a native window. All share one uuid, so X windows must be
    // told apart by id. If the bound were 4, the order would be 1, 2, 1, 3, 4, 5: window 2 is then
    // the one active longest ago and is dropped, while 1 stays.
    for (size_t i = 1; i <= n + 1; ++i) {
        ws.apply(news(active(static_cast<int64_t>(i), kUuid, 0, 0, 1, 1)));
        // The first stays the most recent of all but the last ones by being active again.
        if (i == n / 2) ws.apply(news(active(1, kUuid, 0, 0, 1, 1)));
    }
    EXPECT_EQ(ws.size(), n);
    EXPECT_NE(ws.find(1), nullptr);
    EXPECT_EQ(ws.find(2), nullptr);
    EXPECT_EQ(ws.focused(), n + 1);
}

TEST(KWinWindows, KeepsTheLastWorkAreaThatHasAnArea) {
    KWinWindows ws;
    EXPECT_FALSE(ws.workArea().has_value());
    ws.apply(news(area(0, 0, 1280, 770)));
    // The reader accepts an empty area, but the list keeps the earlier one.
    ws.apply(news(area(0, 0, 0, 0)));
    EXPECT_EQ(ws.workArea(), (Rect{0, 0, 1280, 770}));
}

TEST(KWinScript, NamesOnlyAUniqueBusNameAndAUuid) {
    for (const char* name : {":1.42", ":1.0", ":a-b_c.9"})
        EXPECT_TRUE(tk::wayland::IsUniqueBusName(name)) << name;
    // A unique name needs the colon and at least two parts, none of them empty. Quotes and
    // brackets are refused because the name is written into the script's text.
    for (const char* name : {"", ":", "1.42", ":1", ":1.", ":.1", ":1..2", ":1.4\"2",
                             "org.kde.KWin", ":1.2); evil();("})
        EXPECT_FALSE(tk::wayland::IsUniqueBusName(name)) << name;
    const std::optional<std::string> report = tk::wayland::KWinReportScript(":1.42");
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->find("var service = \":1.42\""), std::string::npos);
    EXPECT_NE(report->find(tk::wayland::kKWinLinkInterface), std::string::npos);
    EXPECT_EQ(report->find('@'), std::string::npos) << "a placeholder is left";
    // The script builder applies the name rule itself and returns nothing, so a caller has to
    // check the result before using it.
    EXPECT_FALSE(tk::wayland::KWinReportScript("\"; evil(); \"").has_value());
    const std::optional<std::string> activate = tk::wayland::KWinActivateScript(kUuid);
    ASSERT_TRUE(activate.has_value());
    EXPECT_NE(activate->find("=== \"" + kUuid + "\""), std::string::npos);
    EXPECT_FALSE(tk::wayland::KWinActivateScript("{\"}").has_value());
}

}  // namespace
