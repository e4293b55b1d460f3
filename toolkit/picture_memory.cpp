// The memory of decoded frames. A picture set keeps every frame for as long as it is shown,
// so each frame's pages are taken from the system once; in 4 KB pages that is one page fault
// for every 4 KB of every frame. On Linux the frames are therefore laid one after another in
// large areas of 2 MB pages (transparent huge pages, asked for with MADV_HUGEPAGE): one fault
// per 2 MB, however small the frames, and no page is shared by two sets for longer than
// they both live. An area goes back to the system when its last frame is freed; a 2 MB page
// of it as soon as no frame lies on it. Everything else (a frame's copy, the framebuffer)
// stays in the ordinary heap, as does every pixel on the other builds.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "toolkit/picture_decoders.h"
#include "toolkit/types.h"

// Under AddressSanitizer every buffer stays in the heap, where the sanitizer sees its ends.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAKILO_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PAKILO_SANITIZED 1
#endif

#if defined(__linux__) && UINTPTR_MAX > 0xFFFFFFFFu && !defined(PAKILO_SANITIZED)
#define PAKILO_PIXEL_ARENA 1
#include <sys/mman.h>

#include <array>
#include <mutex>
#include <vector>
#else
#define PAKILO_PIXEL_ARENA 0
#endif

namespace tk {

namespace {
thread_local bool inArena = false;
}  // namespace

namespace decode {
ArenaPixels::ArenaPixels() : before_(inArena) {
    inArena = true;
}
ArenaPixels::~ArenaPixels() {
    inArena = before_;
}
}  // namespace decode

#if PAKILO_PIXEL_ARENA
namespace {

constexpr size_t kPage = size_t{2} << 20;  // the system's large page
constexpr size_t kBlocks = 32;
constexpr size_t kArea = kPage * kBlocks;  // address space, taken as it is used
constexpr size_t kAlone = kArea / 4;       // a frame this large has an area of its own
constexpr size_t kAlign = 64;
// A large page is taken whole at its first touch, so small things stay in the heap: a small
// set's frames in a 2 MB page would hold megabytes for kilobytes. A working buffer lives as
// long as its thread's set and is reused for each picture, so one of its own from 64 KB up is
// worth it; a set's small files never get there (the sample set's peak once grew by 2 MB a
// decoding thread, when every file buffer started at 8 MB).
constexpr size_t kScratchMapped = size_t{64} << 10;  // a working buffer from this size up
constexpr size_t kFrameInArena = size_t{256} << 10;  // a frame from this size up

struct Area {
    uint8_t* base = nullptr;
    size_t size = 0;
    size_t used = 0;                       // frames are laid from base up to here
    std::array<uint32_t, kBlocks> live{};  // frames on each 2 MB page (one count when alone)
    uint32_t frames = 0;
    bool alone = false;
};

struct Arena {
    std::mutex mutex;
    std::vector<Area> areas;  // the last one not alone takes the next frames
    std::atomic<size_t> count{0};
};

Arena& TheArena() {
    static Arena* arena = new Arena();  // never destroyed: frames may outlive static objects
    return *arena;
}

// Address space of `size` bytes on a 2 MB boundary, in large pages where the system has
// them; null when the system refuses.
uint8_t* MapArea(size_t size) {
    void* p =
        mmap(nullptr, size + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* raw = static_cast<uint8_t*>(p);
    const auto at = reinterpret_cast<uintptr_t>(raw);
    auto* aligned = reinterpret_cast<uint8_t*>((at + kPage - 1) & ~(uintptr_t{kPage} - 1));
    if (aligned > raw) munmap(raw, static_cast<size_t>(aligned - raw));
    const size_t tail = static_cast<size_t>((raw + size + kPage) - (aligned + size));
    if (tail > 0) munmap(aligned + size, tail);
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void* Place(Arena& a, size_t bytes) {
    if (bytes >= kAlone) {
        const size_t size = (bytes + kPage - 1) & ~(kPage - 1);
        uint8_t* base = MapArea(size);
        if (base == nullptr) return nullptr;
        Area area;
        area.base = base;
        area.size = size;
        area.used = size;
        area.frames = 1;
        area.alone = true;
        a.areas.push_back(area);
        return base;
    }
    const size_t need = (bytes + kAlign - 1) & ~(kAlign - 1);
    Area* open = nullptr;
    for (size_t i = a.areas.size(); i-- > 0;) {
        if (!a.areas[i].alone) {
            open = &a.areas[i];
            break;
        }
    }
    if (open == nullptr || open->size - open->used < need) {
        uint8_t* base = MapArea(kArea);
        if (base == nullptr) return nullptr;
        Area area;
        area.base = base;
        area.size = kArea;
        a.areas.push_back(area);
        open = &a.areas.back();
    }
    uint8_t* p = open->base + open->used;
    const size_t first = open->used / kPage;
    const size_t last = (open->used + need - 1) / kPage;
    for (size_t b = first; b <= last; ++b) ++open->live[b];
    open->used += need;
    ++open->frames;
    return p;
}

// Whether p was placed in an area; if so, it is given back there.
bool Release(Arena& a, void* p, size_t bytes) {
    auto* q = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < a.areas.size(); ++i) {
        Area& area = a.areas[i];
        if (q < area.base || q >= area.base + area.size) continue;
        --area.frames;
        if (!area.alone) {
            const auto offset = static_cast<size_t>(q - area.base);
            const size_t need = (bytes + kAlign - 1) & ~(kAlign - 1);
            const size_t first = offset / kPage;
            const size_t last = (offset + need - 1) / kPage;
            for (size_t b = first; b <= last; ++b) {
                // A page no frame lies on any more, and that no new frame will take, goes
                // back to the system while the area's other frames live on.
                if (--area.live[b] == 0 && (b + 1) * kPage <= area.used && area.frames > 0)
                    madvise(area.base + b * kPage, kPage, MADV_DONTNEED);
            }
        }
        bool last = true;  // the last area that takes frames stays, its pages for the next set
        for (size_t j = i + 1; j < a.areas.size(); ++j) last = last && a.areas[j].alone;
        if (area.frames == 0 && (area.alone || !last)) {
            munmap(area.base, area.size);
            a.areas.erase(a.areas.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (area.frames == 0) {
            area.used = 0;
        }
        a.count.store(a.areas.size(), std::memory_order_release);
        return true;
    }
    return false;
}

}  // namespace
#endif

namespace detail {

void* AllocatePixels(size_t bytes) {
#if PAKILO_PIXEL_ARENA
    // Small pictures gain nothing from large pages; they go to the heap.
    if (inArena && bytes >= kFrameInArena) {
        Arena& a = TheArena();
        std::lock_guard<std::mutex> lock(a.mutex);
        if (void* p = Place(a, bytes)) {
            a.count.store(a.areas.size(), std::memory_order_release);
            return p;
        }
    }
#endif
    return ::operator new(bytes);
}

void FreePixels(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
#if PAKILO_PIXEL_ARENA
    Arena& a = TheArena();
    if (a.count.load(std::memory_order_acquire) > 0) {
        std::lock_guard<std::mutex> lock(a.mutex);
        if (Release(a, p, bytes)) return;
    }
#else
    (void)bytes;
#endif
    ::operator delete(p);
}

}  // namespace detail

namespace decode {

void* AllocateScratch(size_t bytes) {
#if PAKILO_PIXEL_ARENA
    // A buffer this large is worth its own mapping, rounded up to whole 2 MB pages: only
    // the pages a picture touches are taken.
    if (bytes >= kScratchMapped) {
        const size_t size = (bytes + kPage - 1) & ~(kPage - 1);
        if (uint8_t* p = MapArea(size)) return p;
    }
#endif
    return ::operator new(bytes);
}

void ReserveScratch(ScratchBytes& buffer, size_t need) {
    if (buffer.capacity() >= need) return;
    size_t want = std::max(need, buffer.capacity() * 2);
#if PAKILO_PIXEL_ARENA
    if (want >= kScratchMapped) want = (want + kPage - 1) & ~(kPage - 1);
#endif
    buffer.reserve(want);
}

void FreeScratch(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
#if PAKILO_PIXEL_ARENA
    if (bytes >= kScratchMapped && (reinterpret_cast<uintptr_t>(p) & (kPage - 1)) == 0) {
        munmap(p, (bytes + kPage - 1) & ~(kPage - 1));
        return;
    }
#else
    (void)bytes;
#endif
    ::operator delete(p);
}

}  // namespace decode

}  // namespace tk
