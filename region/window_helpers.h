// The window and screen helpers: the foreground window's title and corner, the work area,
// pixel-to-twips conversions, topmost, and unloading the other forms.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit.h"

namespace pakilo {

// 0: title; 1..4: left, top, right, bottom in twips as text; anything else "".
std::string GetActiveWindowInfo(int16_t selector);
std::string GetActiveWindowTitle();
int32_t GetActiveWindowLeft();
int32_t GetActiveWindowTop();
int32_t GetWorkAreaHeight();
int32_t PixelsToTwipsX(int32_t pixels);
int32_t PixelsToTwipsY(int32_t pixels);
void SetTopMost(tk::Form& form);
void UnloadOtherForms(const std::string& name);

// "The screen" of the perch rule, in twips: the monitor that holds the foreground window,
// or the mascot's own monitor when there is none. Its left and top edges count as the
// screen's edges; its work area's bottom is the floor. On a desktop of one monitor: 0, 0
// and GetWorkAreaHeight ().
struct PerchScreen {
    int32_t left = 0;
    int32_t top = 0;
    int32_t workAreaBottom = 0;
};
PerchScreen GetPerchScreen(const tk::Form& mascot);

// A title as a 128-byte buffer in the ANSI code page holds it: at most 127 bytes.
std::string TitleAsAnsiBuffer(const std::string& utf8);

}  // namespace pakilo
