#include "app/mascot_window.h"

#include "app/about_box.h"
#include "app/load_picture_set.h"
#include "app/popup_menu.h"
#include "app/program.h"
#include "app/tray_menu.h"
#include "region/picture_holder.h"
#include "region/region_display.h"
#include "region/region_store.h"
#include "region/window_helpers.h"
#include "settings/settings.h"
#include "settings/settings_dialog.h"
#include "toolkit/cp932.h"
#include "toolkit/paths.h"

namespace pakilo {

namespace {
void reportSaveFailure(const tk::Status& saved) {
    if (!saved.ok) tk::MsgBox("設定を保存できませんでした。\n" + saved.reason);
}

void reportIniProblem(const std::string& problem) {
    if (!problem.empty()) tk::MsgBox("設定ファイルを使えません。\n" + problem);
}
}  // namespace

bool IsBelowProgramFolder(const std::string& chosen, const std::string& programFolder) {
    const size_t matched = tk::PrefixLengthIgnoringCase(chosen, programFolder);
    if (matched == std::string::npos) return false;
    if (!programFolder.empty() && programFolder.back() == '\\') return true;
    return chosen.size() == matched || chosen[matched] == '\\';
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
    if (!Program().MascotHidden) show();
    Timer1.setTimerEnabled(true);
}

Form1::Form1() : tk::Form("Form1") {
    setCaption("Form1");
    setBorderStyle(tk::BorderStyle::None);
    setShowInTaskbar(false);
    setCloseButton(false);
    // A companion of the whole session: it stays with the user on every workspace.
    setAllWorkspaces(true);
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

    const std::string appProblem = AppIniProblem();
    reportIniProblem(appProblem);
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
    const bool inside = PictureFolderInside(Settings);
    if (inside) {
        const std::string folderProblem = FolderIniProblem(PictureFolder(Settings));
        if (folderProblem != appProblem) reportIniProblem(folderProblem);
    }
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

    LoadPictures(ListedPictures(), Settings.PICLOAD == 1, PictureFolder(Settings));

    const tk::ScreenInfo screen = tk::Screen();
    move(screen.width, screen.height);
    SetTopMost(*this);
    ShowRGNPicture(FrameIndex, *this, true);
    Picture2.setVisible(false);
    Picture3.setVisible(false);
    setWidth(Picture1(0).width());
    setHeight(Picture1(0).height());
    // Before the foreground goes back: a notification area that comes up with the first icon
    // (Wine's own, without a tray host) must not keep it.
    ShowTrayIcon();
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
    // The program folder's part of chosen may differ in letter case, and so in length.
    Settings.PICDIR = chosen.substr(tk::PrefixLengthIgnoringCase(chosen, programFolder)) + "\\";
    // A folder below the program folder by name may still be a link to somewhere else.
    if (!PictureFolderInside(Settings)) {
        tk::MsgBox("PAKILO.exeから下位のフォルダしか指定できません。");
        tk::End();
    }
    // PICDIR is saved in code page 932: a name it cannot hold would be saved with "?", and
    // the next start would not find the folder.
    if (!tk::FitsCp932(Settings.PICDIR)) {
        tk::MsgBox(UnsavableFolderMessage(tk::DisplayPath(chosen)));
        tk::End();
    }
    File1.setPath(PictureFolder(Settings));
    if (File1.listCount() == 0) {
        tk::MsgBox("表示する画像がありません。終了します");
        tk::End();
    }
    // A picture set that brings its own INI keeps its values: they are read, as at every
    // start, and only the application INI learns the new folder.
    const std::string folder = PictureFolder(Settings);
    const std::string folderProblem = FolderIniProblem(folder);
    reportIniProblem(folderProblem);
    if (folderProblem.empty() && !ReadFolderIni("DATA", "PATN", folder).empty()) {
        ReadFolderSettings(Settings);
        if (Settings.TIME < 50) Settings.TIME = 50;
        Timer1.setInterval(static_cast<uint32_t>(Settings.TIME));
        reportSaveFailure(WriteAppSettings(Settings));
    } else {
        reportSaveFailure(WriteAllSettings(Settings));
    }
}

void Form1::Timer1_Timer() {
    const SettingsRecord& Settings = Program().Settings;
    Timer1.setTimerEnabled(false);
    const auto LastFrame =
        static_cast<int16_t>(tk::Ref<frm_RGN_Picture>().pPicture.ubound() - kFirstPictureSlot);

    if (GetActiveWindowTitle() != caption()) {
        double left = 0;
        double top = 0;
        // "The screen" is the monitor of the active window: an edge at its left or top is an
        // edge of the screen, and the fallback stands on that monitor. On one monitor that
        // is the whole screen at (0, 0).
        const PerchScreen screen = GetPerchScreen(*this);
        // Each helper asks the desktop afresh, as the user may switch windows meanwhile.
        const bool topOffEdge = GetActiveWindowTop() != screen.top;
        const bool leftOffEdge = GetActiveWindowLeft() != screen.left;
        if (topOffEdge && leftOffEdge) {
            left = static_cast<double>(static_cast<int64_t>(GetActiveWindowLeft()) +
                                       PixelsToTwipsX(Settings.ZUREX));
            top = static_cast<double>(GetActiveWindowTop()) - height() +
                  PixelsToTwipsY(Settings.ZUREY);
        } else {
            left = static_cast<double>(static_cast<int64_t>(screen.left) +
                                       PixelsToTwipsX(Settings.ZUREX));
            top = static_cast<double>(screen.workAreaBottom) - height() +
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
