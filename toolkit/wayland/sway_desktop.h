// The desktop as sway tells it over its IPC socket (SWAYSOCK): the focused window, native
// Wayland ones included, its title and rectangle, the work area, and focusing a window. The
// rest (synthetic keys, the task bar hint, windows sway does not manage) goes to the X11 link
// of the program's Xwayland connection.
//
// No query waits for sway: a subscription to window events keeps the focus and titles fresh
// as they change, and each batch (a tick) reads what arrived and sends the next get_tree,
// whose reply (for rectangles, which no event reports on a move) the next batch reads.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/wayland/compositor_link.h"
#include "toolkit/wayland/sway_ipc.h"
#include "toolkit/wayland/sway_tree.h"

namespace tk::wayland {

class SwayDesktop final : public CompositorLink {
  public:
    // Connects to the socket at `path`, subscribes and reads the tree once (waiting up to
    // `timeoutMs` for each answer); nullptr with a reason in `error` when sway does not answer.
    static std::unique_ptr<SwayDesktop> open(const std::string& path, int timeoutMs,
                                             std::string* error);
    uint64_t foregroundWindow() override;
    std::string title(uint64_t w) override;
    bool outerRect(uint64_t w, Rect& r) override;
    Rect workArea() override;
    // Focuses `w` by sway's command ("[con_id=N] focus"), which no focus rule refuses.
    bool activate(uint64_t w) override;

    // Reads what arrived on both sockets and asks for the next tree; every query does this
    // first, once per batch.
    void pump();
    [[nodiscard]] bool connected() const { return commands_.ok() && events_.ok(); }
    // The commands sent so far, for tests.
    [[nodiscard]] const std::vector<std::string>& commandsSent() const { return sent_; }
    [[nodiscard]] uint64_t treesRead() const { return treesRead_; }

  private:
    SwayDesktop() = default;
    void take(const IpcMessage& m);
    void requestTree();
    bool focusCommand(int64_t conId);
    void keepHandBack(const JsonValue& event);

    IpcSocket commands_;              // get_tree and commands, answered in order
    IpcSocket events_;                // the subscription
    std::vector<uint32_t> awaiting_;  // the types of the replies still owed, oldest first
    bool treeOwed_ = false;
    bool eventSinceAsked_ = false;  // the owed tree may be older than what events said since
    SwayTree tree_;
    std::vector<std::string> sent_;
    uint64_t treesRead_ = 0;
    // sway focuses every window it maps, a moment after the program's request: a hand-back
    // to another program's window made before sway has shown any of ours (at start) is made
    // again, once, when sway gives the first of our windows the focus soon after.
    struct HandBack {
        int64_t conId = 0;
        std::chrono::steady_clock::time_point until;
    };
    std::optional<HandBack> handBack_;
    bool seenOurs_ = false;  // sway has shown a window of this process
};

}  // namespace tk::wayland
