#include "toolkit/x11/x11_stacking.h"

#include <vector>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

void StackKeeper::keep(xcb_window_t w) {
    if (w == kept_) return;
    kept_ = w;
    above_.clear();
    below_ = 0;
    keptMapped_ = false;
    if (w == 0 || c_ == nullptr) return;
    reread();
    raiseIfCovered();
}

void StackKeeper::reread() {
    ++rereads_;
    above_.clear();
    Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    // Bottom to top: what comes after the kept window lies above it.
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (children[i] == kept_) at = i;
    }
    if (at < 0) return;
    below_ = at > 0 ? children[at - 1] : xcb_window_t{XCB_WINDOW_NONE};
    std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;
    asked.reserve(static_cast<size_t>(n));
    for (int i = at; i < n; ++i)
        asked.emplace_back(children[i], xcb_get_window_attributes(c_, children[i]));
    for (const auto& [w, cookie] : asked) {
        Owned<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c_, cookie, nullptr));
        if (!a) continue;  // gone meanwhile
        const bool mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
        if (w == kept_) {
            keptMapped_ = mapped;
        } else {
            above_[w] = {mapped, a->override_redirect != 0};
        }
    }
}

void StackKeeper::raiseIfCovered() {
    if (kept_ == 0 || !keptMapped_) return;
    for (const auto& [w, a] : above_) {
        // Menus, tooltips and other override-redirect windows come and go above everything;
        // another mascot of that kind keeping itself on top must not start a raising match.
        if (!a.mapped || a.overrideRedirect) continue;
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c_, kept_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(c_);
        ++raises_;
        return;
    }
}

void StackKeeper::placeAbove(xcb_window_t w, bool overrideRedirect, bool mapped) {
    above_[w] = {mapped, overrideRedirect};
}

void StackKeeper::handle(const xcb_generic_event_t* e) {
    if (kept_ == 0) return;
    switch (e->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // A new window starts on top of its siblings, unmapped.
            const auto* ev = reinterpret_cast<const xcb_create_notify_event_t*>(e);
            if (ev->parent == root_ && ev->window != kept_)
                placeAbove(ev->window, ev->override_redirect != 0, false);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
            if (ev->window == kept_) {
                kept_ = 0;
                above_.clear();
            } else {
                above_.erase(ev->window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (ev->event != root_) break;
            if (ev->window == kept_) {
                keptMapped_ = true;
                raiseIfCovered();
                break;
            }
            auto it = above_.find(ev->window);
            if (it == above_.end()) break;
            it->second = {true, ev->override_redirect != 0};
            raiseIfCovered();
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            if (ev->event != root_) break;
            if (ev->window == kept_) keptMapped_ = false;
            auto it = above_.find(ev->window);
            if (it != above_.end()) it->second.mapped = false;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (ev->event != root_) break;
            if (ev->window == kept_) {
                // A move or a resize leaves the sibling below as it was; a restack (our own
                // raise, or someone else's) does not, and what is above is read afresh.
                if (ev->above_sibling != below_) {
                    reread();
                    raiseIfCovered();
                }
                break;
            }
            const bool nowAbove = ev->above_sibling == kept_ || above_.contains(ev->above_sibling);
            if (!nowAbove) {
                above_.erase(ev->window);
                break;
            }
            auto it = above_.find(ev->window);
            const bool mapped = it != above_.end() && it->second.mapped;
            const bool wasAbove = it != above_.end();
            placeAbove(ev->window, ev->override_redirect != 0, mapped);
            if (!wasAbove) raiseIfCovered();
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            if (ev->event != root_ || ev->window == kept_) break;
            if (ev->parent != root_) {
                above_.erase(ev->window);  // framed: its frame stands for it now
            } else {
                // Back on the root (its window manager left), on top; mapped as it was.
                placeAbove(ev->window, ev->override_redirect != 0, true);
                raiseIfCovered();
            }
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_circulate_notify_event_t*>(e);
            if (ev->event != root_ || ev->window == kept_) break;
            if (ev->place == XCB_PLACE_ON_BOTTOM) {
                above_.erase(ev->window);
            } else {
                // Its kind is not in the event: take it as managed and mapped, at worst one
                // raise too many.
                placeAbove(ev->window, false, true);
                raiseIfCovered();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace tk::x11
