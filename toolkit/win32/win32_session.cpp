// The monitors (EnumDisplayMonitors, GetMonitorInfoW) and starting with the session: a
// shortcut to the running executable in the user's Startup folder (IShellLinkW saved
// through IPersistFile), whose existence is the state.
#include <windows.h>
// after windows.h, which they build on
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "toolkit/win32/win32_backend.h"

namespace tk::win32 {

namespace {

// Returning TRUE keeps the enumeration going, so a monitor whose information can't be read is left
// out without losing the ones after it.
BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto& out = *reinterpret_cast<std::vector<MonitorInfo>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const MonitorInfo m{
        {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom},
        {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom}};
    // The primary monitor goes to the front and the others keep their enumeration order: A, B
    // (primary), C becomes B, A, C.
    if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
        out.insert(out.begin(), m);
    } else {
        out.push_back(m);
    }
    return TRUE;
}

// An empty path means the Startup folder could not be found or created; both callers then return
// false.
std::wstring startupShortcut() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Startup, KF_FLAG_CREATE, nullptr, &folder))) {
        path = std::wstring(folder) + L"\\PAKILO.lnk";
    }
    // The shell's buffer is the caller's to free even when the call fails; a null pointer is
    // accepted.
    CoTaskMemFree(folder);
    return path;
}

template <class T>
void release(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

}  // namespace

std::vector<MonitorInfo> Win32Backend::monitors() {
    std::vector<MonitorInfo> out;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&out));
    return out;
}

// Nothing is cached: the disk is asked each time, so a shortcut the user deletes by hand counts as
// off. A directory of that name does not count as on.
bool Win32Backend::startsWithSession() {
    const std::wstring link = startupShortcut();
    if (link.empty()) return false;
    const DWORD attributes = GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Backend::setStartWithSession(bool on) {
    const std::wstring link = startupShortcut();
    if (link.empty()) return false;
    if (!on) {
        DeleteFileW(link.c_str());
        // Judged by the outcome, not by DeleteFileW, so switching off what is already off
        // succeeds.
        return !startsWithSession();
    }
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0) return false;
        // A path that doesn't fit is cut and the full buffer size returned, so only a smaller
        // result proves it whole. Otherwise the buffer doubles, from 260 to 520 units and on.
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
    IShellLinkW* shortcut = nullptr;
    IPersistFile* file = nullptr;
    bool saved = false;
    // Needs COM on this thread, which the constructor initializes. On failure both pointers stay
    // null and saved stays false, so the releases below suit every path.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shortcut)))) {
        shortcut->SetPath(exe.c_str());
        shortcut->SetWorkingDirectory(folder.c_str());
        shortcut->SetIconLocation(exe.c_str(), 0);
        shortcut->SetDescription(L"PAKILO");
        if (SUCCEEDED(
                shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            saved = SUCCEEDED(file->Save(link.c_str(), TRUE));
        }
    }
    release(file);
    release(shortcut);
    return saved && startsWithSession();
}

}  // namespace tk::win32
