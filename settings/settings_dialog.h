// The settings dialog.
#pragma once

#include "settings/settings.h"
#include "toolkit/toolkit.h"

namespace pakilo {

class Form2 : public tk::Form {
  public:
    Form2();
    tk::Frame Frame1{*this, "Frame1"};
    tk::ControlArray<tk::OptionButton> Option1{*this, "Option1"};
    tk::Label Label1{*this, "Label1", -1, &Frame1};
    tk::TextBox Text1{*this, "Text1", -1, &Frame1};
    tk::Label Label2{*this, "Label2", -1, &Frame1};
    tk::Frame Frame2{*this, "Frame2"};
    tk::ControlArray<tk::Label> Label3{*this, "Label3"};
    tk::ControlArray<tk::TextBox> Text2{*this, "Text2"};
    tk::ControlArray<tk::Label> Label4{*this, "Label4"};
    tk::Frame Frame3{*this, "Frame3"};
    tk::CheckBox Check1{*this, "Check1", -1, &Frame3};
    tk::Label Label5{*this, "Label5", -1, &Frame3};
    tk::CheckBox Check2{*this, "Check2", -1, &Frame3};
    tk::Frame Frame4{*this, "Frame4"};
    tk::Label Label6{*this, "Label6", -1, &Frame4};
    tk::Label Label7{*this, "Label7", -1, &Frame4};
    tk::ComboBox Combo1{*this, "Combo1", -1, &Frame4};
    tk::CommandButton Command3{*this, "Command3", -1, &Frame4};
    tk::PictureBox Picture1{*this, "Picture1", -1, &Frame4};
    tk::Label Label8{*this, "Label8", -1, &Frame4};
    tk::TextBox Text3{*this, "Text3", -1, &Frame4};
    tk::DirListBox Dir1{*this, "Dir1", -1, &Frame4};
    tk::FileListBox File1{*this, "File1", "*.ico"};
    tk::CommandButton Command1{*this, "Command1"};
    tk::CommandButton Command2{*this, "Command2"};

    SettingsSnapshot snapshot;

    void TakeSettingsSnapshot();
    void FillSettingsControls();
    // Saves the settings when the dialog changed them (on closing, before a build, when the
    // session ends); a saved LOCK hides the menu's settings item.
    void SaveSettings();

  private:
    void Form_Load();
    void ShowIconPreview();
    void Option1_Click(int16_t index);
    void Text1_Change();
    void Text2_Change(int16_t index);
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Form_QueryUnload();
};

// The folder combo's text for a PICDIR: a lone backslash stays, any other loses its last one.
std::string ComboText(const std::string& picdir);
// Why a folder whose name code page 932 cannot hold is refused, naming those characters.
std::string UnsavableFolderMessage(const std::string& name);

// The numeric input filter of the dialog's number boxes.
void NumericInputFilter(tk::TextBox& box, const std::string& fallback);

}  // namespace pakilo
