#include "app/program.h"

#include <cstdlib>

#include "app/mascot_window.h"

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
