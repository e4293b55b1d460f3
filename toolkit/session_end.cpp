/*
 * One program-wide record pairs the handler with a flag that lets it run once per registration.
 */
#include "toolkit/session_end.h"

#include <utility>

namespace tk {

namespace {
struct SessionEnd {
    std::function<void()> handler;
    bool ran = false;
};
SessionEnd& sessionEnd() {
    static SessionEnd s;
    return s;
}
}  // namespace

void SetSessionEndHandler(std::function<void()> handler) {
    sessionEnd().handler = std::move(handler);
    sessionEnd().ran = false;
}

void RunSessionEnd() {
    SessionEnd& s = sessionEnd();
    if (s.ran || !s.handler) return;
    // Set before the call, so that a nested report of the ending returns at once.
    s.ran = true;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = s.handler;
    handler();
}

}  // namespace tk
