#include "app/load_picture_set.h"

#include <algorithm>
#include <vector>

#include "app/program.h"
#include "app/progress_window.h"
#include "region/picture_to_region.h"
#include "region/region_store.h"

namespace pakilo {

void LoadPictures(std::vector<std::string> names, bool showProgress,
                  const std::function<std::string(const std::string&)>& pathOf) {
    const unsigned generation = ++Program().loadGeneration;
    if (showProgress) tk::Ref<Form3>().show();

    const size_t leftOut = names.size() > kMaxPictures ? names.size() - kMaxPictures : 0;
    names.resize(std::min<size_t>(names.size(), kMaxPictures));

    const auto n = static_cast<int32_t>(names.size());
    const float step = n == 0 ? 0.0f : tk::Ref<Form3>().Label2.width() / static_cast<float>(n);
    tk::Ref<Form3>().Label2.setWidth(0);
    for (int32_t i = 0; i < n; ++i) {
        tk::Ref<Form3>().Label1.setCaption("画像読み込み中（" + std::to_string(i + 1) + "/" +
                                           std::to_string(n) + "）");
        MakeRGNData(pathOf(names[static_cast<size_t>(i)]), 0);
        if (generation != Program().loadGeneration) return;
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

void LoadPictureSet(const std::string& folder, const std::vector<std::string>& names, bool show) {
    if (names.empty()) {
        tk::MsgBox("表示する画像がありません");
        return;
    }
    ClearRGNPictures();
    LoadPictures(names, show, [&folder](const std::string& name) { return folder + "\\" + name; });
}

}  // namespace pakilo
