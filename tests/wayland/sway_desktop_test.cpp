// The sway desktop link against a stand-in for sway's IPC socket: a thread that speaks the
// protocol, answers get_tree with the tree a test sets, takes the subscription and commands,
// and sends events when a test says so.
#include "toolkit/wayland/sway_desktop.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using tk::Rect;
using tk::wayland::IpcMessage;
using tk::wayland::kNativeWindowBit;
using tk::wayland::SwayDesktop;
namespace ipc = tk::wayland::ipc;

// Builds the get_tree reply: one 1280 x 770 workspace with a tiled native window (container 5) and
// a floating X window (container 6, X id 4194318). A focusedId other than 5 or 6 leaves both
// unfocused; xtermX moves only the floating one.
std::string treeJson(int focusedId, int xtermX) {
    const auto f = [&](int id) { return id == focusedId ? "true" : "false"; };
    return R"({"id": 1, "type": "root", "nodes": [{"id": 3, "type": "output", "nodes": [
        {"id": 4, "type": "workspace", "name": "1", "focused": false,
         "rect": {"x": 0, "y": 0, "width": 1280, "height": 770},
         "nodes": [{"id": 5, "type": "con", "name": "foot", "app_id": "foot", "pid": 9,
                    "focused": )" +
           std::string(f(5)) + R"(, "rect": {"x": 0, "y": 0, "width": 640, "height": 770}}],
         "floating_nodes": [{"id": 6, "type": "floating_con", "name": "perch x11", "pid": 8,
                    "window": 4194318, "focused": )" +
           std::string(f(6)) + R"(, "rect": {"x": )" + std::to_string(xtermX) +
           R"(, "y": 250, "width": 400, "height": 300}}]}]}]})";
}

// One thread runs serve() while the test changes what it answers. m_ guards tree_, commands_ and
// subscribed_, which both threads touch; clients_ has no lock because only the server thread uses
// it until the destructor has joined that thread. The flags and the counter are atomic.
class FakeSway {
  public:
    FakeSway() {
        // mkdtemp writes the final name into this array, so it can't be a string literal. A
        // directory for each object keeps sockets of tests running side by side apart.
        char dir[] = "/tmp/pakilo-sway-XXXXXX";
        dir_ = mkdtemp(dir);
        path_ = dir_ + "/ipc.sock";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The + 1 copies the terminating NUL: 32 characters and the NUL make 33 bytes, which fits
        // sun_path.
        std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        // Once this returns a client can connect, even before the thread first polls: the kernel
        // queues the connection.
        EXPECT_EQ(::listen(listener_, 4), 0);
        // Started in the body, not the initialiser list: the thread uses members declared after
        // thread_, and by now they are all initialised.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSway() {
        // serve() looks at stop_ after each poll, so it ends within about 10 ms. The join must
        // come before the closes, as the thread still uses these descriptors.
        stop_ = true;
        thread_.join();
        // Closing the accepted sockets is how a link learns that sway has gone.
        for (int c : clients_) ::close(c);
        ::close(listener_);
        ::unlink(path_.c_str());
        ::rmdir(dir_.c_str());
    }
    FakeSway(const FakeSway&) = delete;
    FakeSway& operator=(const FakeSway&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    // Sends nothing by itself: a link sees the new tree only in the reply to its next get_tree.
    void setTree(std::string json) {
        const std::lock_guard<std::mutex> lock(m_);
        tree_ = std::move(json);
    }
    // Holds back replies only. Events still go out, and a request dropped meanwhile isn't answered
    // later.
    void setSilent(bool silent) { silent_ = silent; }
    // Sends an event to every subscribed client.
    void event(uint32_t type, const std::string& json) {
        // Beyond guarding the list, the lock keeps an event from mixing with a reply that the
        // server thread is writing to the same socket.
        const std::lock_guard<std::mutex> lock(m_);
        for (int c : subscribed_) write(c, type, json);
    }
    std::vector<std::string> commands() {
        const std::lock_guard<std::mutex> lock(m_);
        return commands_;
    }
    int treesServed() const { return treesServed_; }

  private:
    // Takes no lock, since both callers hold m_ and a std::mutex can't be locked twice by one
    // thread. MSG_NOSIGNAL turns a write to a closed client into an error instead of a SIGPIPE
    // that would end the test program.
    static void write(int fd, uint32_t type, const std::string& payload) {
        const std::string bytes = tk::wayland::EncodeIpcMessage(type, payload);
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void answer(int fd, const IpcMessage& m) {
        const std::lock_guard<std::mutex> lock(m_);
        // Commands are heard even when nothing is answered.
        if (m.type == ipc::kRunCommand) commands_.push_back(m.payload);
        // Comes before the switch, so a subscription asked for in silence isn't recorded either.
        if (silent_) return;
        switch (m.type) {
            case ipc::kSubscribe:
                // Recorded before the reply, under the lock, so that an event sent once the client
                // has its answer finds it in the list.
                subscribed_.push_back(fd);
                write(fd, m.type, R"({"success": true})");
                break;
            case ipc::kGetTree:
                // Counted before sending, so the count already includes any tree a client has
                // read.
                ++treesServed_;
                write(fd, m.type, tree_);
                break;
            case ipc::kRunCommand:
                write(fd, m.type, R"([{"success": true}])");
                break;
            default:
                write(fd, m.type, "{}");
        }
    }
    void serve() {
        // Runs parallel to clients_: client i has buffers[i] and, because the listener takes slot
        // 0, fds[i + 1].
        std::vector<std::string> buffers;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int c : clients_) fds.push_back({c, POLLIN, 0});
            // The timeout bounds how long a stop goes unnoticed; a timeout or an interrupted poll
            // just goes round again.
            if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
            if ((fds[0].revents & POLLIN) != 0) {
                clients_.push_back(::accept(listener_, nullptr, nullptr));
                buffers.emplace_back();
            }
            // Bounded by fds, not clients_: a client accepted just above has no poll result yet
            // and waits for the next round.
            for (size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & POLLIN) == 0) continue;
                char chunk[4096];
                const ssize_t n = ::recv(fds[i].fd, chunk, sizeof chunk, 0);
                if (n <= 0) continue;
                buffers[i - 1].append(chunk, static_cast<size_t>(n));
                bool broken = false;
                // A stream keeps no message borders: one read may bring several messages or part
                // of one. Whole ones are answered in order, and a remainder stays buffered for the
                // next read.
                while (auto m = tk::wayland::TakeIpcMessage(buffers[i - 1], broken))
                    answer(fds[i].fd, *m);
            }
        }
    }

    std::string dir_;
    std::string path_;
    int listener_ = -1;
    std::vector<int> clients_;
    std::vector<int> subscribed_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<int> treesServed_{0};
    std::mutex m_;
    std::string tree_ = treeJson(6, 300);
    std::vector<std::string> commands_;
};

// Batches (ticks) until `done` holds, for up to a second.
bool within(SwayDesktop& d, const std::function<bool()>& done) {
    // 200 rounds with 5 ms of sleep make the second. A check that expects false therefore takes
    // all of it.
    for (int i = 0; i < 200; ++i) {
        d.beginBatch();
        d.pump();
        // Asked inside the batch, so its queries belong to this tick; the result is kept so that
        // endBatch runs on success too.
        const bool ok = done();
        d.endBatch();
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Records what reaches the X link behind.
class FakeX11 final : public tk::DesktopLink {
  public:
    [[nodiscard]] Offers offers() const override {
        Offers o;
        o.syntheticKeys = true;
        o.windowShape = true;
        return o;
    }
    uint64_t foregroundWindow() override { return 0; }
    std::string title(uint64_t w) override { return "x11 " + std::to_string(w); }
    // Knows window 77 alone; for others it leaves r untouched.
    bool outerRect(uint64_t w, Rect& r) override {
        if (w != 77) return false;
        r = {1, 2, 3, 4};
        return true;
    }
    // Unlike sway's 1280 x 770, so a test can tell which side answered.
    Rect workArea() override { return {0, 0, 10, 10}; }
    bool activate(uint64_t w) override {
        activated.push_back(w);
        return true;
    }
    bool sendKey(uint8_t vk, bool) override {
        keys.push_back(vk);
        return true;
    }
    bool setSkipTaskbar(uint64_t, bool) override { return true; }
    std::vector<uint64_t> activated;
    std::vector<uint8_t> keys;
};

TEST(SwayDesktop, StartsWithTheFocusedWindowItsPlaceAndTheWorkArea) {
    FakeSway sway;
    std::string why;
    auto d = SwayDesktop::open(sway.path(), 1000, &why);
    ASSERT_TRUE(d) << why;
    EXPECT_TRUE(d->offers().foregroundWindow);
    EXPECT_TRUE(d->offers().workArea);
    EXPECT_EQ(d->foregroundWindow(), 4194318u);
    EXPECT_EQ(d->title(4194318u), "perch x11");
    Rect r;
    ASSERT_TRUE(d->outerRect(4194318u, r));
    // Edges, not sizes: 300 + 400 = 700 and 250 + 300 = 550.
    EXPECT_EQ(r, (Rect{300, 250, 700, 550}));
    EXPECT_EQ(d->workArea(), (Rect{0, 0, 1280, 770}));
    EXPECT_FALSE(d->outerRect(kNativeWindowBit | 99u, r));
}

TEST(SwayDesktop, AFocusEventIsSeenAtTheNextTickWithoutAWaitForATree) {
    FakeSway sway;
    auto d = SwayDesktop::open(sway.path(), 1000, nullptr);
    ASSERT_TRUE(d);
    sway.setSilent(true);  // no more replies: only the event can tell
    sway.event(ipc::kWindowEvent, R"({"change": "focus", "container": {"id": 5, "type": "con",
        "name": "foot", "app_id": "foot", "pid": 9, "focused": true,
        "rect": {"x": 0, "y": 0, "width": 640, "height": 770}}})");
    EXPECT_TRUE(within(*d, [&] { return d->foregroundWindow() == (kNativeWindowBit | 5u); }));
    EXPECT_EQ(d->title(kNativeWindowBit | 5u), "foot");
}

TEST(SwayDesktop, AMoveReachesItByTheTreeAskedForAtTheTickBefore) {
    FakeSway sway;
    auto d = SwayDesktop::open(sway.path(), 1000, nullptr);
    ASSERT_TRUE(d);
    // No event goes with the move, so only a newly read tree can show it.
    sway.setTree(treeJson(6, 420));
    Rect r;
    EXPECT_TRUE(within(*d, [&] { return d->outerRect(4194318u, r) && r.left == 420; }));
    // One tree asked for at a time, however many queries a tick makes.
    const uint64_t read = d->treesRead();
    d->beginBatch();
    // Ten queries in one batch may add at most one tree read, the one that was already on its way.
    for (int i = 0; i < 10; ++i) (void)d->foregroundWindow();
    d->endBatch();
    EXPECT_LE(d->treesRead(), read + 1);
    // One more may have been served than read: a reply sent but not yet taken in.
    EXPECT_LE(sway.treesServed(), static_cast<int>(d->treesRead()) + 1);
}

TEST(SwayDesktop, FocusesByContainerIdAndHandsTheRestToX11) {
    FakeSway sway;
    auto d = SwayDesktop::open(sway.path(), 1000, nullptr);
    ASSERT_TRUE(d);
    auto x11 = std::make_unique<FakeX11>();
    // Taken before the move; the link owns the object, so x is good only while d keeps it.
    FakeX11* x = x11.get();
    d->setFallback(std::move(x11));
    EXPECT_TRUE(d->offers().syntheticKeys);
    EXPECT_TRUE(d->activate(kNativeWindowBit | 5u));
    EXPECT_TRUE(d->activate(4194318u));
    EXPECT_TRUE(within(*d, [&] { return sway.commands().size() == 2; }));
    EXPECT_EQ(sway.commands(), (std::vector<std::string>{"[con_id=5] focus", "[con_id=6] focus"}));
    // A window sway does not manage (override-redirect) is the X side's.
    Rect r;
    EXPECT_TRUE(d->outerRect(77, r));
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(d->title(77), "x11 77");
    EXPECT_TRUE(d->activate(77));
    // Only 77: the two windows sway knows were focused through sway and never reached the X side.
    EXPECT_EQ(x->activated, (std::vector<uint64_t>{77}));
    EXPECT_TRUE(d->sendKey(0x12, false));
    EXPECT_EQ(x->keys, (std::vector<uint8_t>{0x12}));
    // A native window sway has forgotten is nobody's.
    EXPECT_FALSE(d->activate(kNativeWindowBit | 99u));
    // The X side would have answered with an "x11 " title, so the empty one shows it wasn't asked.
    EXPECT_EQ(d->title(kNativeWindowBit | 99u), "");
}

TEST(SwayDesktop, AHandBackHoldsWhenSwayFocusesOurFirstWindowJustAfter) {
    // Builds a focus event for a window with X id 5000000 + id, so container 21 is window 5000021.
    // The pid decides whether it counts as ours.
    const auto focusOf = [](int64_t pid, int id) {
        return R"({"change": "focus", "container": {"id": )" + std::to_string(id) +
               R"(, "type": "floating_con", "name": "w", "window": )" +
               std::to_string(5000000 + id) + R"(, "pid": )" + std::to_string(pid) +
               R"(, "focused": true, "rect": {"x": 0, "y": 0, "width": 9, "height": 9}}})";
    };
    FakeSway sway;
    auto d = SwayDesktop::open(sway.path(), 1000, nullptr);
    ASSERT_TRUE(d);
    // A tree reply would lack windows 20 to 22 and show container 6 focused, undoing the events.
    sway.setSilent(true);                // the tree is what the events say
    ASSERT_TRUE(d->activate(4194318u));  // the xterm, another program's, before any of ours
    // Another program's window taking the focus is the user's doing: left alone.
    sway.event(ipc::kWindowEvent, focusOf(12345678, 20));
    // sway maps our first window and focuses it: the xterm is asked for again, once.
    sway.event(ipc::kWindowEvent, focusOf(::getpid(), 21));
    EXPECT_TRUE(within(*d, [&] { return sway.commands().size() == 2; }));
    // The first is activate()'s own request, the second the repeat after window 21 took the focus.
    // Window 20 caused none.
    EXPECT_EQ(sway.commands(), (std::vector<std::string>{"[con_id=6] focus", "[con_id=6] focus"}));
    // Later windows of ours (a dialog) keep the focus sway gives them, even after another
    // hand-back: sway has shown ours already.
    ASSERT_TRUE(d->activate(4194318u));
    sway.event(ipc::kWindowEvent, focusOf(::getpid(), 22));
    EXPECT_TRUE(within(*d, [&] { return d->foregroundWindow() == 5000022u; }));
    // The hand-back's own request reaches sway over the socket a moment later; a repeat
    // would follow it within the same window of time.
    EXPECT_TRUE(within(*d, [&] { return sway.commands().size() >= 3; }));
    // Waits out the full second for a fourth command that mustn't come.
    EXPECT_FALSE(within(*d, [&] { return sway.commands().size() > 3; }));
    // Handing the focus to a window of ours asks for no more.
    ASSERT_TRUE(d->activate(5000021u));
    // Window 21 is known from its event alone, which is enough to find its container id.
    EXPECT_TRUE(within(*d, [&] { return sway.commands().size() == 4; }));
    EXPECT_EQ(sway.commands().back(), "[con_id=21] focus");
}

TEST(SwayDesktop, WhenSwayGoesTheXSideIsAllThereIs) {
    // On the heap, so that the server can be destroyed while the link lives on.
    auto sway = std::make_unique<FakeSway>();
    auto d = SwayDesktop::open(sway->path(), 1000, nullptr);
    ASSERT_TRUE(d);
    d->setFallback(std::make_unique<FakeX11>());
    ASSERT_EQ(d->foregroundWindow(), 4194318u);
    sway.reset();
    EXPECT_TRUE(within(*d, [&] { return !d->connected(); }));
    // The X side's answer, in place of the window sway last reported as focused.
    EXPECT_EQ(d->foregroundWindow(), 0u);
    Rect r;
    EXPECT_FALSE(d->outerRect(4194318u, r));
    EXPECT_EQ(d->workArea(), (Rect{0, 0, 10, 10}));
}

TEST(SwayDesktop, NoAnswerMeansNoLink) {
    FakeSway sway;
    // The socket still accepts connections, so open() gets past connecting and fails waiting for
    // the subscription's reply.
    sway.setSilent(true);
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SwayDesktop::open(sway.path(), 200, &why));
    // Ten times the 200 ms allowed, which leaves room for a slow machine but still catches a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_NE(why.find("subscription"), std::string::npos) << why;
    EXPECT_FALSE(SwayDesktop::open("/nonexistent/sway.sock", 200, &why));
    EXPECT_NE(why.find("cannot connect"), std::string::npos) << why;
}

TEST(IpcFraming, TakesWholeMessagesAndRefusesOthers) {
    std::string buf = tk::wayland::EncodeIpcMessage(4, "{}") +
                      tk::wayland::EncodeIpcMessage(ipc::kWindowEvent, "[1]");
    // Kept because taking a message removes it from buf.
    const std::string whole = buf;
    bool broken = false;
    auto a = tk::wayland::TakeIpcMessage(buf, broken);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, 4u);
    EXPECT_EQ(a->payload, "{}");
    auto b = tk::wayland::TakeIpcMessage(buf, broken);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->type, ipc::kWindowEvent);
    EXPECT_TRUE(buf.empty());
    // Every cut short of the end is incomplete, not broken.
    for (size_t n = 0; n < 16; ++n) {
        // The first message is 16 bytes: a 14-byte header (6 magic, 4 length, 4 type) and "{}". So
        // 0 to 15 covers each cut, within the header and within the payload.
        std::string part = whole.substr(0, n);
        EXPECT_FALSE(tk::wayland::TakeIpcMessage(part, broken));
        EXPECT_FALSE(broken) << n;
    }
    // Spoils the last of the six magic bytes and leaves the rest intact.
    std::string wrong = "i3-ipX" + whole.substr(6);
    EXPECT_FALSE(tk::wayland::TakeIpcMessage(wrong, broken));
    EXPECT_TRUE(broken);
    std::string huge = tk::wayland::EncodeIpcMessage(0, "");
    const uint32_t length = ipc::kMaxPayload + 1;
    // Overwrites the length field, which follows the magic at offset 6, with one more than the
    // limit. No payload follows, so the refusal must come from the header alone.
    std::memcpy(huge.data() + 6, &length, 4);
    EXPECT_FALSE(tk::wayland::TakeIpcMessage(huge, broken));
    EXPECT_TRUE(broken);
}

}  // namespace
