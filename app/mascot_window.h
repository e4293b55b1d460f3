// The mascot window: start-up, the animation and perching tick, and the mouse.
#pragma once

#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace pakilo {

class Form1 : public tk::Form {
  public:
    Form1();
    tk::ControlArray<tk::PictureBox> Picture1{*this, "Picture1"};
    tk::PictureBox Picture2{*this, "Picture2"};
    tk::PictureBox Picture3{*this, "Picture3"};
    tk::FileListBox File1{*this, "File1", "*.BMP;*.GIF;*.JPG;*.JPEG"};
    tk::Timer Timer1{*this, "Timer1"};

    // The current frame; frame k is slot kFirstPictureSlot + k.
    int32_t FrameIndex = 0;

    // The picture names File1 lists now, in its order.
    [[nodiscard]] std::vector<std::string> ListedPictures() const;
    // Points File1 at a picture folder ("" lists nothing) and gives the names it lists.
    std::vector<std::string> ListPictures(const std::string& folder);
    // The tick's interval in ms. A negative interval is no interval the timer can take: it
    // stops, as at 0.
    void SetFrameInterval(int32_t time);
    // The mascot leaves the screen and stops ticking while another picture set loads, and
    // comes back.
    void PauseForReload();
    void ResumeAfterReload();

  private:
    void Form_Load();
    void EmptyFolderProcedure();
    void Timer1_Timer();
    void Form_MouseDown(tk::MouseButton button);
};

// Whether `chosen` is the program folder or a folder below it (letter case ignored).
bool IsBelowProgramFolder(const std::string& chosen, const std::string& programFolder);

}  // namespace pakilo
