// A private connection to the session bus (libdbus, which the Qt libraries load anyway), with
// only what the KWin link needs: a few calls that wait for their answer (at start, at a
// hand-back and at the end), and the calls KWin's script makes to us, read without waiting
// and answered at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/wayland/kwin_report.h"

namespace tk::wayland {

class SessionBus {
  public:
    // nullptr with a reason when there is no session bus to reach.
    static std::unique_ptr<SessionBus> connect(std::string* error);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    [[nodiscard]] const std::string& uniqueName() const { return unique_; }
    [[nodiscard]] bool connected() const;

    // The answer to a call whose arguments are strings, waited for up to `timeoutMs`.
    struct Reply {
        bool ok = false;
        std::string error;  // the error's name (and message) when not ok
        BusMessage message;
    };
    Reply call(const std::string& destination, const std::string& path,
               const std::string& interface, const std::string& member,
               const std::vector<std::string>& args, int timeoutMs);
    // The unique name that owns `name`, nullopt when nobody does.
    std::optional<std::string> nameOwner(const std::string& name, int timeoutMs);
    // Signals matching `rule` come to us from now on.
    bool addMatch(const std::string& rule, int timeoutMs);

    // Every message that has arrived, waiting up to `timeoutMs` for the first (0: not at
    // all). Method calls are answered here: with an empty return when `accept` says so,
    // else with an error.
    template <typename Accept>
    void poll(std::vector<BusMessage>& out, int timeoutMs, Accept accept) {
        pollImpl(
            out, timeoutMs,
            [](const BusMessage& m, void* a) { return (*static_cast<Accept*>(a))(m); }, &accept);
    }

  private:
    SessionBus() = default;
    void pollImpl(std::vector<BusMessage>& out, int timeoutMs,
                  bool (*accept)(const BusMessage&, void*), void* ctx);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string unique_;
};

}  // namespace tk::wayland
