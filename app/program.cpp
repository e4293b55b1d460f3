#include "app/program.h"

#include "app/mascot_window.h"
#include "region/region_store.h"
#include "settings/settings.h"

namespace pakilo {

float ActiveDialog = 0;
tk::WindowHandle StartupForeground = 0;

void StartProgram(tk::Application& app) {
    ActiveDialog = 0;
    StartupForeground = 0;
    Settings = SettingsRecord{};
    ResetRegionStore();
    app.start<Form1>();
}

}  // namespace pakilo
