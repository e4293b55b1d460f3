// The program state and the start of the program.
#pragma once

#include <memory>

#include "region/region_state.h"
#include "settings/settings.h"
#include "toolkit/toolkit.h"

namespace pakilo {

// Everything the program keeps between events, in one place. StartProgram creates it
// afresh, so each start (a scenario test's too) begins from the values below; it lives
// until the next start, ReleaseProgramState or the end of the process. The forms' own
// controls and FrameIndex stay with their forms.
struct ProgramState {
    // The program-wide settings, filled at start-up.
    SettingsRecord Settings;
    // Which dialog is open: 0 none, 1 settings, 2 about box, 4 picture folder switch running.
    float ActiveDialog = 0;
    // The window that was in the foreground when the program started.
    tk::WindowHandle StartupForeground = 0;
    // Bumped by every picture set load; a load that finds it changed after a yield was
    // overtaken by a newer one (started from an event during its yields) and stops.
    unsigned loadGeneration = 0;
    // The memory the decoded pictures of one set may take.
    uint64_t pictureMemoryBudget = kPictureMemoryBudget;
    // The threads that decode a set's pictures ahead of their slots: 0 decodes each picture
    // when its slot is made, -1 as many as suit the machine (PictureDecodeAhead).
    int decodeWorkers = -1;
    // The mascot was hidden from the notification-area icon's menu; it stays hidden (its tick
    // goes on) until shown from there again.
    bool MascotHidden = false;
    // The records, ready flags and caches of the picture slots.
    RegionState regions;
};

// The state of the running program; there must be one.
ProgramState& Program();

// The icon of the about box, the progress window and the settings dialog.
tk::Picture AppIcon();

// Creates a fresh program state, then loads the start-up form. The backends' main() and
// the scenario tests start the program here.
void StartProgram(tk::Application& app);

// A fresh program state in place of the old one, without loading any form: StartProgram's
// first step, and the start of a test of a single form.
void NewProgramState();
// Ends the program state's lifetime; the tests call it when they take the program down.
void ReleaseProgramState();

}  // namespace pakilo
