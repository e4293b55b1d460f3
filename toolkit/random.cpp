#include "toolkit/random.h"

namespace tk {

float Random::next() {
    if (!injected_.empty()) {
        float v = injected_.front();
        injected_.pop_front();
        return v;
    }
    // The classic 24-bit linear congruential generator; the state is exact in a float.
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
}

void Random::reset() {
    state_ = kStartState;
    injected_.clear();
}

void Random::inject(const std::vector<float>& values) {
    injected_.insert(injected_.end(), values.begin(), values.end());
}

}  // namespace tk
