#include "app/mascot_window.h"

#include "app/about_box.h"
#include "app/load_picture_set.h"
#include "app/popup_menu.h"
#include "app/program.h"
#include "region/picture_holder.h"
#include "region/region_display.h"
#include "region/region_store.h"
#include "region/window_helpers.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"

namespace pakilo {

namespace {
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (upperAscii(text[i]) != upperAscii(prefix[i])) return false;
    }
    return true;
}

void reportSaveFailure(const tk::Status& saved) {
    if (!saved.ok) tk::MsgBox("設定を保存できませんでした。\n" + saved.reason);
}
}  // namespace

bool IsBelowProgramFolder(const std::string& chosen, const std::string& programFolder) {
    if (!startsWithIgnoringCase(chosen, programFolder)) return false;
    if (!programFolder.empty() && programFolder.back() == '\\') return true;
    return chosen.size() == programFolder.size() || chosen[programFolder.size()] == '\\';
}

std::vector<std::string> Form1::ListedPictures() const {
    std::vector<std::string> names;
    names.reserve(File1.listCount());
    for (int32_t i = 0; i < File1.listCount(); ++i) names.push_back(File1.list(i));
    return names;
}

std::vector<std::string> Form1::ListPictures(const std::string& folder) {
    File1.setPath(folder);
    return ListedPictures();
}

void Form1::SetFrameInterval(int32_t time) {
    Timer1.setInterval(time < 0 ? 0u : static_cast<uint32_t>(time));
}

void Form1::PauseForReload() {
    Timer1.setTimerEnabled(false);
    hide();
}

void Form1::ResumeAfterReload() {
    show();
    Timer1.setTimerEnabled(true);
}

Form1::Form1() : tk::Form("Form1") {
    setCaption("Form1");
    setBorderStyle(tk::BorderStyle::None);
    setShowInTaskbar(false);
    setCloseButton(false);
    move(0, 0, 3975, 2385);
    tk::PictureBox& p = Picture1.add(0);
    p.setAutoSize(true);
    p.move(960, 1200, 135, 255);
    // Start-up takes the mascot's first size from this empty box, but the box is not drawn:
    // shown, it would stamp a grey patch on every frame whose outline covers its place.
    p.setVisible(false);
    Picture2.move(360, 1560, 255, 255);
    Picture3.move(1200, 1560, 255, 255);
    Timer1.setInterval(500);
    Load = [this] { Form_Load(); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    MouseDown = [this](tk::MouseButton b, int32_t, float, float) { Form_MouseDown(b); };
    QueryUnload = [](bool&, tk::UnloadMode) { UnloadOtherForms("Form1"); };
}

void Form1::Form_Load() {
    ProgramState& program = Program();
    SettingsRecord& Settings = program.Settings;
    program.StartupForeground = tk::GetForegroundWindow();
    program.ActiveDialog = 0;
    FrameIndex = 0;

    const std::string picdir = ReadAppIni("DATA", "PICDIR");
    if (picdir.empty()) {
        Settings = SettingsRecord{};
    } else {
        Settings.PATN = IniSingle(ReadAppIni("DATA", "PATN"));
        Settings.TIME = IniInteger(ReadAppIni("DATA", "TIME"));
        Settings.ZUREX = IniInteger(ReadAppIni("DATA", "ZUREX"));
        Settings.ZUREY = IniInteger(ReadAppIni("DATA", "ZUREY"));
        Settings.LOCK = IniInteger(ReadAppIni("DATA", "LOCK"));
        Settings.PICLOAD = IniInteger(ReadAppIni("DATA", "PICLOAD"));
        Settings.VERINF = ReadAppIni("DATA", "VERINF");
        Settings.PICDIR = ReadAppIni("DATA", "PICDIR");
    }

    // A PICDIR that leaves the program folder names no picture folder of ours: nothing is
    // read from there, and the empty-folder procedure asks for another.
    const bool inside = PicDirStaysInside(Settings.PICDIR);
    if (inside && !ReadFolderIni("DATA", "PATN", PictureFolder(Settings)).empty()) {
        ReadFolderSettings(Settings);
    }

    if (Settings.LOCK != 0) HideSettingsMenuItems();

    if (Settings.TIME < 50) Settings.TIME = 50;
    Timer1.setInterval(static_cast<uint32_t>(Settings.TIME));

    if (inside) {
        File1.setPath(PictureFolder(Settings));
    } else {
        File1.setPath(std::string());
    }
    if (!inside || File1.listCount() == 0) EmptyFolderProcedure();

    LoadPictures(ListedPictures(), Settings.PICLOAD == 1,
                 [&Settings](const std::string& name) { return PictureFolder(Settings) + name; });

    const tk::ScreenInfo screen = tk::Screen();
    move(screen.width, screen.height);
    SetTopMost(*this);
    ShowRGNPicture(FrameIndex, *this, true);
    Picture2.setVisible(false);
    Picture3.setVisible(false);
    setWidth(Picture1(0).width());
    setHeight(Picture1(0).height());
    tk::SetForegroundWindow(program.StartupForeground);
    Timer1.setTimerEnabled(true);
}

void Form1::EmptyFolderProcedure() {
    SettingsRecord& Settings = Program().Settings;
    tk::MsgBox("表示する画像がありません。画像のある下位のフォルダーを指定してください");
    const std::string programFolder = tk::AppPath();
    const std::string chosen = tk::BrowseForFolder(hWnd(), programFolder, "");
    if (chosen.empty()) {
        tk::MsgBox("表示する画像がありません。終了します");
        tk::End();
    }
    if (!IsBelowProgramFolder(chosen, programFolder)) {
        tk::MsgBox("PAKILO.exeから下位のフォルダしか指定できません。");
        tk::End();
    }
    Settings.PICDIR = chosen.substr(programFolder.size()) + "\\";
    File1.setPath(PictureFolder(Settings));
    if (File1.listCount() == 0) {
        tk::MsgBox("表示する画像がありません。終了します");
        tk::End();
    }
    reportSaveFailure(WriteAllSettings(Settings));
}

void Form1::Timer1_Timer() {
    const SettingsRecord& Settings = Program().Settings;
    Timer1.setTimerEnabled(false);
    const auto LastFrame =
        static_cast<int16_t>(tk::Ref<frm_RGN_Picture>().pPicture.ubound() - kFirstPictureSlot);

    if (GetActiveWindowTitle() != caption()) {
        double left = 0;
        double top = 0;
        // Each helper asks the desktop afresh, as the user may switch windows meanwhile.
        const bool topNonZero = GetActiveWindowTop() != 0;
        const bool leftNonZero = GetActiveWindowLeft() != 0;
        if (topNonZero && leftNonZero) {
            left = static_cast<double>(static_cast<int64_t>(GetActiveWindowLeft()) +
                                       PixelsToTwipsX(Settings.ZUREX));
            top = static_cast<double>(GetActiveWindowTop()) - height() +
                  PixelsToTwipsY(Settings.ZUREY);
        } else {
            left = PixelsToTwipsX(Settings.ZUREX);
            top = static_cast<double>(GetWorkAreaHeight()) - height() +
                  PixelsToTwipsY(Settings.ZUREY);
        }
        move(static_cast<float>(left), static_cast<float>(top));
    }

    if (Settings.PATN == 0) {
        ++FrameIndex;
        if (FrameIndex > LastFrame) FrameIndex = 0;
    } else if (Settings.PATN == 1) {
        if (static_cast<int32_t>(tk::Rnd() * 5.0f) == 0) ++FrameIndex;
        if (FrameIndex > LastFrame) FrameIndex = 0;
    } else if (Settings.PATN == 2) {
        if (FrameIndex != 0) {
            FrameIndex = 0;
        } else if (static_cast<int32_t>(tk::Rnd() * 30.0f) == 0) {
            FrameIndex = 1;
        }
    }

    ShowRGNPicture(kFirstPictureSlot + FrameIndex, *this, true);
    Timer1.setTimerEnabled(true);
}

void Form1::Form_MouseDown(tk::MouseButton button) {
    if (button == tk::MouseButton::Right && Program().ActiveDialog == 0) {
        frmMenu& menu = tk::Ref<frmMenu>();
        tk::PopupMenu(menu, menu.mpop);
    }
    tk::Application& app = tk::Application::current();
    // The chosen item may have opened a dialog.
    if (Program().ActiveDialog == 1 && app.isLoaded<Form2>()) {
        tk::Ref<Form2>().setFocus();
    } else if (Program().ActiveDialog == 2 && app.isLoaded<frm_Version>()) {
        tk::Ref<frm_Version>().setFocus();
    }
}

}  // namespace pakilo
