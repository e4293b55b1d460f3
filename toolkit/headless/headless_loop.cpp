// The backend's lifetime and its loop: a virtual clock whose timers fall due in virtual
// milliseconds that a test advances.
#include "toolkit/headless/headless_backend.h"

namespace tk::headless {

HeadlessBackend::HeadlessBackend(std::string programFolder, std::string exeBaseName)
    : programFolder_(std::move(programFolder)), exeBaseName_(std::move(exeBaseName)) {}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::quit() {
    quit_ = true;
    record("end", "");
}

void HeadlessBackend::rescheduleTimer(Timer& t) {
    TimerState& st = timers_[&t];
    // Starting a timer or changing its interval restarts its count, as SetTimer does.
    st.due = now_ + t.interval();
}

uint64_t HeadlessBackend::ticks(const Timer& t) const {
    auto it = timers_.find(const_cast<Timer*>(&t));
    return it == timers_.end() ? 0 : it->second.ticks;
}

// Fires the earliest timer due at or before `limit`; false when none is.
bool HeadlessBackend::fireNextDue(uint64_t limit) {
    Timer* next = nullptr;
    uint64_t due = 0;
    for (auto& [timer, st] : timers_) {
        if (!timer->runs()) continue;
        if (st.due <= limit && (next == nullptr || st.due < due)) {
            next = timer;
            due = st.due;
        }
    }
    if (next == nullptr) return false;
    if (due > now_) now_ = due;
    TimerState& st = timers_[next];
    ++st.ticks;
    st.due = now_ + next->interval();
    input::timerFired(*next);
    presentAll();
    return true;
}

void HeadlessBackend::advance(uint64_t ms) {
    const uint64_t target = now_ + ms;
    // What the program drew outside a timer (in a handler of the user's action, say) is
    // presented as the loop turns.
    presentAll();
    while (!quit_ && fireNextDue(target)) {
    }
    if (now_ < target) now_ = target;
}

void HeadlessBackend::doEvents() {
    ++yields_;
    now_ += yieldCost;
    if (onYield) {
        auto hook = onYield;
        hook();
    }
    presentAll();
    // Timers that fell due meanwhile run now, nested in the caller's work.
    while (!quit_ && fireNextDue(now_)) {
    }
}

}  // namespace tk::headless
