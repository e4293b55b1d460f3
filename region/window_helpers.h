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

// A title as a 128-byte buffer in the ANSI code page holds it: at most 127 bytes.
std::string TitleAsAnsiBuffer(const std::string& utf8);

}  // namespace pakilo
