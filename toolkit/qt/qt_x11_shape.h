// Window outlines of Qt's own windows, sent on Qt's own X connection.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "toolkit/types.h"

namespace tk::qt {

// Cuts `window`'s bounding and input shapes to `banded` (YX-banded, half-open, window
// coordinates), in order with Qt's own drawing of the window and without waiting for the
// server. An empty list makes the window invisible and click-through.
//
// `check` carries the previous request of this window: the server's verdict on it has long
// arrived by the time the outline changes again, so checking it then costs no round trip.
// false when the list cannot be sent (not banded, out of range, no connection) or when the
// server refused the previous outline.
bool SetBoundingShape(uint32_t window, std::span<const Rect> banded,
                      std::optional<uint32_t>& check);

// The verdict on an outline still waiting for one (see above); true when there is none.
bool CheckShape(std::optional<uint32_t>& check);

// Hands every Expose event of Qt's connection to `covered` (the window and the number of the
// last request the server had handled when it made the event) and drops the event when
// `covered` says a full upload of the window follows it anyway.
class ExposeFilter final : public QAbstractNativeEventFilter {
  public:
    using Covered = std::function<bool(uint32_t window, uint32_t sequence)>;
    explicit ExposeFilter(Covered covered) : covered_(std::move(covered)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    Covered covered_;
};

// Whether request number `a` was sent no later than `b` (numbers wrap around).
inline bool sentNoLater(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) <= 0;
}

}  // namespace tk::qt
