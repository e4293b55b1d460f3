// The runtime's uniform random numbers in [0, 1). The generator is never seeded, so every
// start of the program sees the same sequence.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace tk {

class Random {
  public:
    static constexpr uint32_t kStartState = 0x50000;

    // The next number in [0, 1): injected values first, in order, then the generator's own.
    float next();

    // Back to the state of a fresh start; drops injected values.
    void reset();

    // Values that next() hands out before it goes on with the generator (tests script
    // "random" choices this way). The generator's state does not advance for them.
    void inject(const std::vector<float>& values);

    [[nodiscard]] uint32_t state() const { return state_; }
    void setState(uint32_t state) { state_ = state & 0xFFFFFF; }

  private:
    uint32_t state_ = kStartState;
    std::deque<float> injected_;
};

}  // namespace tk
