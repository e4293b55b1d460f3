// What the script we load into KWin reports over the session bus, read and checked, and the
// windows the program knows from it. No bus here: the bus code (kwin_bus.*) hands every
// message over as a BusMessage, so the checks and the window record are tested without KWin.
//
// The script calls two methods of ours (path kKWinLinkPath, interface kKWinLinkInterface):
//
//   Active(i xid, s uuid, i x, i y, i width, i height, s caption)
//       the active window and its frame, sent when another window becomes active and when the
//       active one moves, is resized, retitled or minimized. xid is the X window of an
//       Xwayland window, 0 for a native one; uuid is KWin's own id of the window. xid 0 with
//       an empty uuid: no window is active (none, the desktop, a panel, or it was minimized).
//   Closed(i xid, s uuid)
//       a window has gone.
//   Area(i x, i y, i width, i height)
//       the work area (the screen less its panels) of the active window's screen, sent at
//       start and whenever it changes. KWin publishes no _NET_WORKAREA to its Xwayland.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/types.h"

namespace tk::wayland {

inline constexpr const char* kKWinLinkPath = "/org/pakilo/KWinLink";
inline constexpr const char* kKWinLinkInterface = "org.pakilo.KWinLink";

// One message off the bus, as far as we read it: its header and its arguments of the basic
// types the script can send (integers, strings; booleans and doubles read as given).
struct BusMessage {
    enum class Kind : uint8_t { MethodCall, Signal, Other };
    Kind kind = Kind::Other;
    std::string sender;  // the unique name of the connection that sent it
    std::string path;
    std::string interface;
    std::string member;
    std::string signature;
    std::vector<std::variant<int64_t, std::string, bool, double>> args;
};

// Far beyond any monitor wall, small enough that sums of them stay within 32 bits.
inline constexpr int32_t kMaxCoordinate = 1 << 20;
inline constexpr int32_t kMaxExtent = 1 << 16;
// A window title longer than this is cut there (at a character boundary).
inline constexpr size_t kMaxCaptionBytes = 1024;

struct KWinNews {
    enum class Kind : uint8_t { Active, Closed, Area };
    Kind kind = Kind::Active;
    uint32_t xid = 0;
    std::string uuid;  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower-case hex
    Rect rect;         // the window's frame, or the work area
    std::string caption;
    [[nodiscard]] bool none() const { return xid == 0 && uuid.empty(); }
};

// Whether `uuid` is a window id as KWin writes one (braces, hex digits and dashes).
bool IsKWinUuid(const std::string& uuid);

// The news in `m` when it is a call of ours from `kwin` (the unique bus name that owns
// org.kde.KWin), with the right arguments and values within bounds; nullopt for anything else
// (another sender, another method, a geometry out of bounds, an id that is not one).
std::optional<KWinNews> ReadKWinCall(const BusMessage& m, const std::string& kwin);

// The windows KWin has told of: the active one, and those that were active before and have
// not closed (the program asks for their titles and hands the foreground back to them).
// Windows with an X window go by its id (the program knows its own windows by that), native
// ones by a handle of our own with kNativeWindowBit set.
struct KWinWindow {
    uint32_t xid = 0;
    std::string uuid;
    Rect rect;
    std::string caption;
};

class KWinWindows {
  public:
    // At most this many windows are remembered; the one active longest ago goes first.
    static constexpr size_t kMaxWindows = 64;

    void apply(const KWinNews& news);
    void clear();
    [[nodiscard]] uint64_t focused() const { return focused_; }
    [[nodiscard]] const std::optional<Rect>& workArea() const { return workArea_; }
    [[nodiscard]] const KWinWindow* find(uint64_t handle) const;
    [[nodiscard]] size_t size() const { return windows_.size(); }

  private:
    uint64_t handleOf(const KWinNews& news);
    std::map<uint64_t, KWinWindow> windows_;
    std::map<uint64_t, uint64_t> lastActive_;  // handle -> when it was last active
    std::map<std::string, uint64_t> native_;   // uuid -> handle, for windows without an X id
    uint64_t focused_ = 0;
    std::optional<Rect> workArea_;
    uint64_t clock_ = 0;
    uint64_t nextNative_ = 1;
};

}  // namespace tk::wayland
