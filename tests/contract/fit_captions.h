// Whether every caption of the program's windows fits its control, measured by a backend in
// the fonts it really draws with. The walk over the forms is shared; each backend says how
// much room its kind of control leaves for text and how large the text is.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/program.h"
#include "app/progress_window.h"
#include "settings/settings_dialog.h"
#include "toolkit/paths.h"
#include "toolkit/toolkit.h"

namespace fit {

// One control's caption and what the backend measured for it, in pixels.
struct Measured {
    int needWidth = 0;   // the text's width (wrapped to the room when the control wraps)
    int needHeight = 0;  // the text's height: its lines' height
    int roomWidth = 0;   // what the control leaves for the text
    int roomHeight = 0;
    [[nodiscard]] bool fits() const { return needWidth <= roomWidth && needHeight <= roomHeight; }
};

// The text a control shows as its caption, and whether it may wrap; nullptr for controls
// whose text is the user's (text boxes, the combo box) or that show none.
inline const std::string* CaptionOf(const tk::Control& c, bool& wraps) {
    wraps = false;
    switch (c.kind()) {
        case tk::ControlKind::Label: {
            const auto& l = static_cast<const tk::Label&>(c);
            wraps = l.wordWrap();
            return &l.caption();
        }
        case tk::ControlKind::CheckBox:
            return &static_cast<const tk::CheckBox&>(c).caption();
        case tk::ControlKind::OptionButton:
            return &static_cast<const tk::OptionButton&>(c).caption();
        case tk::ControlKind::CommandButton:
            return &static_cast<const tk::CommandButton&>(c).caption();
        case tk::ControlKind::Frame:
            return &static_cast<const tk::Frame&>(c).caption();
        default:
            return nullptr;
    }
}

// Measures every shown caption of `form`; returns one line per caption that does not fit.
inline std::vector<std::string> Overflows(
    const tk::Form& form, const std::function<Measured(const tk::Control&, bool wraps)>& measure) {
    std::vector<std::string> bad;
    for (const tk::Control* c : form.controls()) {
        bool wraps = false;
        const std::string* text = CaptionOf(*c, wraps);
        if (text == nullptr || text->empty() || !c->shown()) continue;
        const Measured m = measure(*c, wraps);
        if (m.fits()) continue;
        char line[512];
        std::snprintf(line, sizeof line, "%s.%s(%d) \"%s\": needs %d x %d px, has %d x %d",
                      form.name().c_str(), c->name().c_str(), c->index(), text->c_str(),
                      m.needWidth, m.needHeight, m.roomWidth, m.roomHeight);
        bad.emplace_back(line);
    }
    return bad;
}

// The program folder of the test executable made ready for a start-up without questions:
// its INI names a picture folder with one picture and a version text, as a user's would.
inline void PrepareProgramFolder(const std::string& folder, const std::string& baseName) {
    namespace fs = std::filesystem;
    const fs::path dir = tk::ToNativePath(folder);
    fs::create_directories(dir / "fitpics");
    // "試作版 0.9 テスト" in code page 932.
    const std::string verinf = "\x8e\x8e\x8d\xec\x94\xc5 0.9 \x83\x65\x83\x58\x83\x67";
    std::ofstream(dir / (baseName + ".ini"), std::ios::binary)
        << "[DATA]\r\nPICDIR=\\fitpics\\\r\nPICLOAD=0\r\nLOCK=0\r\nVERINF=" << verinf << "\r\n";
    std::ofstream(dir / "fitpics" / (baseName + ".ini"), std::ios::binary)
        << "[DATA]\r\nPATN=0\r\nTIME=200\r\nZUREX=0\r\nZUREY=0\r\n";
    // A 4 x 4 picture, 24 bits a pixel: white with a black centre.
    std::ofstream bmp(dir / "fitpics" / "01.bmp", std::ios::binary);
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const auto u16 = [&](uint16_t v) {
        bmp.put(static_cast<char>(v & 0xff));
        bmp.put(static_cast<char>(v >> 8));
    };
    bmp << "BM";
    u32(54 + 48);
    u32(0);
    u32(54);
    u32(40);
    u32(4);
    u32(4);
    u16(1);
    u16(24);
    u32(0);
    u32(48);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const char v = (x == 1 || x == 2) && (y == 1 || y == 2) ? '\0' : '\xff';
            bmp.put(v).put(v).put(v);
        }
    }
}

// The three dialogs of the program, loaded as the program loads them (their Load events
// run: the about box fits itself to its last label, the progress window centres itself).
template <class Check>
void ForEachDialog(tk::Application& app, Check check) {
    app.dispatch([&] {
        check(app.ref<pakilo::Form2>());
        check(app.ref<pakilo::frm_Version>());
        check(app.ref<pakilo::Form3>());
    });
}

}  // namespace fit
