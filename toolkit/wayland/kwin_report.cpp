#include "toolkit/wayland/kwin_report.h"

#include <algorithm>

#include "toolkit/wayland/sway_tree.h"

namespace tk::wayland {

namespace {
bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<int64_t> integer(const BusMessage& m, size_t i) {
    if (i >= m.args.size()) return std::nullopt;
    if (const int64_t* v = std::get_if<int64_t>(&m.args[i])) return *v;
    return std::nullopt;
}

const std::string* text(const BusMessage& m, size_t i) {
    if (i >= m.args.size()) return nullptr;
    return std::get_if<std::string>(&m.args[i]);
}

// The window's id pair; false when it is not one (a negative or oversized X id, a uuid that
// is not KWin's form).
bool readId(const BusMessage& m, KWinNews& news) {
    const std::optional<int64_t> xid = integer(m, 0);
    const std::string* uuid = text(m, 1);
    if (!xid || uuid == nullptr || *xid < 0 || *xid > int64_t{UINT32_MAX}) return false;
    if (!uuid->empty() && !IsKWinUuid(*uuid)) return false;
    news.xid = static_cast<uint32_t>(*xid);
    news.uuid = *uuid;
    // An X window is one of KWin's windows too: it always comes with its uuid.
    return news.xid == 0 || !news.uuid.empty();
}

// x, y, width, height from argument `first` on, within bounds.
bool readRect(const BusMessage& m, size_t first, Rect& r) {
    const std::optional<int64_t> x = integer(m, first);
    const std::optional<int64_t> y = integer(m, first + 1);
    const std::optional<int64_t> w = integer(m, first + 2);
    const std::optional<int64_t> h = integer(m, first + 3);
    if (!x || !y || !w || !h) return false;
    const auto within = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
    if (!within(*x, -kMaxCoordinate, kMaxCoordinate) ||
        !within(*y, -kMaxCoordinate, kMaxCoordinate) || !within(*w, 0, kMaxExtent) ||
        !within(*h, 0, kMaxExtent))
        return false;
    r = {static_cast<int32_t>(*x), static_cast<int32_t>(*y), static_cast<int32_t>(*x + *w),
         static_cast<int32_t>(*y + *h)};
    return true;
}

// Cuts `s` to at most `limit` bytes without splitting a UTF-8 sequence (the bus has checked
// that it is UTF-8).
std::string cut(const std::string& s, size_t limit) {
    if (s.size() <= limit) return s;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}
}  // namespace

bool IsKWinUuid(const std::string& uuid) {
    // {8-4-4-4-12}
    if (uuid.size() != 38 || uuid.front() != '{' || uuid.back() != '}') return false;
    for (size_t i = 1; i + 1 < uuid.size(); ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? uuid[i] != '-' : !isHex(uuid[i])) return false;
    }
    return true;
}

std::optional<KWinNews> ReadKWinCall(const BusMessage& m, const std::string& kwin) {
    if (m.kind != BusMessage::Kind::MethodCall || kwin.empty() || m.sender != kwin)
        return std::nullopt;
    if (m.path != kKWinLinkPath || m.interface != kKWinLinkInterface) return std::nullopt;
    KWinNews news;
    if (m.member == "Closed") {
        if (m.signature != "is" || !readId(m, news) || news.none()) return std::nullopt;
        news.kind = KWinNews::Kind::Closed;
        return news;
    }
    if (m.member == "Area") {
        if (m.signature != "iiii" || !readRect(m, 0, news.rect)) return std::nullopt;
        news.kind = KWinNews::Kind::Area;
        return news;
    }
    if (m.member != "Active" || m.signature != "isiiiis" || !readId(m, news)) return std::nullopt;
    news.kind = KWinNews::Kind::Active;
    if (news.none()) return news;
    if (!readRect(m, 2, news.rect)) return std::nullopt;
    news.caption = cut(*text(m, 6), kMaxCaptionBytes);
    return news;
}

uint64_t KWinWindows::handleOf(const KWinNews& news) {
    if (news.xid != 0) return news.xid;
    auto it = native_.find(news.uuid);
    if (it != native_.end()) return it->second;
    const uint64_t handle = kNativeWindowBit | nextNative_++;
    native_.emplace(news.uuid, handle);
    return handle;
}

void KWinWindows::apply(const KWinNews& news) {
    if (news.kind == KWinNews::Kind::Area) {
        // An empty area (no screen, for a moment) says nothing.
        if (news.rect.right > news.rect.left && news.rect.bottom > news.rect.top)
            workArea_ = news.rect;
        return;
    }
    if (news.kind == KWinNews::Kind::Closed) {
        uint64_t handle = news.xid;
        if (handle == 0) {
            auto it = native_.find(news.uuid);
            if (it == native_.end()) return;
            handle = it->second;
            native_.erase(it);
        }
        windows_.erase(handle);
        lastActive_.erase(handle);
        if (focused_ == handle) focused_ = 0;
        return;
    }
    if (news.none()) {
        focused_ = 0;
        return;
    }
    const uint64_t handle = handleOf(news);
    windows_[handle] = KWinWindow{news.xid, news.uuid, news.rect, news.caption};
    lastActive_[handle] = ++clock_;
    focused_ = handle;
    while (windows_.size() > kMaxWindows) {
        const auto oldest =
            std::min_element(lastActive_.begin(), lastActive_.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        const uint64_t gone = oldest->first;
        const KWinWindow& w = windows_.at(gone);
        if (w.xid == 0) native_.erase(w.uuid);
        windows_.erase(gone);
        lastActive_.erase(oldest);
    }
}

void KWinWindows::clear() {
    windows_.clear();
    lastActive_.clear();
    native_.clear();
    focused_ = 0;
    workArea_.reset();
}

const KWinWindow* KWinWindows::find(uint64_t handle) const {
    auto it = windows_.find(handle);
    return it != windows_.end() ? &it->second : nullptr;
}

}  // namespace tk::wayland
