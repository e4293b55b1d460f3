#include "settings/settings_dialog.h"

#include <cmath>

#include "app/load_picture_set.h"
#include "app/mascot_window.h"
#include "app/popup_menu.h"
#include "app/program.h"
#include "app/send_alt_tab.h"
#include "distribution/build_distribution.h"
#include "distribution/ico_file.h"
#include "toolkit/cp932.h"
#include "toolkit/file_guard.h"
#include "toolkit/files.h"
#include "toolkit/numbers.h"
#include "toolkit/paths.h"

namespace pakilo {

namespace {
std::string folderOf(const std::string& picdir) {
    return tk::AsFolderPath(tk::AppPath() + picdir);
}

// A check box shows 0, 1 and 2 (grey) as they are; other values leave it unticked.
int32_t CheckValue(int32_t v) {
    return v >= 0 && v <= 2 ? v : 0;
}
}  // namespace

std::string UnsavableFolderMessage(const std::string& name) {
    return "フォルダー「" + name + "」は画像格納フォルダにできません。名前の" +
           tk::CharsOutsideCp932(name) +
           "はシフトJIS(コードページ932)で書けない文字のため、設定ファイルに保存できず、"
           "次の起動でフォルダーが見つからなくなります。";
}

std::string ComboText(const std::string& picdir) {
    if (picdir == "\\" || picdir.empty()) return picdir;
    return tk::DropChars(picdir, 0, 1);
}

void NumericInputFilter(tk::TextBox& box, const std::string& fallback) {
    if (tk::IsNumeric(box.text())) return;
    const int32_t c = box.selStart();
    if (c > 0) {
        // Setting the text runs this filter again, nested, before it returns.
        box.setText(tk::EraseChar(box.text(), c - 1));
        box.setSelStart(c - 1);
    } else {
        box.setText(fallback);
    }
}

Form2::Form2() : tk::Form("Form2") {
    setCaption("設定");
    setBorderStyle(tk::BorderStyle::FixedSingle);
    setDesignClientSize(4065, 5490);
    setIcon(AppIcon());

    Frame1.setCaption("ｱﾆﾒｰｼｮﾝﾊﾟﾀｰﾝ");
    Frame1.move(120, 120, 2175, 1335);
    const char* patterns[] = {"均等", "ﾗﾝﾀﾞﾑ", "ﾗﾝﾀﾞﾑ（まばたき）"};
    const float widths[] = {1575, 1815, 1935};
    for (int16_t i = 0; i < 3; ++i) {
        tk::OptionButton& o = Option1.add(i, &Frame1);
        o.setCaption(patterns[i]);
        o.move(120, 240 + 240.0f * i, widths[i], 180);
        o.Click = [this, i] { Option1_Click(i); };
    }
    Label1.setCaption("ﾀｲﾏｰ");
    Label1.move(120, 960, 495, 255);
    Text1.move(600, 960, 735, 270);
    Text1.Change = [this] { Text1_Change(); };
    Label2.setCaption("ｍｓ");
    Label2.setTransparent(true);
    Label2.move(1440, 1080, 495, 255);

    Frame2.setCaption("座標補正");
    Frame2.move(2400, 120, 1575, 975);
    const char* axes[] = {"横", "縦"};
    for (int16_t i = 0; i < 2; ++i) {
        const float y = 240 + 360.0f * i;
        tk::Label& name = Label3.add(i, &Frame2);
        name.setCaption(axes[i]);
        name.move(120, y, 255, 255);
        tk::TextBox& box = Text2.add(i, &Frame2);
        box.move(360, y, 495, 270);
        box.Change = [this, i] { Text2_Change(i); };
        tk::Label& unit = Label4.add(i, &Frame2);
        unit.setCaption("Pix");
        unit.move(840, y + 120, 495, 255);
    }

    Frame3.move(120, 1560, 3855, 1215);
    Check1.setCaption("設定の固定");
    Check1.move(120, 240, 1695, 180);
    Label5.setCaption("解除はiniファイルを開いてLOCK=0にして起動してください。");
    Label5.move(600, 480, 2895, 375);
    Check2.setCaption("起動時に画像の読み込み中ｳｨﾝﾄﾞｳを表示");
    Check2.move(120, 960, 3615, 180);
    Check2.Click = [this] { Program().Settings.PICLOAD = Check2.value(); };

    Frame4.setCaption("高度な設定");
    Frame4.move(120, 2880, 3855, 1935);
    Label6.setCaption("画像格納フォルダ");
    Label6.move(240, 240, 1575, 255);
    Label7.move(600, 240, 3015, 255);
    Label7.setVisible(false);
    Combo1.move(600, 480, 3135, 300);
    Combo1.setText("Combo1");
    Combo1.Click = [this] { Combo1_Click(); };
    Command3.setCaption("配布グループを作る");
    Command3.move(120, 840, 3015, 375);
    Command3.Click = [this] { Command3_Click(); };
    Picture1.move(3240, 840, 495, 495);
    Label8.setCaption("ﾊﾞｰｼﾞｮﾝ情報追記");
    Label8.move(120, 1320, 1335, 255);
    Text3.move(1200, 1560, 2535, 270);
    Text3.Change = [this] { Program().Settings.VERINF = Text3.text(); };
    Dir1.setVisible(false);

    Command1.setCaption("確定");
    Command1.move(120, 4920, 1095, 375);
    Command1.Click = [this] { Command1_Click(); };
    Command2.setCaption("ｷｬﾝｾﾙ");
    Command2.move(2880, 4920, 1095, 375);
    Command2.Click = [this] { Command2_Click(); };

    Load = [this] { Form_Load(); };
    QueryUnload = [this](bool&, tk::UnloadMode) { Form_QueryUnload(); };
}

void Form2::TakeSettingsSnapshot() {
    snapshot = Program().Settings;
}

void Form2::FillSettingsControls() {
    const SettingsRecord& Settings = Program().Settings;
    Text1.setText(IniText(Settings.TIME));
    Text2(0).setText(IniText(Settings.ZUREX));
    Text2(1).setText(IniText(Settings.ZUREY));
    const double k = std::nearbyint(static_cast<double>(Settings.PATN));
    if (k >= 0 && k <= 2) Option1(static_cast<int16_t>(k)).setValue(true);
    Check1.setValue(CheckValue(Settings.LOCK));
    Check2.setValue(CheckValue(Settings.PICLOAD));
    Text3.setText(Settings.VERINF);
    Label7.setCaption(Settings.PICDIR);
    Text1.setEnabled(Settings.PATN != 2);
}

namespace {
// The picture folder's icon as the dialog previews it, or null. The file is checked before
// it is read, and an icon's images before they are decoded, so that no icon file can hold
// the dialog up: at most 1 MB, images of at most 256 x 256, and lying in the picture folder.
tk::Picture previewOf(const std::string& folder, const std::string& name, tk::Pixel background) {
    const std::string path = folder + name;
    std::vector<uint8_t> bytes;
    if (!tk::IsPlainName(name) || !tk::ResolvesInside(folder, path) ||
        !tk::ReadPlainFile(path, tk::kIconFileLimit, bytes)) {
        return nullptr;
    }
    if (tk::Picture icon = tk::MakeIconPicture(bytes)) {
        return ReadIconFile(path, bytes) ? icon : nullptr;
    }
    // A bitmap under an icon name is shown as the picture it is.
    tk::Picture picture;
    return tk::LoadPicture(path, background, picture).ok ? picture : nullptr;
}
}  // namespace

void Form2::ShowIconPreview() {
    const SettingsRecord& Settings = Program().Settings;
    File1.setPath(folderOf(Settings.PICDIR));
    tk::Picture icon;
    if (File1.listCount() > 0)
        icon = previewOf(folderOf(Settings.PICDIR), File1.list(0), backColor());
    Picture1.setPicture(icon ? icon : this->icon());
}

void Form2::Form_Load() {
    const SettingsRecord& Settings = Program().Settings;
    const tk::ScreenInfo s = tk::Screen();
    move(std::trunc(std::nearbyint(s.width - width()) / 2),
         std::trunc(std::nearbyint(s.height - height()) / 2));
    Text3.setText(Settings.VERINF);
    Check2.setValue(CheckValue(Settings.PICLOAD));
    Label7.setCaption(Settings.PICDIR);
    Program().ActiveDialog = 1;
    TakeSettingsSnapshot();
    FillSettingsControls();

    Combo1.clear();
    Combo1.addItem("\\");
    const std::string programFolder = tk::AppPath();
    Dir1.setPath(programFolder);
    for (int32_t i = 0; i < Dir1.listCount(); ++i) {
        Combo1.addItem(Dir1.list(i).substr(programFolder.size()));
    }
    Combo1.setText(ComboText(Settings.PICDIR));
    ShowIconPreview();

    const std::string base = tk::AppExeName();
    if (base != "Project1" && base != "PAKILO") Frame4.setVisible(false);
}

void Form2::Option1_Click(int16_t index) {
    SettingsRecord& Settings = Program().Settings;
    if (index == 2) {
        Text1.setText("100");
        Text1.setEnabled(false);
    } else {
        Text1.setEnabled(true);
    }
    Settings.PATN = static_cast<float>(index);
}

void Form2::Text1_Change() {
    SettingsRecord& Settings = Program().Settings;
    NumericInputFilter(Text1, "50");
    Settings.TIME = IniInteger(Text1.text());
    tk::Ref<Form1>().SetFrameInterval(Settings.TIME);
}

void Form2::Text2_Change(int16_t index) {
    SettingsRecord& Settings = Program().Settings;
    tk::TextBox& box = Text2(index);
    NumericInputFilter(box, "0");
    (index == 0 ? Settings.ZUREX : Settings.ZUREY) = IniInteger(box.text());
}

void Form2::Combo1_Click() {
    ProgramState& program = Program();
    SettingsRecord& Settings = program.Settings;
    // One switch at a time: a pick while the pictures of another are loading is ignored,
    // and the combo goes back to the folder being loaded.
    if (program.ActiveDialog == 4) {
        Combo1.setText(ComboText(Settings.PICDIR));
        return;
    }
    Form1& mascot = tk::Ref<Form1>();
    program.ActiveDialog = 4;
    mascot.PauseForReload();

    const std::string folder = Combo1.text() == "\\" ? std::string("\\") : Combo1.text() + "\\";
    // PICDIR is saved in code page 932: a folder whose name it cannot hold would be saved
    // with "?" in place of its characters, and the next start would not find it.
    if (!tk::FitsCp932(folder)) {
        tk::MsgBox(UnsavableFolderMessage(Combo1.text()));
        Combo1.setText(ComboText(Settings.PICDIR));
        mascot.ResumeAfterReload();
        program.ActiveDialog = 1;
        return;
    }
    SettingsRecord candidate = Settings;
    candidate.PICDIR = folder;
    const std::vector<std::string> names =
        mascot.ListPictures(PictureFolderInside(candidate) ? folderOf(folder) : std::string());
    if (names.empty()) {
        tk::MsgBox("表示する画像がありません");
        mascot.ListPictures(folderOf(Settings.PICDIR));
        mascot.ResumeAfterReload();
        program.ActiveDialog = 1;
        return;
    }
    const SettingsRecord before = Settings;
    Settings.PICDIR = folder;
    // The new folder and its settings are in place before the pictures load, so that a
    // dialog closed in the middle of the load saves values that belong to that folder.
    Label7.setCaption(Settings.PICDIR);
    ShowIconPreview();
    const std::string iniProblem = FolderIniProblem(folderOf(Settings.PICDIR));
    if (!iniProblem.empty()) tk::MsgBox("設定ファイルを使えません。\n" + iniProblem);
    if (!ReadFolderIni("DATA", "PATN", folderOf(Settings.PICDIR)).empty()) {
        ReadFolderSettings(Settings);
        FillSettingsControls();
    }
    if (!LoadPictureSet(folderOf(Settings.PICDIR), names, true) && Settings.PICDIR == folder) {
        // The old set stayed on the screen, so its folder and its values stay too.
        Settings = before;
        mascot.ListPictures(folderOf(Settings.PICDIR));
        if (tk::Application::current().isLoaded<Form2>() && &tk::Ref<Form2>() == this) {
            Label7.setCaption(Settings.PICDIR);
            Combo1.setText(ComboText(Settings.PICDIR));
            FillSettingsControls();
            ShowIconPreview();
        }
        mascot.SetFrameInterval(Settings.TIME);
    }

    mascot.ResumeAfterReload();
    // The dialog may have been closed while the pictures loaded.
    if (tk::Application::current().isLoaded<Form2>() && &tk::Ref<Form2>() == this) {
        program.ActiveDialog = 1;
        setFocus();
    }
}

void Form2::Command1_Click() {
    SettingsRecord& Settings = Program().Settings;
    for (int16_t i = 0; i < 3; ++i) {
        if (Option1(i).value()) {
            Settings.PATN = static_cast<float>(i);
            break;
        }
    }
    Settings.TIME = IniInteger(Text1.text());
    Settings.ZUREX = IniInteger(Text2(0).text());
    Settings.ZUREY = IniInteger(Text2(1).text());
    Settings.LOCK = Check1.value();
    Settings.PICLOAD = Check2.value();
    Settings.VERINF = Text3.text();
    Settings.PICDIR = Label7.caption();
    tk::Ref<Form1>().SetFrameInterval(Settings.TIME);
    tk::Application::current().unload(*this);
}

void Form2::Command2_Click() {
    SettingsRecord& Settings = Program().Settings;
    const std::string picdir = Settings.PICDIR;
    Settings = snapshot;
    Settings.PICDIR = picdir;
    // The timer goes back to the interval the dialog found.
    tk::Ref<Form1>().SetFrameInterval(Settings.TIME);
    if (Settings.PICDIR != snapshot.PICDIR) {
        Settings.PICDIR = snapshot.PICDIR;
        // The controls still show the edits being undone: the dialog leaves the screen
        // while the old pictures load, so that nothing in it acts on them any more.
        hide();
        const std::string folder = folderOf(Settings.PICDIR);
        LoadPictureSet(folder, tk::Ref<Form1>().ListPictures(folder), true);
    }
    if (tk::Application::current().isLoaded<Form2>() && &tk::Ref<Form2>() == this) {
        tk::Application::current().unload(*this);
    }
}

void Form2::Command3_Click() {
    const SettingsRecord& Settings = Program().Settings;
    const std::string pictureFolder = folderOf(Settings.PICDIR);
    File1.setPath(pictureFolder);
    const std::string icon = File1.listCount() > 0 ? pictureFolder + File1.list(0) : "";

    SaveSettings();
    // The group carries both INI files; a program folder that has never saved has none yet,
    // so the build writes them first.
    const bool noAppIni = tk::DirTest(AppIniPath()).empty();
    const bool noFolderIni = tk::DirTest(FolderIniPath(pictureFolder)).empty();
    if (noFolderIni) (void)WriteFolderSettings(Settings);
    if (noAppIni) (void)WriteAppSettings(Settings);
    // From here on the files hold the saved settings, which Cancel could no longer undo,
    // whether or not the rest of the build succeeds.
    Command2.setEnabled(false);
    BuildDistribution({tk::AppPath(), tk::AppExeName(), Settings.PICDIR,
                       tk::Ref<Form1>().ListedPictures(), icon});
}

void Form2::SaveSettings() {
    SettingsRecord& Settings = Program().Settings;
    if (SaveSettingsIfChanged(Settings, snapshot) && Settings.LOCK != 0) HideSettingsMenuItems();
    // The files now hold these values: a later save compares with them, not with the values
    // the dialog opened with (switching back after a build must be saved again).
    snapshot = Settings;
}

void Form2::Form_QueryUnload() {
    SendAltTab();
    SaveSettings();
    Program().ActiveDialog = 0;
}

}  // namespace pakilo
