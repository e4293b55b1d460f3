#include "region/picture_to_region.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

// Worker threads where the standard library has them (the Windows build's compiler, with
// win32 threads, has none: it decodes each picture when it is taken).
#if defined(_GLIBCXX_HAS_GTHREADS) || defined(_LIBCPP_HAS_THREADS) || !defined(__GLIBCXX__)
#define PAKILO_DECODE_THREADS 1
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#else
#define PAKILO_DECODE_THREADS 0
#endif

#include "region/picture_holder.h"
#include "region/picture_scan.h"
#include "region/region_store.h"
#include "toolkit/file_guard.h"
#include "toolkit/paths.h"
#include "toolkit/picture.h"
#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
const char kTooLarge[] = "画像サイズが大きすぎます。";

// Makes `to` equal to `from`, writing only the parts where they differ: a record's bytes past
// its rectangles stay the zero pages the system lent for them, not memory of the program.
void CopyChanged(const RegionRecord& from, RegionRecord& to) {
    constexpr size_t kPart = 4096;
    for (size_t at = 0; at < RegionRecord::kSize; at += kPart) {
        const size_t n = std::min(kPart, size_t{RegionRecord::kSize} - at);
        if (std::memcmp(from.bytes.data() + at, to.bytes.data() + at, n) != 0)
            std::memcpy(to.bytes.data() + at, from.bytes.data() + at, n);
    }
}

std::string fileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

std::optional<tk::Region> SaveRGNData(const tk::Region& region, int32_t record) {
    RegionRecord* target = RecordOfSlot(kFirstPictureSlot + record);
    if (target == nullptr) return std::nullopt;
    // Stored into a scratch record first, so a refused region leaves the record as it was.
    static RegionRecord scratch;
    CopyChanged(*target, scratch);
    switch (StoreRegion(region, scratch)) {
        case StoreResult::Stored:
            break;
        case StoreResult::TooLarge:
            tk::MsgBox(kTooLarge);
            return std::nullopt;
        case StoreResult::Failed:
            return std::nullopt;
    }
    CopyChanged(scratch, *target);
    return tk::ExtCreateRegion(target->dataSize(), target->bytes.data());
}

int32_t MakeRGNData(const std::string& path, int32_t slot) {
    PictureLoad load;
    load.budgetLeft = UINT64_MAX;
    load.reportEmptyOutline = false;
    slot = MakeRGNData(path, slot, load);
    for (const PictureLoad::Refused& r : load.refused) {
        tk::MsgBox(r.reason == kTooLarge ? r.reason
                                         : "画像を読み込めません: " + r.name + "\n" + r.reason);
    }
    return slot;
}

DecodedPicture DecodeForSlot(const std::string& path) {
    DecodedPicture d;
    try {
        // Refused before a byte is read: a FIFO or device would block or never end, and a
        // file larger than any picture the decoders accept would only cost time and memory.
        if (tk::Status plain = tk::CheckPlainFile(path, tk::PictureFileLimit(path)); !plain.ok) {
            d.status = plain;
            return d;
        }
        bool icon = false;
        d.status = tk::DecodePictureFile(path, tk::kTransparentKey, d.image, icon);
        if (d.status.ok && icon) {
            d.status = tk::Status::failure(tk::PictureFaultText(tk::PictureFault::NotAPicture));
        }
    } catch (const std::bad_alloc&) {
        d.image = tk::Image();
        d.status = tk::Status::failure(tk::PictureFaultText(tk::PictureFault::OutOfMemory));
    }
    if (!d.status.ok) d.image = tk::Image();
    return d;
}

int32_t MakeRGNData(const std::string& path, int32_t slot, PictureLoad& load) {
    return MakeRGNData(path, slot, load, DecodeForSlot(path));
}

int32_t MakeRGNData(const std::string& path, int32_t slot, PictureLoad& load,
                    DecodedPicture decoded) {
    frm_RGN_Picture& holder = tk::Ref<frm_RGN_Picture>();
    if (slot < kFirstPictureSlot) slot = NextRGNIndex();
    LoadRGNPicture(slot);
    SetSlotReady(slot, false);

    auto refuse = [&holder, &load, &path, slot](std::string reason) {
        if (slot <= 32767) holder.pPicture.unload(static_cast<int16_t>(slot));
        SetSlotReady(slot, false);
        load.refused.push_back({fileNameOf(path), std::move(reason)});
        return slot;
    };

    if (!decoded.status.ok) return refuse(decoded.status.reason);
    const tk::Picture picture = tk::MakePicture(std::move(decoded.image));
    const uint64_t bytes = static_cast<uint64_t>(picture->image.width) *
                           static_cast<uint64_t>(picture->image.height) * sizeof(tk::Pixel);
    if (bytes > load.budgetLeft) {
        ++load.overBudget;
        refuse("画像のメモリの上限（" + std::to_string(kPictureMemoryBudget >> 20) +
               " MB）を超えるため読み込みません。");
        load.refused.back().overBudget = true;
        return slot;
    }
    holder.pWPicture.setPicture(picture);
    const auto element = static_cast<int16_t>(slot);
    if (holder.pPicture.exists(element)) holder.pPicture(element).setPicture(picture);

    // A yield per row keeps the progress window and the rest of the desktop alive.
    const tk::Region region = ScanPictureRegion(picture->image, [] { tk::YieldDuringWork(); });

    // A reload that ran during the yields may have taken this slot away, or given it to
    // another picture.
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    if (!pictures.exists(element) || pictures(element).picture() != picture) return slot;
    RegionRecord* target = RecordOfSlot(slot);
    if (target == nullptr) return refuse("画像が多すぎます。");
    static RegionRecord scratch;
    CopyChanged(*target, scratch);
    switch (StoreRegion(region, scratch)) {
        case StoreResult::Stored:
            break;
        case StoreResult::TooLarge:
            return refuse(kTooLarge);
        case StoreResult::Failed:
            return refuse("輪郭を領域データにできません。");
    }
    CopyChanged(scratch, *target);
    load.budgetLeft -= bytes;
    SetSlotReady(slot, true);
    // Such a frame is stored, but never shown: the display keeps a shape with something to
    // click in its place (DisplayableSlot).
    if (load.reportEmptyOutline && region.rects().empty()) {
        load.refused.push_back(
            {fileNameOf(path), "すべての点が透明色（左上の点の色）で、形がありません。"});
    }
    return slot;
}

}  // namespace pakilo

namespace pakilo {

struct PictureDecodeAhead::State {
    std::vector<std::string> paths;
    size_t taken = 0;  // the picture take() hands out next
#if PAKILO_DECODE_THREADS
    std::vector<std::optional<DecodedPicture>> done;
    std::vector<uint64_t> reserved;  // the pixels each picture's decoder was let allocate
    std::mutex mutex;
    std::condition_variable changed;
    size_t nextTask = 0;      // the next picture a worker starts on
    uint64_t budgetLeft = 0;  // what the set may still keep
    uint64_t inFlight = 0;    // pixels allocated by decoders and not yet settled
    bool stopping = false;
    std::vector<std::thread> workers;

    // Asked by a worker's decoder before it allocates picture `index`'s pixels.
    bool admit(size_t index, uint64_t bytes) {
        std::unique_lock<std::mutex> lock(mutex);
        // The picture whose slot is made next decodes whatever is left, as it would alone;
        // the others wait until their pixels fit beside everything in flight.
        changed.wait(lock,
                     [&] { return stopping || index == taken || inFlight + bytes <= budgetLeft; });
        if (stopping) return false;
        inFlight += bytes;
        reserved[index] += bytes;
        return true;
    }

    void work() {
        struct Gate final : tk::PixelGate {
            State* state = nullptr;
            size_t index = 0;
            bool admit(uint64_t bytes) override { return state->admit(index, bytes); }
        } gate;
        gate.state = this;
        tk::PixelGate* const before = tk::SetThreadPixelGate(&gate);
        for (;;) {
            size_t index = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping || nextTask >= paths.size()) break;
                index = nextTask++;
            }
            gate.index = index;
            DecodedPicture d = DecodeForSlot(paths[index]);
            std::lock_guard<std::mutex> lock(mutex);
            done[index] = std::move(d);
            changed.notify_all();
        }
        tk::SetThreadPixelGate(before);
    }
#endif
};

PictureDecodeAhead::PictureDecodeAhead(std::vector<std::string> paths, uint64_t budgetLeft,
                                       unsigned workers)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.paths = std::move(paths);
#if PAKILO_DECODE_THREADS
    s.done.resize(s.paths.size());
    s.reserved.resize(s.paths.size());
    s.budgetLeft = budgetLeft;
    workers = static_cast<unsigned>(std::min<size_t>(workers, s.paths.size()));
    try {
        for (unsigned i = 0; i < workers; ++i) s.workers.emplace_back([&s] { s.work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for (none, even): take() decodes what no worker does.
    }
#else
    (void)budgetLeft;
    (void)workers;
#endif
}

PictureDecodeAhead::~PictureDecodeAhead() {
#if PAKILO_DECODE_THREADS
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping = true;
    }
    s.changed.notify_all();
    for (std::thread& t : s.workers) t.join();
#endif
}

DecodedPicture PictureDecodeAhead::take(size_t index) {
    State& s = *state_;
#if PAKILO_DECODE_THREADS
    if (!s.workers.empty()) {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.taken = index;
        s.changed.notify_all();  // a worker waiting with this picture may go on now
        s.changed.wait(lock, [&] { return s.done[index].has_value(); });
        DecodedPicture d = std::move(*s.done[index]);
        s.done[index].reset();
        return d;
    }
#endif
    s.taken = index;
    return DecodeForSlot(s.paths[index]);
}

void PictureDecodeAhead::settled(uint64_t keptBytes) {
#if PAKILO_DECODE_THREADS
    State& s = *state_;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.inFlight -= s.reserved[s.taken];
        s.reserved[s.taken] = 0;
        s.budgetLeft -= std::min(keptBytes, s.budgetLeft);
        s.taken += 1;
    }
    s.changed.notify_all();
#else
    (void)keptBytes;
    state_->taken += 1;
#endif
}

unsigned PictureDecodeAhead::WorkersFor(const std::vector<std::string>& paths) {
#if PAKILO_DECODE_THREADS
    // A set this small decodes in a few milliseconds on the caller's thread; worker threads
    // would save less than that and leave their stacks and malloc arenas with the process
    // for as long as it runs (a few hundred KB on the sample set).
    constexpr uintmax_t kSmallSetBytes = uintmax_t{256} * 1024;
    uintmax_t bytes = 0;
    for (const std::string& p : paths) {
        std::error_code ec;
        const uintmax_t n = std::filesystem::file_size(tk::ToNativePath(p), ec);
        if (ec) continue;  // its decoder says what is wrong with it
        bytes += n;
        if (bytes >= kSmallSetBytes) return DefaultWorkers();
    }
    return 0;
#else
    (void)paths;
    return 0;
#endif
}

unsigned PictureDecodeAhead::DefaultWorkers() {
#if PAKILO_DECODE_THREADS
    // A few cores are plenty for a set of pictures, and the desktop keeps the rest.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores, 4u);
#else
    return 0;
#endif
}

}  // namespace pakilo
