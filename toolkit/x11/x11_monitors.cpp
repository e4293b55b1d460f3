// The monitors of the X screen, as RandR 1.5 lists them (also the logical monitors that
// `xrandr --setmonitor` defines on one output, as a wide virtual screen has).
#include <xcb/randr.h>

#include <algorithm>

#include "toolkit/x11/x11_desktop.h"

namespace tk::x11 {

std::vector<tk::Rect> Desktop::monitors() {
    pump();
    // Asked on every tick: kept until the screen changes (the RandR notice in handle()).
    if (monitors_) return *monitors_;
    monitors_ = readMonitors();
    return *monitors_;
}

std::vector<tk::Rect> Desktop::readMonitors() {
    std::vector<tk::Rect> out;
    if (!ok()) return out;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_randr_id);
    if (ext == nullptr || ext->present == 0) return out;
    // Monitors came with RandR 1.5; asking an older server for them is an error.
    Owned<xcb_randr_query_version_reply_t> version(
        reply(xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr)));
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5)) {
        return out;
    }
    Owned<xcb_randr_get_monitors_reply_t> r(
        reply(xcb_randr_get_monitors_reply(c_, xcb_randr_get_monitors(c_, root_, 1), nullptr)));
    if (!r) return out;
    bool primaryFirst = false;
    for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(r.get());
         it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& m = *it.data;
        if (m.width == 0 || m.height == 0) continue;
        const tk::Rect rect{m.x, m.y, m.x + m.width, m.y + m.height};
        if (m.primary != 0 && !primaryFirst) {
            out.insert(out.begin(), rect);
            primaryFirst = true;
        } else {
            out.push_back(rect);
        }
    }
    return out;
}

}  // namespace tk::x11
