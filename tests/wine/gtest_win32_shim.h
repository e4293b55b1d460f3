// GoogleTest's Notification for the win32-threads compiler, which has no std::mutex: a flag
// that the controller sets and a test thread waits for. Only GoogleTest's own thread helpers
// use it; our tests are single-threaded.
#pragma once

#if defined(__cplusplus)
#include <atomic>

namespace testing::internal {
class Notification {
  public:
    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) {
        }
    }

  private:
    std::atomic<bool> notified_{false};
};
}  // namespace testing::internal
#endif
