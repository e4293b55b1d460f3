/*
 * Fills the picture slots from a list of file names and can fall back to the previous set.
 * LoadPictures checks the names, has the accepted files decoded ahead, makes the slots in list
 * order and reports problems in one message. LoadPictureSet wraps it in saveSet and restoreSet, so
 * a set without a displayable frame leaves the old one in place. Events can run during the loop
 * and start another load; the shared loadGeneration counter tells the older one to stop.
 */
#include "app/load_picture_set.h"

#include <algorithm>
#include <vector>

#include "app/program.h"
#include "app/progress_window.h"
#include "region/picture_holder.h"
#include "region/picture_to_region.h"
#include "region/region_display.h"
#include "region/region_store.h"
#include "toolkit/file_guard.h"

namespace pakilo {

namespace {
// The list of one message box stays readable; the rest is counted.
constexpr size_t kListedProblems = 15;

int32_t countShownFrames() {
    int32_t shown = 0;
    for (int32_t slot = kFirstPictureSlot; slot <= kLastPictureSlot; ++slot) {
        // A slot counts only when DisplayableSlot gives back the same number, not another slot in
        // its place.
        if (DisplayableSlot(slot) == slot) ++shown;
    }
    return shown;
}

std::string summaryOf(const PictureLoad& load, size_t leftOut, int32_t shown) {
    std::string text;
    if (leftOut > 0) {
        text += "画像が多すぎます。最初の" + std::to_string(kMaxPictures) +
                "枚だけを読み込みます（" + std::to_string(leftOut) +
                "枚は読み込みませんでした）。\n";
    }
    // Each picture that could not be used, with its reason; those beyond the memory budget
    // share one line, as they share their reason.
    std::vector<const PictureLoad::Refused*> listed;
    const PictureLoad::Refused* firstOverBudget = nullptr;
    for (const PictureLoad::Refused& r : load.refused) {
        if (!r.overBudget) {
            listed.push_back(&r);
        } else if (firstOverBudget == nullptr) {
            firstOverBudget = &r;
        }
    }
    if (!listed.empty()) {
        text += "次の" + std::to_string(listed.size()) + "枚の画像は使えません。\n";
        // With 20 refused pictures, 15 get a line of their own and the line after them counts the
        // other 5.
        for (size_t i = 0; i < listed.size() && i < kListedProblems; ++i) {
            text += "・" + listed[i]->name + ": " + listed[i]->reason + "\n";
        }
        if (listed.size() > kListedProblems) {
            text += "ほか" + std::to_string(listed.size() - kListedProblems) + "枚。\n";
        }
    }
    if (firstOverBudget != nullptr) {
        // Only the first picture over the budget is named; the count comes from load.overBudget.
        // The shift by 20 turns bytes into MB.
        text += std::to_string(load.overBudget) + "枚の画像（" + firstOverBudget->name +
                "から）は、画像のメモリの上限（" + std::to_string(kPictureMemoryBudget >> 20) +
                " MB）を超えるため読み込みませんでした。\n";
    }
    text += "表示できる画像は" + std::to_string(shown) + "枚です。";
    return text;
}

// A set as the slots hold it, so that a switch that shows nothing can put it back.
struct SavedSet {
    struct Slot {
        int32_t slot = 0;
        tk::Picture picture;
        RegionRecord record;
        bool ready = false;
    };
    std::vector<Slot> slots;
};

SavedSet saveSet() {
    SavedSet saved;
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    for (int32_t slot = kFirstPictureSlot; slot <= kLastPictureSlot; ++slot) {
        const auto element = static_cast<int16_t>(slot);
        // Unused slots are skipped, so the saved list can have gaps in its slot numbers; each
        // entry therefore carries its own.
        if (!pictures.exists(element)) continue;
        saved.slots.push_back(
            {slot, pictures(element).picture(), *RecordOfSlot(slot), SlotReady(slot)});
    }
    return saved;
}

void restoreSet(const SavedSet& saved) {
    // Slots that the failed load made must go first, or they would stay beside the restored ones.
    ClearRGNPictures();
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    for (const SavedSet::Slot& s : saved.slots) {
        LoadRGNPicture(s.slot);
        pictures(static_cast<int16_t>(s.slot)).setPicture(s.picture);
        *RecordOfSlot(s.slot) = s.record;
        SetSlotReady(s.slot, s.ready);
    }
}
}  // namespace

int32_t LoadPictures(std::vector<std::string> names, bool showProgress, const std::string& folder) {
    // Taken before anything here can yield, so that a later load is sure to leave a different
    // number in the counter.
    const unsigned generation = ++Program().loadGeneration;
    if (showProgress) tk::Ref<Form3>().show();

    // The comparison guards the unsigned subtraction, which would wrap for a short list. Three
    // names above the limit give 3.
    const size_t leftOut = names.size() > kMaxPictures ? names.size() - kMaxPictures : 0;
    names.resize(std::min<size_t>(names.size(), kMaxPictures));

    PictureLoad load;
    load.budgetLeft = Program().pictureMemoryBudget;
    const auto n = static_cast<int32_t>(names.size());
    // The names' checks first, so that the pictures that pass can be decoded ahead of their
    // slots while the slots before them are made; a name's refusal keeps its place.
    std::vector<std::string> refusal(names.size());
    std::vector<std::string> paths;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = folder + names[i];
        if (!tk::IsPlainName(names[i])) {
            refusal[i] = "ファイル名にフォルダーの区切りが含まれています。";
        } else if (!tk::ResolvesInside(folder, path)) {
            refusal[i] = "リンクで、画像フォルダーの外のファイルを指しているため使いません。";
        } else {
            paths.push_back(path);
        }
    }
    const int workers = Program().decodeWorkers;
    PictureDecodeAhead ahead(
        paths, load.budgetLeft,
        workers < 0 ? PictureDecodeAhead::WorkersFor(paths) : static_cast<unsigned>(workers));
    // Indexes paths, which has no entry for a refused name, while i runs over names. If the second
    // of three names is refused, the third has i = 2 but decoded = 1.
    size_t decoded = 0;
    // The full bar width must be read before the next line sets it to 0. From a width of 3135,
    // four pictures give steps of 783.75. The test for 0 avoids a division by zero on an empty
    // list.
    const float step = n == 0 ? 0.0f : tk::Ref<Form3>().Label2.width() / static_cast<float>(n);
    tk::Ref<Form3>().Label2.setWidth(0);
    for (int32_t i = 0; i < n; ++i) {
        tk::Ref<Form3>().Label1.setCaption("画像読み込み中（" + std::to_string(i + 1) + "/" +
                                           std::to_string(n) + "）");
        const std::string& name = names[static_cast<size_t>(i)];
        if (!refusal[static_cast<size_t>(i)].empty()) {
            load.refused.push_back({name, refusal[static_cast<size_t>(i)]});
        } else {
            const uint64_t before = load.budgetLeft;
            MakeRGNData(paths[decoded], 0, load, ahead.take(decoded));
            // The newer load now works with the slots and the progress window, so this one leaves
            // without unloading the window or showing a message.
            if (generation != Program().loadGeneration) return -1;
            // The drop in budgetLeft is what this picture used; the decoder ahead is told so after
            // each picture taken from it.
            ahead.settled(before - load.budgetLeft);
            ++decoded;
        }
        tk::Ref<Form3>().Label2.setWidth(static_cast<float>(i + 1) * step);
    }
    // The loop uses Form3 even when showProgress is false, so this asks whether the form is loaded
    // rather than testing the flag.
    if (tk::Application::current().isLoaded<Form3>()) {
        tk::Application::current().unload(tk::Ref<Form3>());
    }
    const int32_t shown = countShownFrames();
    if (leftOut > 0 || !load.refused.empty()) tk::MsgBox(summaryOf(load, leftOut, shown));
    return shown;
}

bool LoadPictureSet(const std::string& folder, const std::vector<std::string>& names, bool show) {
    if (names.empty()) {
        tk::MsgBox("表示する画像がありません");
        return false;
    }
    SavedSet old = saveSet();
    ClearRGNPictures();
    std::string base = folder;
    // LoadPictures joins folder and name without adding a separator.
    if (base.empty() || base.back() != '\\') base += "\\";
    const int32_t shown = LoadPictures(names, show, base);
    // An overtaken load returns -1 and also ends here: putting the old set back would wipe the
    // slots of the newer load.
    if (shown != 0) return true;
    // Nothing of the new set could be shown: a mascot without an outline could not even be
    // right-clicked, so the old set stays.
    restoreSet(old);
    tk::MsgBox("表示できる画像がないため、前の画像のままにします。");
    return false;
}

}  // namespace pakilo
