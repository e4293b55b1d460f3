// PAKILO.exe: the program on the Win32 backend.
#include <windows.h>

#include "app/program.h"
#include "toolkit/win32/win32_backend.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    try {
        tk::win32::Win32Backend backend(instance);
        if (!backend.ready()) {
            MessageBoxW(nullptr, L"The program's windows could not be created.", L"PAKILO",
                        MB_OK | MB_ICONERROR);
            return 1;
        }
        tk::Application app(backend);
        pakilo::StartProgram(app);
        if (!app.ended()) backend.run();
        return 0;
    } catch (...) {
        // Nothing may leave WinMain as an exception; the process ends with a failure code.
        return 1;
    }
}
