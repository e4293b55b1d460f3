// The executable's side of the Wayland module: loads pakilo-wayland.so (the layer shell on
// libwayland-client, the sway and KWin links) from the executable's own folder the first
// time one of them is wanted, and keeps it loaded (the objects it makes run its code).
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "toolkit/wayland/compositor_links.h"
#include "toolkit/wayland/layer_shell.h"

namespace tk::wayland {

namespace {
using LayerOpenFn = LayerShell*(const char* display, int timeoutMs, std::string* error);
using SwayOpenFn = DesktopLink*(const std::string& socket, int timeoutMs, std::string* error,
                                std::unique_ptr<DesktopLink>& fallback);
using KWinOpenFn = DesktopLink*(int timeoutMs, std::string* error,
                                std::unique_ptr<DesktopLink>& fallback);

// The folder of the running executable, with its closing slash; empty when unknown.
std::string executableFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
    path.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The module, loaded on the first call; nullptr when it cannot be, with the reason.
void* module(const std::string** why) {
    static std::string failure;
    static void* const handle = [] {
        const std::string file = executableFolder() + "pakilo-wayland.so";
        void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) {
            const char* e = dlerror();
            failure = "cannot load " + file + ": " + (e != nullptr ? e : "?");
        }
        return h;
    }();
    *why = &failure;
    return handle;
}

// The module's entry `name`, or nullptr with the reason in `why`.
template <typename Fn>
Fn* entry(const char* name, std::string* why) {
    const std::string* failure = nullptr;
    void* m = module(&failure);
    Fn* f = m != nullptr ? reinterpret_cast<Fn*>(dlsym(m, name)) : nullptr;
    if (f == nullptr && why != nullptr) {
        *why = m == nullptr ? *failure : std::string("pakilo-wayland.so has no ") + name;
    }
    return f;
}
}  // namespace

std::unique_ptr<LayerShell> LayerShell::open(const char* display, int timeoutMs,
                                             std::string* error) {
    LayerOpenFn* open = entry<LayerOpenFn>("pakilo_layer_shell_open", error);
    if (open == nullptr) return nullptr;
    return std::unique_ptr<LayerShell>(open(display, timeoutMs, error));
}

std::unique_ptr<DesktopLink> OpenSwayLink(const std::string& socket, int timeoutMs,
                                          std::string* error,
                                          std::unique_ptr<DesktopLink>& fallback) {
    SwayOpenFn* open = entry<SwayOpenFn>("pakilo_sway_link_open", error);
    if (open == nullptr) return nullptr;
    return std::unique_ptr<DesktopLink>(open(socket, timeoutMs, error, fallback));
}

std::unique_ptr<DesktopLink> OpenKWinLink(int timeoutMs, std::string* error,
                                          std::unique_ptr<DesktopLink>& fallback) {
    KWinOpenFn* open = entry<KWinOpenFn>("pakilo_kwin_link_open", error);
    if (open == nullptr) return nullptr;
    return std::unique_ptr<DesktopLink>(open(timeoutMs, error, fallback));
}

}  // namespace tk::wayland
