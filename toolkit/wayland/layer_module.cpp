// LayerShell::open() on the executable's side: loads pakilo-layer.so, the layer shell on
// libwayland-client (layer_shell.cpp), from the executable's own folder the first time a
// Wayland connection is wanted, and keeps it loaded (its windows' code lives there).
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "toolkit/wayland/layer_shell.h"

namespace tk::wayland {

namespace {
using OpenFn = LayerShell*(const char* display, int timeoutMs, std::string* error);

// The folder of the running executable, with its closing slash; empty when unknown.
std::string executableFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
    path.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The module's entry, or nullptr with the loader's reason in `why`.
OpenFn* loadModule(std::string* why) {
    static OpenFn* entry = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::string file = executableFolder() + "pakilo-layer.so";
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* e = dlerror();
            failure = "cannot load " + file + ": " + (e != nullptr ? e : "?");
        } else {
            entry = reinterpret_cast<OpenFn*>(dlsym(module, "pakilo_layer_shell_open"));
            if (entry == nullptr) failure = file + " has no pakilo_layer_shell_open";
        }
    }
    if (entry == nullptr && why != nullptr) *why = failure;
    return entry;
}
}  // namespace

std::unique_ptr<LayerShell> LayerShell::open(const char* display, int timeoutMs,
                                             std::string* error) {
    OpenFn* entry = loadModule(error);
    if (entry == nullptr) return nullptr;
    return std::unique_ptr<LayerShell>(entry(display, timeoutMs, error));
}

}  // namespace tk::wayland
