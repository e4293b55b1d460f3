// A running program with its settings dialog: picture folders, INI files, opening the
// dialog from the menu and reading back what the program wrote.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "app/program.h"
#include "region/picture_holder.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "tests/support/program_fixture.h"

namespace testsupport {

class DialogTest : public ProgramTest {
  protected:
    // Runs the program under another executable base name (before start()).
    void useBaseName(const std::string& base) {
        hl_ = std::make_unique<tk::headless::HeadlessBackend>(programFolder(), base);
        app_ = std::make_unique<tk::Application>(*hl_);
    }

    // A picture folder of `count` figures, each `side + i` pixels wide, so that the
    // loaded set shows which folder it came from.
    void makePictures(const std::string& folder, int count, int side) {
        const std::string prefix = folder.empty() ? "" : folder + "\\";
        for (int i = 0; i < count; ++i) {
            writeFigure(prefix + "f" + std::to_string(i) + ".bmp", side + i, 12);
        }
    }

    pakilo::Form2& openDialog() {
        desktop().queuePopupChoice("設定");
        desktop().mouseDown(form1(), tk::MouseButton::Right);
        EXPECT_TRUE(app().isLoaded<pakilo::Form2>());
        return tk::Ref<pakilo::Form2>();
    }
    pakilo::Form2& dialog() { return tk::Ref<pakilo::Form2>(); }
    bool dialogOpen() { return app().isLoaded<pakilo::Form2>(); }

    // Picks the combo entry with this text; false when it is not offered.
    bool pickFolder(const std::string& entry) {
        tk::ComboBox& combo = dialog().Combo1;
        for (int32_t i = 0; i < combo.listCount(); ++i) {
            if (combo.list(i) == entry) return desktop().pick(combo, i);
        }
        ADD_FAILURE() << "no combo entry " << entry;
        return false;
    }

    // Widths in pixels of the pictures in slots 1000 and up.
    std::vector<int32_t> loadedWidths() {
        auto& slots = tk::Ref<pakilo::frm_RGN_Picture>().pPicture;
        std::vector<int32_t> out;
        for (int16_t i = pakilo::kFirstPictureSlot; i <= slots.ubound(); ++i) {
            if (slots.exists(i)) out.push_back(static_cast<int32_t>(slots(i).width()) / 15);
        }
        return out;
    }
    static std::vector<int32_t> widths(int count, int side) {
        std::vector<int32_t> out;
        for (int i = 0; i < count; ++i) out.push_back(side + i);
        return out;
    }

    // A key's value in an INI file below the program folder; nullopt when absent.
    std::optional<std::string> iniValue(const std::string& rel, const std::string& key) {
        std::istringstream in(readFile(rel));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        }
        return std::nullopt;
    }

    // The settings dialog's eight fields as a record, for whole comparisons.
    static pakilo::SettingsRecord record(float patn, int32_t time, int32_t x, int32_t y,
                                         int32_t lock, int32_t picload, std::string verinf,
                                         std::string picdir) {
        pakilo::SettingsRecord r;
        r.PATN = patn;
        r.TIME = time;
        r.ZUREX = x;
        r.ZUREY = y;
        r.LOCK = lock;
        r.PICLOAD = picload;
        r.VERINF = std::move(verinf);
        r.PICDIR = std::move(picdir);
        return r;
    }
};

// The dialog's usual folders: \pic\ (current, 2 pictures), \other\ (own INI, 3),
// \bare\ (no INI, 2), \none\ (empty).
class SettingsDialogTest : public DialogTest {
  protected:
    void makeFolders(const std::string& picPatn = "0", const std::string& picTime = "200") {
        makePictures("pic", 2, 10);
        writeIni("pic\\PAKILO.ini",
                 {"[DATA]", "PATN=" + picPatn, "TIME=" + picTime, "ZUREX=3", "ZUREY=4"});
        makePictures("other", 3, 30);
        writeIni("other\\PAKILO.ini", {"[DATA]", "PATN=1", "TIME=300", "ZUREX=-5", "ZUREY=6"});
        makePictures("bare", 2, 50);
        std::filesystem::create_directories(path("none"));
        writeIni("PAKILO.ini", {"[DATA]", "PICDIR=\\pic\\", "LOCK=0", "PICLOAD=0", "VERINF=v1"});
    }
    const pakilo::SettingsRecord picSettings = record(0, 200, 3, 4, 0, 0, "v1", "\\pic\\");
    uint32_t interval() { return form1().Timer1.interval(); }

    // Runs `act` once, at the `at`-th yield from now: in the middle of a picture reload.
    void actMidLoad(std::function<void()> act, uint64_t at = 5) {
        const uint64_t when = desktop().yields() + at;
        auto done = std::make_shared<bool>(false);
        desktop().onYield = [this, when, done, act] {
            if (*done || desktop().yields() < when) return;
            *done = true;  // the act may yield itself (Alt+Tab on closing)
            act();
        };
    }
};

}  // namespace testsupport

namespace pakilo {
inline std::ostream& operator<<(std::ostream& os, const SettingsRecord& r) {
    return os << "{PATN " << r.PATN << ", TIME " << r.TIME << ", ZUREX " << r.ZUREX << ", ZUREY "
              << r.ZUREY << ", LOCK " << r.LOCK << ", PICLOAD " << r.PICLOAD << ", VERINF \""
              << r.VERINF << "\", PICDIR \"" << r.PICDIR << "\"}";
}
}  // namespace pakilo
