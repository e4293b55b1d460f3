// The mascot's frames as shared-memory buffers of its Wayland surface, kept by content: an
// animation of a few pictures is drawn once per picture and then only attached again, and no
// tick allocates. A buffer the compositor still reads is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_shm;

namespace tk::wayland {

class ShmFrames {
  public:
    // At most `keep` buffers are kept for frames not on the screen (more only while the
    // compositor holds them all).
    ShmFrames(wl_shm* shm, size_t keep);
    ~ShmFrames();
    ShmFrames(const ShmFrames&) = delete;
    ShmFrames& operator=(const ShmFrames&) = delete;

    struct Frame {
        wl_buffer* buffer = nullptr;
        uint32_t* pixels = nullptr;  // width x height premultiplied 0xAARRGGBB words, no padding
        int32_t width = 0;
        int32_t height = 0;
        bool fresh = false;  // its pixels are still to be drawn
    };
    // The buffer that holds the frame `key` of `width` x `height`: the one kept for it, else a
    // free one (the least recently used, or a new one) with `fresh` set, which the caller
    // fills before attaching it. Empty on failure (no memory, a broken connection).
    Frame take(uint64_t key, int32_t width, int32_t height);
    // The buffer now attached to the surface: the one the compositor will hold. It is never
    // drawn over nor dropped while it is the surface's.
    void attached(wl_buffer* b);
    // The surface is gone: its last buffer is free once the compositor lets go.
    void detached();
    // Drops every kept frame (another picture set is coming).
    void clear();

    [[nodiscard]] size_t kept() const { return slots_.size(); }
    [[nodiscard]] uint64_t made() const { return made_; }

  private:
    struct Slot;
    static void released(void* data, wl_buffer* b);
    [[nodiscard]] bool inUse(const Slot& s) const;
    std::unique_ptr<Slot> make(int32_t width, int32_t height);

    wl_shm* shm_;
    size_t keep_;
    std::vector<std::unique_ptr<Slot>> slots_;
    wl_buffer* shown_ = nullptr;
    uint64_t clock_ = 0;
    uint64_t made_ = 0;
};

}  // namespace tk::wayland
