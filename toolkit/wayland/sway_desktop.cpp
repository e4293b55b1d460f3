#include "toolkit/wayland/sway_desktop.h"

#include <unistd.h>

#include <algorithm>

namespace tk::wayland {

namespace {
// Long enough for sway to map a window just shown, too short for a user to open a dialog.
constexpr auto kHandBackGrace = std::chrono::milliseconds(400);

std::string nonEmpty(const std::string& why) {
    return why.empty() ? std::string("sway's IPC did not answer") : why;
}
}  // namespace

std::unique_ptr<SwayDesktop> SwayDesktop::open(const std::string& path, int timeoutMs,
                                               std::string* error) {
    std::unique_ptr<SwayDesktop> d(new SwayDesktop());
    const auto failed = [&](const std::string& why) {
        if (error != nullptr) *error = nonEmpty(why);
        return nullptr;
    };
    if (!d->commands_.connect(path) || !d->events_.connect(path))
        return failed("cannot connect to sway's IPC socket \"" + path + "\"");
    if (!d->events_.send(ipc::kSubscribe, R"(["window","workspace"])"))
        return failed("sway's IPC socket refused the subscription");
    // The subscription's answer comes before any event.
    const std::optional<IpcMessage> subscribed = d->events_.wait(timeoutMs);
    if (!subscribed || subscribed->type != ipc::kSubscribe ||
        !ParseJson(subscribed->payload).value_or(JsonValue())["success"].asBool())
        return failed("sway did not take the subscription to window events");
    if (!d->commands_.send(ipc::kGetTree, {})) return failed("sway's IPC socket refused get_tree");
    const std::optional<IpcMessage> tree = d->commands_.wait(timeoutMs);
    if (!tree || tree->type != ipc::kGetTree) return failed("sway sent no tree");
    const std::optional<JsonValue> root = ParseJson(tree->payload);
    std::optional<SwayTree> read = root ? ReadSwayTree(*root) : std::nullopt;
    if (!read) return failed("sway's tree could not be read");
    d->tree_ = std::move(*read);
    ++d->treesRead_;
    return d;
}

void SwayDesktop::requestTree() {
    if (treeOwed_ || !commands_.ok()) return;
    if (!commands_.send(ipc::kGetTree, {})) return;
    awaiting_.push_back(ipc::kGetTree);
    treeOwed_ = true;
    eventSinceAsked_ = false;
}

void SwayDesktop::take(const IpcMessage& m) {
    if (m.type == ipc::kWindowEvent) {
        const std::optional<JsonValue> ev = ParseJson(m.payload);
        if (ev) {
            ApplyWindowEvent(tree_, *ev);
            keepHandBack(*ev);
        }
        eventSinceAsked_ = true;
        return;
    }
    if (m.type == ipc::kWorkspaceEvent) {
        // A workspace switch moves the focus and the work area: the next tree has both.
        eventSinceAsked_ = true;
        return;
    }
    if ((m.type & ipc::kEventBit) != 0) return;
    // A reply, to the oldest request still owed one.
    if (!awaiting_.empty()) awaiting_.erase(awaiting_.begin());
    if (m.type != ipc::kGetTree) return;
    treeOwed_ = std::find(awaiting_.begin(), awaiting_.end(), ipc::kGetTree) != awaiting_.end();
    // A tree asked for before the latest events may be older than what they said.
    if (eventSinceAsked_) return;
    const std::optional<JsonValue> root = ParseJson(m.payload);
    if (!root) return;
    if (std::optional<SwayTree> t = ReadSwayTree(*root)) {
        tree_ = std::move(*t);
        ++treesRead_;
    }
}

void SwayDesktop::pump() {
    if (batchDepth_ > 0 && readInBatch_) return;
    if (batchDepth_ > 0) readInBatch_ = true;
    std::vector<IpcMessage> arrived;
    // Events first: a reply read in the same pass was asked for before them or after, and
    // only the flag the events set tells which replies cannot be trusted.
    (void)events_.poll(arrived);
    (void)commands_.poll(arrived);
    for (const IpcMessage& m : arrived) {
        if ((m.type & ipc::kEventBit) != 0) take(m);
    }
    for (const IpcMessage& m : arrived) {
        if ((m.type & ipc::kEventBit) == 0) take(m);
    }
    if (!connected()) {
        // sway has gone (or restarted): what it said is stale, the X side is all there is.
        tree_ = {};
        handBack_.reset();
        return;
    }
    requestTree();
}

uint64_t SwayDesktop::foregroundWindow() {
    pump();
    if (!connected()) return x11_ ? x11_->foregroundWindow() : 0;
    return tree_.focused;
}

std::string SwayDesktop::title(uint64_t w) {
    pump();
    auto it = tree_.windows.find(w);
    if (it != tree_.windows.end()) return it->second.name;
    if (x11_ && (w & kNativeWindowBit) == 0) return x11_->title(w);
    return {};
}

bool SwayDesktop::outerRect(uint64_t w, Rect& r) {
    pump();
    auto it = tree_.windows.find(w);
    if (it != tree_.windows.end()) {
        r = it->second.rect;
        return true;
    }
    // Windows sway does not manage (an override-redirect one) are known to the X side.
    if (x11_ && (w & kNativeWindowBit) == 0) return x11_->outerRect(w, r);
    return false;
}

Rect SwayDesktop::workArea() {
    pump();
    if (tree_.workArea) return *tree_.workArea;
    return x11_ ? x11_->workArea() : Rect{};
}

bool SwayDesktop::focusCommand(int64_t conId) {
    std::string command = "[con_id=" + std::to_string(conId) + "] focus";
    if (!commands_.send(ipc::kRunCommand, command)) return false;
    awaiting_.push_back(ipc::kRunCommand);
    sent_.push_back(std::move(command));
    return true;
}

void SwayDesktop::keepHandBack(const JsonValue& event) {
    const JsonValue& con = event["container"];
    const bool ours = con["pid"].asInteger() == static_cast<int64_t>(::getpid());
    if (!handBack_ || !ours) {
        seenOurs_ = seenOurs_ || ours;
        return;
    }
    // The first window of ours that sway shows is the one shown just before the hand-back.
    seenOurs_ = true;
    if (event["change"].asString() != "focus") return;
    const HandBack back = *handBack_;
    handBack_.reset();
    if (std::chrono::steady_clock::now() <= back.until) (void)focusCommand(back.conId);
}

bool SwayDesktop::activate(uint64_t w) {
    pump();
    auto it = tree_.windows.find(w);
    if (it == tree_.windows.end() || !commands_.ok()) {
        return x11_ && (w & kNativeWindowBit) == 0 && x11_->activate(w);
    }
    handBack_.reset();
    if (!focusCommand(it->second.conId)) return false;
    // Only a hand-back made before sway has shown any window of ours can be undone by sway
    // focusing the window it maps next.
    const auto self = static_cast<int64_t>(::getpid());
    for (const auto& [handle, known] : tree_.windows) seenOurs_ = seenOurs_ || known.pid == self;
    if (!seenOurs_ && it->second.pid != self) {
        handBack_ = HandBack{it->second.conId, std::chrono::steady_clock::now() + kHandBackGrace};
    }
    return true;
}

}  // namespace tk::wayland
