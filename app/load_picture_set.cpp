#include "app/load_picture_set.h"

#include <algorithm>
#include <vector>

#include "app/mascot_window.h"
#include "app/progress_window.h"
#include "region/picture_to_region.h"
#include "region/region_store.h"

namespace pakilo {

namespace {
// Bumped by every load; a load that finds it changed after a yield was overtaken by a
// newer one (started from an event during its yields) and stops.
unsigned g_loadGeneration = 0;
}  // namespace

void LoadPictures(bool showProgress, const std::function<std::string(const std::string&)>& pathOf) {
    const unsigned generation = ++g_loadGeneration;
    if (showProgress) tk::Ref<Form3>().show();

    // The names are taken once: an event during the load may point File1 elsewhere.
    const tk::FileListBox& list = tk::Ref<Form1>().File1;
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(std::max(0, list.listCount())));
    for (int32_t i = 0; i < list.listCount(); ++i) names.push_back(list.list(i));
    const size_t leftOut = names.size() > kMaxPictures ? names.size() - kMaxPictures : 0;
    names.resize(std::min<size_t>(names.size(), kMaxPictures));

    const auto n = static_cast<int32_t>(names.size());
    const float step = n == 0 ? 0.0f : tk::Ref<Form3>().Label2.width() / static_cast<float>(n);
    tk::Ref<Form3>().Label2.setWidth(0);
    for (int32_t i = 0; i < n; ++i) {
        tk::Ref<Form3>().Label1.setCaption("画像読み込み中（" + std::to_string(i + 1) + "/" +
                                           std::to_string(n) + "）");
        MakeRGNData(pathOf(names[static_cast<size_t>(i)]), 0);
        if (generation != g_loadGeneration) return;
        tk::Ref<Form3>().Label2.setWidth(static_cast<float>(i + 1) * step);
    }
    if (tk::Application::current().isLoaded<Form3>()) {
        tk::Application::current().unload(tk::Ref<Form3>());
    }
    if (leftOut > 0) {
        tk::MsgBox("画像が多すぎます。最初の" + std::to_string(kMaxPictures) + "枚を表示します（" +
                   std::to_string(leftOut) + "枚は読み込みませんでした）。");
    }
}

void LoadPictureSet(const std::string& folder, bool show) {
    tk::FileListBox& list = tk::Ref<Form1>().File1;
    list.setPath(folder);
    if (list.listCount() == 0) {
        tk::MsgBox("表示する画像がありません");
        return;
    }
    ClearRGNPictures();
    LoadPictures(show, [&folder](const std::string& name) { return folder + "\\" + name; });
}

}  // namespace pakilo
