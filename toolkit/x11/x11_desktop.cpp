/*
 * Answers questions about the desktop from cached X server state and keeps that state fresh from
 * events. A query first runs pump, which passes waiting events to handle; handle drops or adjusts
 * cached values, and the query reads again only what is missing. The title and rectangle queries
 * share the single tracked_ record, so asking about another window through track discards what was
 * known of the previous one. Event masks are computed from this same state by eventMaskFor, which
 * is why the state has to change before reselect is called.
 */
#include "toolkit/x11/x11_desktop.h"

#include <xcb/shape.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "toolkit/x11/x11_screen_changes.h"
#include "toolkit/x11/x11_shape.h"
#include "toolkit/x11/x11_text.h"

namespace tk::x11 {
namespace {

using A = AtomName;

// A window id of the server; 0 for one that cannot be.
xcb_window_t windowId(uint64_t w) {
    // Truncating would name some other window: 0x100000001 would become window 1. The queries
    // treat 0 as "no window" and return early.
    return w > 0xFFFFFFFFu ? 0 : static_cast<xcb_window_t>(w);
}

constexpr uint32_t kTitleBytes = 64 * 1024;
// The first mask brings PropertyNotify; the second brings ConfigureNotify, ReparentNotify and
// DestroyNotify for the window itself, which handle relies on to invalidate the cache.
constexpr uint32_t kClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

}  // namespace

std::unique_ptr<Desktop> Desktop::open(const char* display, std::string* error) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display, &screen);
    // xcb_connect returns a connection object even when it fails, so the error is asked for
    // separately and the object still has to be released.
    if (const int code = xcb_connection_has_error(c); code != 0) {
        xcb_disconnect(c);
        if (error) {
            const char* name = display ? display : std::getenv("DISPLAY");
            *error = "cannot connect to the X display \"" + std::string(name ? name : "") +
                     "\" (xcb error " + std::to_string(code) + ")";
        }
        return nullptr;
    }
    // From here the Desktop owns the connection, so the failure return below closes it through the
    // destructor.
    std::unique_ptr<Desktop> d(new Desktop(c, screen, true));
    if (!d->ok()) {
        if (error) *error = "the X display has no usable screen";
        return nullptr;
    }
    return d;
}

Desktop::Desktop(xcb_connection_t* c, int screen) : Desktop(c, screen, false) {}

Desktop::Desktop(xcb_connection_t* c, int screen, bool owned) : c_(c), owned_(owned) {
    // Both early returns leave root_ at 0, which is how ok() learns that the object is unusable.
    if (c_ == nullptr || xcb_connection_has_error(c_) != 0) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return;
    root_ = it.data->root;
    // The setup data is a snapshot from connection time; later sizes come from the events in
    // handle.
    screenRect_ = {0, 0, it.data->width_in_pixels, it.data->height_in_pixels};
    // Sends both extension queries without waiting, so their answers are already on the way when
    // readCapabilities needs them.
    xcb_prefetch_extension_data(c_, &xcb_shape_id);
    xcb_prefetch_extension_data(c_, &xcb_test_id);
    // Listen before the first reads, so that no change between a read and the next query
    // goes unnoticed.
    const uint32_t rootEvents = kClientEvents;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootEvents);
    stack_ = StackKeeper(c_, root_);
    screenChangeEvent_ = SelectScreenChanges(c_, root_);
    atoms_ = Atoms(c_);
    ++roundTrips_;  // the atoms, all in one
    readCapabilities();
}

Desktop::~Desktop() {
    if (c_ == nullptr) return;
    if (owned_) {
        xcb_disconnect(c_);
        return;
    }
    // A borrowed connection outlives us: stop the events nobody will read any more.
    if (ok()) {
        // untrack still needs the connection to withdraw its event masks. The flush comes last
        // because xcb only buffers these requests, and nothing here would send them afterwards.
        untrack();
        const uint32_t none = 0;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &none);
        xcb_flush(c_);
    }
}

bool Desktop::ok() const {
    return c_ != nullptr && root_ != 0 && xcb_connection_has_error(c_) == 0;
}

DesktopLink::Offers Desktop::offers() const {
    Offers o;
    o.foregroundWindow = caps_.activeWindow;
    o.workArea = caps_.workArea;
    o.syntheticKeys = caps_.xtest;
    o.windowShape = caps_.shape;
    o.frameExtents = caps_.frameExtents;
    return o;
}

void Desktop::readCapabilities() {
    // Starting from all false means that each early return below also switches off what a departed
    // window manager used to offer.
    caps_ = {};
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c_, &xcb_shape_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
    caps_.shape = shape != nullptr && shape->present;
    caps_.xtest = xtest != nullptr && xtest->present;

    // An EWMH window manager names a check window that names itself; a stale property left
    // by a window manager that has gone names a window that no longer exists.
    const std::vector<uint32_t> check =
        cardinals(askProperty(root_, atoms_[A::NetSupportingWmCheck], XCB_ATOM_WINDOW, 4));
    if (check.empty()) return;
    const std::vector<uint32_t> self =
        cardinals(askProperty(check[0], atoms_[A::NetSupportingWmCheck], XCB_ATOM_WINDOW, 4));
    if (self.empty() || self[0] != check[0]) return;
    const std::vector<uint32_t> supported =
        cardinals(askProperty(root_, atoms_[A::NetSupported], XCB_ATOM_ATOM, 4 * 4096));
    for (uint32_t a : supported) {
        if (a == atoms_[A::NetActiveWindow]) caps_.activeWindow = true;
        if (a == atoms_[A::NetFrameExtents]) caps_.frameExtents = true;
        if (a == atoms_[A::NetWorkarea]) caps_.workArea = true;
    }
}

xcb_get_property_cookie_t Desktop::askProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                               uint32_t maxBytes) {
    // The protocol counts the length in 4-byte units, so bytes are rounded up: 4 gives 1, 5 gives
    // 2. 0 stays 0 and fetches only the type and format.
    return xcb_get_property(c_, 0, w, prop, type, 0, (maxBytes + 3) / 4);
}

std::optional<Desktop::Property> Desktop::property(xcb_get_property_cookie_t cookie) {
    Owned<xcb_get_property_reply_t> r(reply(xcb_get_property_reply(c_, cookie, nullptr)));
    if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(r.get()));
    const int len = xcb_get_property_value_length(r.get());
    if (len < 0) return std::nullopt;
    // An asked-for type that does not match comes back with the real type and no value.
    return Property{r->type, r->format, std::string(data, static_cast<size_t>(len))};
}

std::vector<uint32_t> Desktop::cardinals(xcb_get_property_cookie_t cookie) {
    std::vector<uint32_t> values;
    const std::optional<Property> p = property(cookie);
    // An absent property and one of the wrong type both end as an empty vector, the latter because
    // its value has no bytes. The copy goes through memcpy since the string's bytes need not be
    // aligned for 32-bit reads.
    if (!p || p->format != 32) return values;
    values.resize(p->bytes.size() / 4);
    std::memcpy(values.data(), p->bytes.data(), values.size() * 4);
    return values;
}

void Desktop::pump(bool socketReady) {
    if (!ok()) return;
    // A watched socket is read only when its watcher says it is ready. An unwatched one is read on
    // every call outside a batch, but only on the first call within one. In the other cases the
    // loop takes just the events xcb has already queued, without a system call.
    const bool read = socketReady || (!watched_ && (batchDepth_ == 0 || !readInBatch_));
    if (batchDepth_ > 0) readInBatch_ = true;
    if (read) ++socketReads_;
    while (xcb_generic_event_t* e = read ? xcb_poll_for_event(c_) : xcb_poll_for_queued_event(c_)) {
        handle(e);
        std::free(e);
    }
    // Read after the loop, not inside handle, so that several property changes from a starting
    // window manager cost one reading. The active window and work area were read under the old
    // capabilities, so they go too.
    if (capsDirty_) {
        capsDirty_ = false;
        readCapabilities();
        active_.reset();
        workArea_.reset();
    }
}

void Desktop::keepAbove(uint64_t id) {
    const xcb_window_t w = windowId(id);
    if (!ok() || w == stack_.kept()) return;
    pump();
    // Taken before keep() changes the answer. When watching starts, the mask is spelled out
    // because stack_.active() is still false; when it ends, reselect must follow keep(), since
    // eventMaskFor asks stack_ whether the root's children still matter.
    const bool wasWatching = stack_.active();
    // The root's children are watched only while there is a window to keep on top: every
    // move of any window on the screen is an event then.
    if (w != 0 && !wasWatching) {
        const uint32_t mask = kClientEvents | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    }
    stack_.keep(w);
    if (w == 0 && wasWatching) reselect(root_);
    xcb_flush(c_);
}

int Desktop::eventSocket() const {
    if (!ok()) return -1;
    // Changes how pump behaves from now on: plain queries stop reading the socket, so the caller
    // has to call pumpEvents when it becomes readable.
    watched_ = true;
    return xcb_get_file_descriptor(c_);
}

void Desktop::endBatch() {
    if (batchDepth_ > 0) --batchDepth_;
    // Only the outermost end goes on; with two nested batches the first endBatch just lowers the
    // depth to 1. A capability change noted in the loop below stays in capsDirty_ until the next
    // pump.
    if (batchDepth_ > 0 || !ok()) return;
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) {
        handle(e);
        std::free(e);
    }
}

bool Desktop::takeUncovered() {
    const bool resized = std::exchange(screenResized_, false);
    // Both flags are taken on every call. With `resized` on the left of the ||, a resize would
    // skip the keeper's call and leave its flag set for a later, needless repaint.
    return stack_.takeUncovered() || resized;
}

void Desktop::handle(const xcb_generic_event_t* e) {
    stack_.handle(e);
    // A new screen size moves the work area and every window's place on the screen, and a
    // mode switch does not always reach us as the root's ConfigureNotify.
    if (const std::optional<tk::Rect> size = ScreenChanged(e, screenChangeEvent_, root_)) {
        screenRect_ = *size;
        workArea_.reset();
        monitors_.reset();
        screenResized_ = true;
        return;
    }
    // The top bit marks events sent by another client with SendEvent; without masking it off they
    // would match no case.
    switch (e->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (ev->window == root_) {
                if (ev->atom == atoms_[A::NetActiveWindow]) active_.reset();
                if (ev->atom == atoms_[A::NetWorkarea] || ev->atom == atoms_[A::NetCurrentDesktop])
                    workArea_.reset();
                if (ev->atom == atoms_[A::NetSupported] ||
                    ev->atom == atoms_[A::NetSupportingWmCheck])
                    capsDirty_ = true;
            } else if (ev->window == tracked_.id) {
                if (ev->atom == atoms_[A::NetWmName] || ev->atom == XCB_ATOM_WM_NAME)
                    tracked_.title.reset();
                if (ev->atom == atoms_[A::NetFrameExtents]) tracked_.extents.reset();
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (ev->window == root_) {
                screenRect_ = {0, 0, ev->width, ev->height};
                workArea_.reset();
                monitors_.reset();
                screenResized_ = true;
            } else if ((e->response_type & 0x80) == 0) {
                // A real one (a window manager's synthetic one for the client says where
                // the client is on the root, which the frame's own event says as well).
                for (Link& l : tracked_.chain) {
                    // A move reported before the geometry was read would overwrite newer numbers
                    // with older ones, so it is skipped. An accepted event keeps readAt, which
                    // belongs to the reading and not to the event.
                    if (l.id != ev->window || !sentNoLater(l.readAt, e->full_sequence)) continue;
                    l = {ev->window,       ev->x,   ev->y, ev->width, ev->height,
                         ev->border_width, l.readAt};
                }
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
            if (ev->window == tracked_.id) {
                // The id stays in place with the flag set, so track returns at once for the same
                // window and the queries answer "gone" without asking the server.
                tracked_.gone = true;
                tracked_.title.reset();
                forgetChain();
            } else if (tracked_.inChain(ev->window)) {
                forgetChain();
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* ev = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
            // A new frame (or none): the way up is looked up again on the next question.
            if (ev->window == tracked_.id || tracked_.inChain(ev->window)) forgetChain();
            break;
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            // A keyboard grab moves the focus away from the focused window as far as events
            // go; its end moves it back.
            const auto* ev = reinterpret_cast<const xcb_focus_in_event_t*>(e);
            const bool in = (e->response_type & 0x7F) == XCB_FOCUS_IN;
            // Only grab and ungrab modes count below; an ordinary change of focus leaves the flags
            // alone.
            if (ev->event != focusWatch_) break;
            if (!in && ev->mode == XCB_NOTIFY_MODE_GRAB) {
                keyboardGrabbed_ = true;
                sawGrab_ = true;
            } else if (in && ev->mode == XCB_NOTIFY_MODE_UNGRAB) {
                keyboardGrabbed_ = false;
            }
            break;
        }
        case XCB_MAPPING_NOTIFY:
            keysyms_.clear();
            break;
        default:
            break;  // errors of unchecked requests and events nobody asked about
    }
}

// Setting an event mask replaces this client's whole previous mask on that window. As one window
// can have several roles at once, the mask is built as the union of them all; selecting for one
// role alone would silence the others.
uint32_t Desktop::eventMaskFor(xcb_window_t w) const {
    uint32_t mask = 0;
    if (w == root_ || w == tracked_.id) mask |= kClientEvents;
    // The ancestors' moves and resizes move the window on the screen.
    if (tracked_.inChain(w)) mask |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (w == root_ && stack_.active()) mask |= XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (w == focusWatch_) mask |= XCB_EVENT_MASK_FOCUS_CHANGE;
    return mask;
}

void Desktop::reselect(xcb_window_t w) {
    if (w == 0) return;
    const uint32_t mask = eventMaskFor(w);
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
}

bool Desktop::Tracked::inChain(xcb_window_t w) const {
    for (const Link& l : chain) {
        if (l.id == w) return true;
    }
    return false;
}

void Desktop::forgetChain() {
    const std::vector<Link> old = std::move(tracked_.chain);
    // Must be empty before reselect, or eventMaskFor would still count these windows as ancestors
    // and keep listening. The tracked window is left out because its own mask already covers
    // structure changes.
    tracked_.chain.clear();
    for (const Link& l : old) {
        if (l.id != tracked_.id) reselect(l.id);
    }
}

void Desktop::untrack() {
    const Tracked old = std::move(tracked_);
    tracked_ = {};
    // A destroyed window takes no more requests. For others the mask is computed after tracked_
    // was emptied, so it falls to what their remaining roles need, often 0.
    if (!old.gone) reselect(old.id);
    for (const Link& l : old.chain) {
        if (l.id != old.id) reselect(l.id);
    }
}

void Desktop::track(xcb_window_t w) {
    if (w == tracked_.id) return;
    untrack();
    // The cached active window is only kept fresh while it is the one being watched.
    if (active_ && *active_ != w) active_.reset();
    tracked_.id = w;
    // The id is set first so that the mask includes the tracked window's events. The checked
    // request waits for the server's verdict, which costs one round trip but also tells whether
    // the window exists.
    const uint32_t mask = eventMaskFor(w);
    const xcb_void_cookie_t ck =
        xcb_change_window_attributes_checked(c_, w, XCB_CW_EVENT_MASK, &mask);
    Owned<xcb_generic_error_t> err(reply(xcb_request_check(c_, ck)));
    tracked_.gone = err != nullptr;
}

bool Desktop::hasProperty(xcb_window_t w, xcb_atom_t prop) {
    // Asking for 0 bytes is enough: an existing property still reports its type.
    return property(askProperty(w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0)).has_value();
}

// The window and its ancestors below the root, with their geometry. Listening comes before
// reading, and the reading's request number tells which later events are newer than it.
bool Desktop::readChain(xcb_window_t w) {
    forgetChain();
    std::vector<xcb_window_t> ids;
    // Each step waits for a reply, because the next parent is known only from it. The limit bounds
    // the walk; a chain of 63 windows is accepted, and one that reaches 64 is refused.
    for (xcb_window_t current = w; ids.size() < 64;) {
        ids.push_back(current);
        Owned<xcb_query_tree_reply_t> r(
            reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, current), nullptr)));
        if (!r) return false;
        if (r->parent == root_ || r->parent == XCB_WINDOW_NONE) break;
        current = r->parent;
    }
    if (ids.size() == 64) return false;
    for (xcb_window_t id : ids) {
        if (id == w) continue;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, id, XCB_CW_EVENT_MASK, &mask);
    }
    std::vector<xcb_get_geometry_cookie_t> asked;
    asked.reserve(ids.size());
    // All geometry requests go out before the first reply is awaited, so a deep chain waits about
    // as long as a single window. Each cookie's sequence number becomes that link's readAt.
    for (xcb_window_t id : ids) asked.push_back(xcb_get_geometry(c_, id));
    std::vector<Link> chain;
    for (size_t i = 0; i < ids.size(); ++i) {
        Owned<xcb_get_geometry_reply_t> g(reply(xcb_get_geometry_reply(c_, asked[i], nullptr)));
        if (!g) {
            tracked_.chain = std::move(chain);
            forgetChain();
            return false;
        }
        chain.push_back(
            {ids[i], g->x, g->y, g->width, g->height, g->border_width, asked[i].sequence});
    }
    tracked_.chain = std::move(chain);
    return true;
}

// The client's place on the root is its parents' places added up, each inside its border;
// the user sees its border and the frame's extents around it.
std::optional<tk::Rect> Desktop::chainRect() const {
    if (tracked_.chain.empty() || !tracked_.extents) return std::nullopt;
    const Link& client = tracked_.chain.front();
    // For example, a borderless 800 x 600 client at (5, 25) in a frame at (100, 50) with border 1
    // starts at (106, 76). With extents left 5, right 5, top 25 and bottom 5 the result is (101,
    // 51) to (911, 681).
    int32_t x = client.x;
    int32_t y = client.y;
    for (size_t i = 1; i < tracked_.chain.size(); ++i) {
        const Link& parent = tracked_.chain[i];
        x += parent.x + parent.border;
        y += parent.y + parent.border;
    }
    const int32_t w = client.width + 2 * client.border;
    const int32_t h = client.height + 2 * client.border;
    // The order is left, right, top, bottom. outerRect sizes the vector to four values before
    // storing it, so these indexes exist.
    const std::vector<uint32_t>& e = *tracked_.extents;
    const auto left = static_cast<int32_t>(e[0]);
    const auto right = static_cast<int32_t>(e[1]);
    const auto top = static_cast<int32_t>(e[2]);
    const auto bottom = static_cast<int32_t>(e[3]);
    return tk::Rect{x - left, y - top, x + w + right, y + h + bottom};
}

xcb_window_t Desktop::findClient(xcb_window_t w) {
    // Breadth first, as a frame holds its client near the top of its own small tree.
    std::deque<std::pair<xcb_window_t, int>> queue{{w, 0}};
    while (!queue.empty()) {
        const auto [current, depth] = queue.front();
        queue.pop_front();
        if (hasProperty(current, atoms_[A::WmState])) return current;
        // Windows at depth 3 are still tested but their children are not queued, which limits the
        // search, as each window tested costs at least one round trip.
        if (depth >= 3) continue;
        Owned<xcb_query_tree_reply_t> r(
            reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, current), nullptr)));
        if (!r) continue;
        const xcb_window_t* children = xcb_query_tree_children(r.get());
        const int n = xcb_query_tree_children_length(r.get());
        for (int i = 0; i < n; ++i) queue.emplace_back(children[i], depth + 1);
    }
    return 0;
}

uint32_t Desktop::readActiveWindow() {
    if (!caps_.activeWindow) return 0;
    const std::vector<uint32_t> v =
        cardinals(askProperty(root_, atoms_[A::NetActiveWindow], XCB_ATOM_WINDOW, 4));
    if (v.empty() || v[0] == XCB_WINDOW_NONE) return 0;
    // Tracking comes before the property checks, so a window that disappears meanwhile is noticed
    // through its events. If no client is found inside, the named window itself remains the
    // answer.
    track(v[0]);
    if (tracked_.gone) return 0;
    if (!hasProperty(v[0], atoms_[A::WmState])) {
        // Some window managers name their frame: the client inside it is what the user means.
        const xcb_window_t client = findClient(v[0]);
        if (client != 0 && client != v[0]) {
            track(client);
            if (tracked_.gone) return 0;
        }
    }
    return tracked_.id;
}

uint64_t Desktop::foregroundWindow() {
    pump();
    if (!ok()) return 0;
    // A 0 is cached as well, so while no window is active further calls cost no round trip until
    // active_ is reset. For a named frame the cached id is that of the client inside.
    if (!active_) active_ = readActiveWindow();
    if (*active_ == 0) return 0;
    if (tracked_.id != *active_) active_ = readActiveWindow();
    return tracked_.gone ? 0 : *active_;
}

std::optional<std::string> Desktop::readTitle(xcb_window_t w) {
    // Both names are requested before either reply is awaited, so the fallback adds no second
    // wait.
    const auto netCookie = askProperty(w, atoms_[A::NetWmName], atoms_[A::Utf8String], kTitleBytes);
    const auto oldCookie = askProperty(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleBytes);
    const std::optional<Property> net = property(netCookie);
    const std::optional<Property> old = property(oldCookie);
    if (net && net->type == atoms_[A::Utf8String] && net->format == 8)
        return sanitizeUtf8(net->bytes);
    // No usable title gives an empty string and not nullopt, so title() caches the result and does
    // not ask again until a name property changes.
    if (!old || old->format != 8) return std::string();
    if (old->type == XCB_ATOM_STRING) return latin1ToUtf8(old->bytes);
    if (old->type == atoms_[A::CompoundText]) return compoundTextToUtf8(old->bytes);
    return sanitizeUtf8(old->bytes);
}

std::string Desktop::title(uint64_t id) {
    const xcb_window_t w = windowId(id);
    pump();
    if (!ok() || w == 0) return {};
    track(w);
    if (tracked_.gone) return {};
    if (!tracked_.title) tracked_.title = readTitle(w);
    return tracked_.title.value_or(std::string());
}

bool Desktop::outerRect(uint64_t id, tk::Rect& r) {
    const xcb_window_t w = windowId(id);
    pump();
    if (!ok() || w == 0) return false;
    track(w);
    if (tracked_.gone) return false;
    if (tracked_.chain.empty() && !readChain(w)) return false;
    // Kept apart from the chain: a reparent drops only the chain, while the extents stay until
    // their own property changes or another window is tracked.
    if (!tracked_.extents) {
        std::vector<uint32_t> e =
            cardinals(askProperty(w, atoms_[A::NetFrameExtents], XCB_ATOM_CARDINAL, 16));
        e.resize(4, 0);  // absent: the window is its own frame
        tracked_.extents = std::move(e);
    }
    const std::optional<tk::Rect> rect = chainRect();
    if (!rect) return false;
    r = *rect;
    return true;
}

tk::Rect Desktop::readWorkArea() {
    if (!caps_.workArea) return screenRect_;
    const auto deskCookie = askProperty(root_, atoms_[A::NetCurrentDesktop], XCB_ATOM_CARDINAL, 4);
    const auto areaCookie =
        askProperty(root_, atoms_[A::NetWorkarea], XCB_ATOM_CARDINAL, 16 * 1024);
    const std::vector<uint32_t> desk = cardinals(deskCookie);
    const std::vector<uint32_t> area = cardinals(areaCookie);
    const size_t index = desk.empty() ? 0 : desk[0];
    // Each desktop has four values, so desktop 2 uses indexes 8 to 11 and needs at least 12. A
    // list too short for the current desktop falls back to the whole screen.
    if (area.size() < 4 * (index + 1)) return screenRect_;
    const auto x = static_cast<int32_t>(area[4 * index]);
    const auto y = static_cast<int32_t>(area[4 * index + 1]);
    const auto w = static_cast<int32_t>(area[4 * index + 2]);
    const auto h = static_cast<int32_t>(area[4 * index + 3]);
    // The property holds a position and size, the result holds edges: 0, 27, 1920, 1053 becomes
    // (0, 27) to (1920, 1080).
    return {x, y, x + w, y + h};
}

tk::Rect Desktop::workArea() {
    // Has to precede the cache test, as the events it handles may drop workArea_.
    pump();
    if (!ok()) return {};
    if (!workArea_) workArea_ = readWorkArea();
    return *workArea_;
}

}  // namespace tk::x11
