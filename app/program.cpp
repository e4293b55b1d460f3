#include "app/program.h"

#include <cstdlib>

#include "app/mascot_window.h"
#include "settings/settings_dialog.h"
#include "toolkit/session_end.h"

namespace pakilo {

namespace {
std::unique_ptr<ProgramState> g_program;
}  // namespace

ProgramState& Program() {
    // Program code outside a started program is a fault of its caller.
    if (!g_program) std::abort();
    return *g_program;
}

void StartProgram(tk::Application& app) {
    NewProgramState();
    // Edits the user saw applied in an open settings dialog are saved as its closing would
    // save them; a session's end gives no chance to close it.
    tk::SetSessionEndHandler([] {
        if (g_program && tk::Application::current().isLoaded<Form2>()) {
            tk::Ref<Form2>().SaveSettings();
        }
    });
    app.start<Form1>();
}

void NewProgramState() {
    // The old state goes first: only one region state is current at a time.
    g_program.reset();
    g_program = std::make_unique<ProgramState>();
}

void ReleaseProgramState() {
    g_program.reset();
}

}  // namespace pakilo
