#include "toolkit/wayland/shm_frames.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>

namespace tk::wayland {

struct ShmFrames::Slot {
    ShmFrames* owner = nullptr;
    wl_buffer* buffer = nullptr;
    void* memory = MAP_FAILED;
    size_t bytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t key = 0;
    bool keyed = false;
    bool busy = false;  // attached and not yet released by the compositor
    uint64_t used = 0;
    ~Slot() {
        if (buffer != nullptr) wl_buffer_destroy(buffer);
        if (memory != MAP_FAILED) munmap(memory, bytes);
    }
};

ShmFrames::ShmFrames(wl_shm* shm, size_t keep) : shm_(shm), keep_(keep) {}
ShmFrames::~ShmFrames() = default;

void ShmFrames::released(void* data, wl_buffer* b) {
    (void)b;
    static_cast<Slot*>(data)->busy = false;
}

std::unique_ptr<ShmFrames::Slot> ShmFrames::make(int32_t width, int32_t height) {
    if (shm_ == nullptr || width <= 0 || height <= 0) return nullptr;
    auto slot = std::make_unique<Slot>();
    slot->owner = this;
    slot->width = width;
    slot->height = height;
    const size_t stride = static_cast<size_t>(width) * 4;
    slot->bytes = stride * static_cast<size_t>(height);
    const int fd = memfd_create("pakilo-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(slot->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    slot->memory = mmap(nullptr, slot->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (slot->memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(slot->bytes));
    slot->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                             WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);  // the compositor has its own handle once the request is sent
    if (slot->buffer == nullptr) return nullptr;
    static const wl_buffer_listener listener = {.release = &ShmFrames::released};
    wl_buffer_add_listener(slot->buffer, &listener, slot.get());
    ++made_;
    return slot;
}

ShmFrames::Frame ShmFrames::take(uint64_t key, int32_t width, int32_t height) {
    ++clock_;
    auto frameOf = [&](Slot& s, bool fresh) {
        s.used = clock_;
        return Frame{s.buffer, static_cast<uint32_t*>(s.memory), s.width, s.height, fresh};
    };
    for (auto& s : slots_) {
        if (s->keyed && s->key == key && s->width == width && s->height == height)
            return frameOf(*s, false);
    }
    // A free buffer to draw the new frame into: of the same size if one is, the least
    // recently shown first.
    Slot* reuse = nullptr;
    for (auto& s : slots_) {
        if (inUse(*s) || s->width != width || s->height != height) continue;
        if (reuse == nullptr || s->used < reuse->used) reuse = s.get();
    }
    if (reuse == nullptr || slots_.size() < keep_) {
        std::unique_ptr<Slot> made = make(width, height);
        if (made) {
            reuse = made.get();
            slots_.push_back(std::move(made));
        }
    }
    if (reuse == nullptr) return {};
    // Beyond the number kept, the oldest free buffers go.
    while (slots_.size() > keep_) {
        auto oldest = slots_.end();
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (inUse(**it) || it->get() == reuse) continue;
            if (oldest == slots_.end() || (*it)->used < (*oldest)->used) oldest = it;
        }
        if (oldest == slots_.end()) break;
        slots_.erase(oldest);
    }
    reuse->key = key;
    reuse->keyed = true;
    return frameOf(*reuse, true);
}

void ShmFrames::attached(wl_buffer* b) {
    for (auto& s : slots_) {
        if (s->buffer == b) s->busy = true;
    }
    shown_ = b;
}

// The compositor may still read a buffer it holds, and the surface's last one stays its
// content (and its owner's record of what was sent) even once released.
bool ShmFrames::inUse(const Slot& s) const {
    return s.busy || s.buffer == shown_;
}

void ShmFrames::clear() {
    // A buffer in use stays; its content is forgotten.
    std::erase_if(slots_, [this](const std::unique_ptr<Slot>& s) { return !inUse(*s); });
    for (auto& s : slots_) s->keyed = false;
}

void ShmFrames::detached() {
    shown_ = nullptr;
}

}  // namespace tk::wayland
