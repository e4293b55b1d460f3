#include "toolkit/x11/x11_stacking.h"

#include <vector>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

void StackKeeper::keep(xcb_window_t w) {
    if (w == kept_) return;
    kept_ = w;
    above_.clear();
    known_.clear();
    below_ = 0;
    keptMapped_ = false;
    if (w == 0 || c_ == nullptr) return;
    reread();
    raiseIfCovered();
}

void StackKeeper::reread() {
    ++rereads_;
    above_.clear();
    known_.clear();
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    asked.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) asked.push_back(xcb_get_window_attributes(c_, children[i]));
    // Bottom to top: what comes after the kept window lies above it.
    bool pastKept = false;
    for (int i = 0; i < n; ++i) {
        Owned<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c_, asked[static_cast<size_t>(i)], nullptr));
        const xcb_window_t w = children[i];
        if (w == kept_) {
            pastKept = true;
            below_ = i > 0 ? children[i - 1] : xcb_window_t{XCB_WINDOW_NONE};
            keptMapped_ = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
            continue;
        }
        if (!a) continue;  // gone meanwhile
        known_[w] = {a->map_state != XCB_MAP_STATE_UNMAPPED, a->override_redirect != 0};
        if (pastKept) above_.insert(w);
    }
}

void StackKeeper::raiseIfCovered() {
    if (kept_ == 0 || !keptMapped_) return;
    for (xcb_window_t w : above_) {
        const auto it = known_.find(w);
        // Menus, tooltips and other override-redirect windows come and go above everything;
        // another mascot of that kind keeping itself on top must not start a raising match.
        if (it == known_.end() || !it->second.mapped || it->second.overrideRedirect) continue;
        const uint32_t top = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c_, kept_, XCB_CONFIG_WINDOW_STACK_MODE, &top);
        xcb_flush(c_);
        ++raises_;
        uncovered_ = true;  // what the other window hid is to be painted again
        return;
    }
}

void StackKeeper::leaves(xcb_window_t w) {
    if (!above_.contains(w)) return;
    const auto it = known_.find(w);
    if (it != known_.end() && it->second.mapped) uncovered_ = true;
}

void StackKeeper::handle(const xcb_generic_event_t* e) {
    if (kept_ == 0) return;
    switch (e->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // A new window starts on top of its siblings, unmapped.
            const auto* ev = reinterpret_cast<const xcb_create_notify_event_t*>(e);
            if (ev->parent != root_ || ev->window == kept_) break;
            known_[ev->window] = {false, ev->override_redirect != 0};
            above_.insert(ev->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
            if (ev->window == kept_) {
                kept_ = 0;
                above_.clear();
                known_.clear();
            } else {
                leaves(ev->window);
                above_.erase(ev->window);
                known_.erase(ev->window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (ev->event != root_) break;
            if (ev->window == kept_) {
                keptMapped_ = true;
                uncovered_ = true;
            } else {
                known_[ev->window] = {true, ev->override_redirect != 0};
            }
            raiseIfCovered();
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            if (ev->event != root_) break;
            if (ev->window == kept_) {
                keptMapped_ = false;
            } else {
                leaves(ev->window);
                known_[ev->window].mapped = false;
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (ev->event != root_) break;
            if (ev->window == kept_) {
                // A move or a resize leaves the sibling below as it was; a restack (our own
                // raise, or someone else's) does not, and the order is read afresh.
                if (ev->above_sibling != below_) {
                    reread();
                    raiseIfCovered();
                }
                break;
            }
            known_[ev->window].overrideRedirect = ev->override_redirect != 0;
            const bool nowAbove = ev->above_sibling == kept_ || above_.contains(ev->above_sibling);
            const bool wasAbove = above_.contains(ev->window);
            leaves(ev->window);  // moved, resized or lowered: what it covered may show
            if (!nowAbove) {
                above_.erase(ev->window);
            } else if (!wasAbove) {
                above_.insert(ev->window);
                raiseIfCovered();
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            if (ev->event != root_ || ev->window == kept_) break;
            if (ev->parent != root_) {
                // Framed: its frame stands for it now.
                leaves(ev->window);
                above_.erase(ev->window);
                known_.erase(ev->window);
            } else {
                // Back on the root (its window manager left), on top, mapped as it was.
                known_[ev->window] = {true, ev->override_redirect != 0};
                above_.insert(ev->window);
                raiseIfCovered();
            }
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_circulate_notify_event_t*>(e);
            if (ev->event != root_ || ev->window == kept_) break;
            if (ev->place == XCB_PLACE_ON_BOTTOM) {
                leaves(ev->window);
                above_.erase(ev->window);
            } else {
                above_.insert(ev->window);
                raiseIfCovered();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace tk::x11
