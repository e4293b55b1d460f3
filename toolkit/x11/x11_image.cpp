/*
 * Draws pixel pictures into one X window with PutImage requests, and keeps whole frames as pixmaps
 * in the server so that showing one again takes a single copy. prepare has to succeed first: it
 * checks depth, pixel layout and visual, and makes the graphics context that the drawing calls
 * share. showKept tries a frame by its key alone, while showFrame can also upload and keep it,
 * falling back to put when it may not be kept. Both advance a counter of shows, by which roomFor
 * tells stale frames from running ones. Drawing requests are queued without waiting for the
 * server's verdict.
 */
#include "toolkit/x11/x11_image.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>

#include "toolkit/x11/xcb_util.h"

namespace tk::x11 {

namespace {

// Whether the server keeps pixels of `depth` as 32-bit little-endian words.
bool wordsAsTheyAre(const xcb_setup_t* setup, uint8_t depth) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup);
    for (; f.rem > 0; xcb_format_next(&f)) {
        // A server may pack depth 24 into 24 bits per pixel, and then four-byte words would not
        // line up. The format listed for the depth decides.
        if (f.data->depth == depth) return f.data->bits_per_pixel == 32;
    }
    return false;
}

// Whether `visual` is a 0xRRGGBB true-colour visual of `depth` on some screen (at depth 32 the
// top byte is the alpha channel).
bool rgbVisual(const xcb_setup_t* setup, xcb_visualid_t visual, uint8_t depth) {
    // The window's screen is not known here, so all screens are searched. The visual must be
    // listed under the window's own depth, and the first match settles the answer.
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem > 0;
         xcb_screen_next(&s)) {
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0;
             xcb_depth_next(&d)) {
            if (d.data->depth != depth) continue;
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
                 xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual) continue;
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                       v.data->blue_mask == 0xFFu;
            }
        }
    }
    return false;
}

// `area` cut to the picture and to what one X request can say about a place and a size.
bool clip(Rect& area, int32_t width, int32_t height) {
    // The caller's rectangle is changed even when the result is false. In a 240 x 320 picture,
    // left -10, top 5, right 300, bottom 400 becomes 0, 5, 240, 320.
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, width);
    area.bottom = std::min(area.bottom, height);
    // An empty remainder is refused. As left and top are below right and bottom, limiting the
    // latter two keeps every later cast to 16 bits within range.
    return area.left < area.right && area.top < area.bottom &&
           area.right <= std::numeric_limits<int16_t>::max() &&
           area.bottom <= std::numeric_limits<int16_t>::max();
}
}  // namespace

X11ImagePut::~X11ImagePut() {
    release();
}

// Frees the pixmaps and the context in the server if there is still a connection, and otherwise
// only forgets them. The budget and the show counter carry over to the next window.
void X11ImagePut::release() {
    dropFrames();
    xcb_connection_t* c = SharedConnection();
    if (c != nullptr && gc_ != 0) xcb_free_gc(c, gc_);
    gc_ = 0;
    window_ = 0;
    usable_ = false;
    depth_ = 24;
}

bool X11ImagePut::prepare(uint32_t window) {
    // Remembers a refusal as well as a success, so an unsuitable window is not queried again on
    // each frame.
    if (window == window_ && window != 0) return usable_;
    release();
    xcb_connection_t* c = SharedConnection();
    if (c == nullptr || window == 0 || std::endian::native != std::endian::little) return false;
    // Set before the checks, so that a failure below is remembered for this window.
    window_ = window;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup == nullptr) return false;
    // Both questions go out before either answer is waited for.
    const xcb_get_geometry_cookie_t gq = xcb_get_geometry(c, window);
    const xcb_get_window_attributes_cookie_t aq = xcb_get_window_attributes(c, window);
    Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, gq, nullptr));
    Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, aq, nullptr));
    if (geometry == nullptr || attributes == nullptr ||
        (geometry->depth != 24 && geometry->depth != 32) ||
        !wordsAsTheyAre(setup, geometry->depth) ||
        !rgbVisual(setup, attributes->visual, geometry->depth))
        return false;
    depth_ = geometry->depth;
    const uint32_t gc = xcb_generate_id(c);
    // No exposures of our own: the picture is put whole, never copied about in the window.
    const uint32_t values[] = {0};
    const xcb_void_cookie_t made =
        xcb_create_gc_checked(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, values);
    // Waits for the server's verdict, so gc_ and usable_ are set only for a context that exists.
    Owned<xcb_generic_error_t> refused(xcb_request_check(c, made));
    if (refused != nullptr) return false;
    gc_ = gc;
    usable_ = true;
    eventMask_ = attributes->your_event_mask;
    return true;
}

void X11ImagePut::setQuiet(bool quiet) {
    xcb_connection_t* c = SharedConnection();
    if (c == nullptr || !usable_) return;
    constexpr uint32_t kNews = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The mask sent replaces this client's whole selection on the window, so it is built from the
    // saved one and the toolkit's other events stay selected.
    const uint32_t mask = quiet ? eventMask_ & ~kNews : eventMask_;
    xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK, &mask);
}

bool X11ImagePut::put(const Pixel* pixels, int32_t width, int32_t height, Rect area) {
    return putTo(window_, pixels, width, height, area);
}

void X11ImagePut::dropFrames() {
    xcb_connection_t* c = SharedConnection();
    if (c != nullptr) {
        for (const auto& [key, kept] : kept_) xcb_free_pixmap(c, kept.pixmap);
    }
    kept_.clear();
    keptBytes_ = 0;
}

// Refuses a frame larger than the whole budget before letting go of anything. Otherwise it walks
// the frames in key order, not by age, and stops once the new one fits; it may drop some and still
// return false. At 240 x 320 a frame takes 307,200 bytes, so the default budget holds 109.
bool X11ImagePut::roomFor(uint64_t bytes) {
    if (bytes > budget_) return false;
    // A frame of a set that is no longer shown (the mascot went on to other pictures) has
    // not been seen for many frames; the frames of a running animation all have.
    constexpr uint64_t kStale = 256;
    xcb_connection_t* c = SharedConnection();
    for (auto it = kept_.begin(); keptBytes_ + bytes > budget_ && it != kept_.end();) {
        // With shows_ at 1000, a frame last shown at 744 goes and one shown at 745 stays.
        // lastShown is copied from shows_, which only grows, so the difference cannot wrap.
        if (shows_ - it->second.lastShown < kStale) {
            ++it;
            continue;
        }
        // Must be the same sum that showFrame added for the frame, or keptBytes_ drifts away from
        // what the server holds.
        keptBytes_ -= uint64_t{sizeof(Pixel)} * static_cast<uint64_t>(it->second.width) *
                      static_cast<uint64_t>(it->second.height);
        if (c != nullptr) xcb_free_pixmap(c, it->second.pixmap);
        it = kept_.erase(it);
    }
    return keptBytes_ + bytes <= budget_;
}

bool X11ImagePut::showFrame(uint64_t key, const Pixel* pixels, int32_t width, int32_t height,
                            Rect area) {
    xcb_connection_t* c = SharedConnection();
    if (c == nullptr || !usable_ || pixels == nullptr || !clip(area, width, height)) return false;
    ++shows_;
    auto it = kept_.find(key);
    // Only the size is compared. Different pixels of the same size under an old key would show the
    // old picture, so a caller whose pictures change must use new keys or call dropFrames.
    if (it != kept_.end() && (it->second.width != width || it->second.height != height))
        return put(pixels, width, height, area);  // another picture under the same key: never
    if (it == kept_.end()) {
        const uint64_t bytes =
            uint64_t{sizeof(Pixel)} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
        // A new pixmap has undefined contents, so a frame kept from a partial area would later
        // show garbage outside it.
        const bool whole =
            area.left == 0 && area.top == 0 && area.right == width && area.bottom == height;
        // roomFor can throw frames out, so it is asked only when this one could be kept.
        if (!whole || !roomFor(bytes)) return put(pixels, width, height, area);
        Kept k{xcb_generate_id(c), width, height, shows_};
        // Made with the window's depth, which both the copy to the window and the shared graphics
        // context require.
        xcb_create_pixmap(c, depth_, k.pixmap, window_, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height));
        if (!putTo(k.pixmap, pixels, width, height, area)) {
            xcb_free_pixmap(c, k.pixmap);
            return put(pixels, width, height, area);
        }
        it = kept_.emplace(key, k).first;
        keptBytes_ += bytes;
    }
    it->second.lastShown = shows_;
    // The pixmap holds the whole frame from its origin, so source and destination are the same
    // place. A frame just uploaded reaches the window by this copy too.
    xcb_copy_area(c, it->second.pixmap, window_, gc_, static_cast<int16_t>(area.left),
                  static_cast<int16_t>(area.top), static_cast<int16_t>(area.left),
                  static_cast<int16_t>(area.top), static_cast<uint16_t>(area.right - area.left),
                  static_cast<uint16_t>(area.bottom - area.top));
    return true;
}

// Every refusal comes before the counter moves, so a showFrame call that follows a miss counts the
// frame once.
bool X11ImagePut::showKept(uint64_t key, int32_t width, int32_t height, Rect area) {
    xcb_connection_t* c = SharedConnection();
    if (c == nullptr || !usable_) return false;
    auto it = kept_.find(key);
    if (it == kept_.end() || it->second.width != width || it->second.height != height) return false;
    if (!clip(area, width, height)) return false;
    ++shows_;
    it->second.lastShown = shows_;
    xcb_copy_area(c, it->second.pixmap, window_, gc_, static_cast<int16_t>(area.left),
                  static_cast<int16_t>(area.top), static_cast<int16_t>(area.left),
                  static_cast<int16_t>(area.top), static_cast<uint16_t>(area.right - area.left),
                  static_cast<uint16_t>(area.bottom - area.top));
    return true;
}

bool X11ImagePut::putTo(uint32_t drawable, const Pixel* pixels, int32_t width, int32_t height,
                        Rect area) {
    xcb_connection_t* c = SharedConnection();
    if (c == nullptr || !usable_ || pixels == nullptr || !clip(area, width, height)) return false;
    const int32_t w = area.right - area.left;
    const uint32_t rowBytes = static_cast<uint32_t>(w) * uint32_t{sizeof(Pixel)};
    // The maximum request length counts 4-byte units; a PutImage header takes 24 bytes.
    const uint64_t maxBytes = uint64_t{xcb_get_maximum_request_length(c)} * 4u;
    // At least one full row has to fit in a request, which also keeps rowsPerRequest from being
    // zero.
    if (maxBytes <= 24u + rowBytes) return false;
    // With a limit of 262,140 bytes and rows of 240 pixels (960 bytes), 273 rows fit, so 320 rows
    // go as 273 and then 47. The cap is there because the height field has 16 bits.
    const auto rowsPerRequest = static_cast<int32_t>(
        std::min<uint64_t>((maxBytes - 24u) / rowBytes, std::numeric_limits<uint16_t>::max()));
    // Only a part of full width lies in memory without gaps, and can be sent from the caller's
    // pixels without a copy.
    const bool wholeRows = area.left == 0 && w == width;
    for (int32_t y = area.top; y < area.bottom; y += rowsPerRequest) {
        const int32_t h = std::min(rowsPerRequest, area.bottom - y);
        const Pixel* first = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        const Pixel* data = first + area.left;
        if (!wholeRows) {
            // The server takes rows as long as the part: copy the part out of the picture.
            rows_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            for (int32_t r = 0; r < h; ++r) {
                // The source steps by the picture's width, the destination by the part's width.
                const Pixel* from = data + static_cast<size_t>(r) * static_cast<size_t>(width);
                std::copy(from, from + w, rows_.begin() + static_cast<ptrdiff_t>(r) * w);
            }
            data = rows_.data();
        }
        // xcb has copied or written the data by the time this returns, so rows_ can be filled
        // again for the next strip.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc_, static_cast<uint16_t>(w),
                      static_cast<uint16_t>(h), static_cast<int16_t>(area.left),
                      static_cast<int16_t>(y), 0, depth_, rowBytes * static_cast<uint32_t>(h),
                      reinterpret_cast<const uint8_t*>(data));
    }
    return true;
}

bool X11ImagePut::fill(Pixel colour, Rect area) {
    xcb_connection_t* c = SharedConnection();
    const int32_t most = std::numeric_limits<int16_t>::max();
    // There is no picture to cut to, so the coordinate limit stands in for its size; the server
    // clips to the window.
    if (c == nullptr || !usable_ || !clip(area, most, most)) return false;
    // At depth 32 the alpha is forced to opaque, so 0x00FF8000 becomes 0xFFFF8000; at depth 24 the
    // unused top byte is cleared.
    const uint32_t values[] = {depth_ == 32 ? colour | 0xFF000000u : colour & 0xFFFFFFu};
    // The foreground stays changed in the shared context, which does no harm: Z-format PutImage
    // and CopyArea do not use it.
    xcb_change_gc(c, gc_, XCB_GC_FOREGROUND, values);
    const xcb_rectangle_t r{static_cast<int16_t>(area.left), static_cast<int16_t>(area.top),
                            static_cast<uint16_t>(area.right - area.left),
                            static_cast<uint16_t>(area.bottom - area.top)};
    xcb_poly_fill_rectangle(c, window_, gc_, 1, &r);
    return true;
}

void X11ImagePut::flush() {
    xcb_connection_t* c = SharedConnection();
    if (c != nullptr) xcb_flush(c);
}

}  // namespace tk::x11
