#include "toolkit/wayland/kwin_desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "toolkit/wayland/kwin_script.h"
#include "toolkit/wayland/sway_tree.h"

namespace tk::wayland {

namespace {
constexpr const char* kKWinName = "org.kde.KWin";
constexpr const char* kScripting = "org.kde.kwin.Scripting";
// At a hand-back and at the end the program waits this long for KWin at most.
constexpr int kCallTimeoutMs = 300;

// The private folder the scripts are written to: the session's runtime folder, when it is
// ours and closed to others.
std::string runtimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (dir == nullptr || *dir != '/') return {};
    struct stat st {};
    if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

// Writes `text` to a new file at `path` readable by us alone (whatever was there, a link
// included, is replaced, not followed).
bool writePrivateFile(const std::string& path, const std::string& text) {
    (void)::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            (void)::unlink(path.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return ::close(fd) == 0;
}

std::optional<int64_t> firstInteger(const BusMessage& m) {
    if (m.args.empty()) return std::nullopt;
    if (const int64_t* v = std::get_if<int64_t>(&m.args[0])) return *v;
    return std::nullopt;
}
}  // namespace

std::unique_ptr<KWinDesktop> KWinDesktop::open(int timeoutMs, std::string* error) {
    const auto failed = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    const std::string runtime = runtimeFolder();
    if (runtime.empty())
        return failed("no private runtime folder (XDG_RUNTIME_DIR) for the script");
    // Without an address libdbus would start a bus of its own (X11 autolaunch) just to find
    // no KWin on it: a Plasma session always names its bus or has it in the runtime folder.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    struct stat busSocket {};
    if ((address == nullptr || *address == '\0') &&
        ::stat((runtime + "/bus").c_str(), &busSocket) != 0)
        return failed("no session bus");
    std::string why;
    std::unique_ptr<SessionBus> bus = SessionBus::connect(&why);
    if (!bus) return failed(why);
    std::optional<std::string> owner = bus->nameOwner(kKWinName, timeoutMs);
    if (!owner) return failed("KWin is not on the session bus");
    std::unique_ptr<KWinDesktop> d(new KWinDesktop());
    d->bus_ = std::move(bus);
    d->kwin_ = *owner;
    // KWin leaving (or restarting under a new name) ends what its script told.
    (void)d->bus_->addMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
        "member='NameOwnerChanged',arg0='org.kde.KWin'",
        timeoutMs);
    const std::string pid = std::to_string(::getpid());
    d->reportPath_ = runtime + "/pakilo-kwin-" + pid + ".js";
    d->reportPlugin_ = "pakilo-" + pid;
    d->activatePath_ = runtime + "/pakilo-kwin-" + pid + "-activate.js";
    d->activatePlugin_ = "pakilo-" + pid + "-activate";
    const std::optional<std::string> script = KWinReportScript(d->bus_->uniqueName());
    if (!script) return failed("the session bus gave no unique name");
    if (!d->loadScript(d->reportPath_, d->reportPlugin_, *script, timeoutMs, &why))
        return failed(why);
    // The script reports the active window as soon as it runs: the first tick knows it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool reported = false;
    while (!reported) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        std::vector<BusMessage> arrived;
        d->bus_->poll(arrived, static_cast<int>(left), [&](const BusMessage& m) {
            return m.sender == d->kwin_ && m.path == kKWinLinkPath;
        });
        for (const BusMessage& m : arrived) {
            const std::optional<KWinNews> news = ReadKWinCall(m, d->kwin_);
            if (news && news->kind == KWinNews::Kind::Active) reported = true;
            d->take(m);
        }
        if (!d->connected()) break;
    }
    if (!reported) return failed("KWin's script sent no report");
    return d;
}

bool KWinDesktop::loadScript(const std::string& path, const std::string& plugin,
                             const std::string& text, int timeoutMs, std::string* error) {
    const auto failed = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        (void)::unlink(path.c_str());
        return false;
    };
    if (!writePrivateFile(path, text)) return failed("cannot write the script \"" + path + "\"");
    SessionBus::Reply loaded =
        bus_->call(kwin_, "/Scripting", kScripting, "isScriptLoaded", {plugin}, timeoutMs);
    if (loaded.ok && !loaded.message.args.empty() &&
        std::get_if<bool>(&loaded.message.args[0]) != nullptr &&
        *std::get_if<bool>(&loaded.message.args[0])) {
        (void)bus_->call(kwin_, "/Scripting", kScripting, "unloadScript", {plugin}, timeoutMs);
    }
    const SessionBus::Reply r =
        bus_->call(kwin_, "/Scripting", kScripting, "loadScript", {path, plugin}, timeoutMs);
    const std::optional<int64_t> id = r.ok ? firstInteger(r.message) : std::nullopt;
    if (!id || *id < 0) return failed("KWin would not load the script: " + r.error);
    // Plasma 5 puts the script at /<id>, Plasma 6 at /Scripting/Script<id>.
    for (const std::string& object :
         {"/" + std::to_string(*id), "/Scripting/Script" + std::to_string(*id)}) {
        if (bus_->call(kwin_, object, "org.kde.kwin.Script", "run", {}, timeoutMs).ok) return true;
    }
    (void)bus_->call(kwin_, "/Scripting", kScripting, "unloadScript", {plugin}, timeoutMs);
    return failed("KWin would not run the script");
}

KWinDesktop::~KWinDesktop() {
    if (bus_ && bus_->connected() && !lost_) {
        (void)bus_->call(kwin_, "/Scripting", kScripting, "unloadScript", {reportPlugin_},
                         kCallTimeoutMs);
        if (activateLoaded_) {
            (void)bus_->call(kwin_, "/Scripting", kScripting, "unloadScript", {activatePlugin_},
                             kCallTimeoutMs);
        }
    }
    if (!reportPath_.empty()) (void)::unlink(reportPath_.c_str());
    if (!activatePath_.empty()) (void)::unlink(activatePath_.c_str());
}

bool KWinDesktop::connected() const {
    return bus_ && bus_->connected() && !lost_;
}

void KWinDesktop::take(const BusMessage& m) {
    if (m.kind == BusMessage::Kind::Signal && m.sender == "org.freedesktop.DBus" &&
        m.member == "NameOwnerChanged" && m.signature == "sss" && m.args.size() == 3) {
        const auto* name = std::get_if<std::string>(&m.args[0]);
        const auto* now = std::get_if<std::string>(&m.args[2]);
        if (name != nullptr && *name == kKWinName && now != nullptr && *now != kwin_) {
            lost_ = true;
            windows_.clear();
        }
        return;
    }
    if (std::optional<KWinNews> news = ReadKWinCall(m, kwin_)) windows_.apply(*news);
}

void KWinDesktop::pump() {
    if (batchDepth_ > 0 && readInBatch_) return;
    if (batchDepth_ > 0) readInBatch_ = true;
    if (!connected()) return;
    std::vector<BusMessage> arrived;
    bus_->poll(arrived, 0, [this](const BusMessage& m) {
        return m.sender == kwin_ && m.path == kKWinLinkPath;
    });
    for (const BusMessage& m : arrived) take(m);
    if (!connected()) windows_.clear();
}

uint64_t KWinDesktop::foregroundWindow() {
    pump();
    if (!connected()) return x11_ ? x11_->foregroundWindow() : 0;
    return windows_.focused();
}

std::string KWinDesktop::title(uint64_t w) {
    pump();
    const bool native = (w & kNativeWindowBit) != 0;
    if (x11_ && !native && w != windows_.focused()) {
        std::string t = x11_->title(w);
        if (!t.empty()) return t;
    }
    if (const KWinWindow* k = windows_.find(w)) return k->caption;
    if (x11_ && !native) return x11_->title(w);
    return {};
}

bool KWinDesktop::outerRect(uint64_t w, Rect& r) {
    pump();
    const bool native = (w & kNativeWindowBit) != 0;
    // The script follows the active window only: another X window's place is the X side's
    // (live), a native one's is where it was when it was last active.
    if (x11_ && !native && w != windows_.focused() && x11_->outerRect(w, r)) return true;
    if (const KWinWindow* k = windows_.find(w)) {
        r = k->rect;
        return true;
    }
    if (x11_ && !native) return x11_->outerRect(w, r);
    return false;
}

Rect KWinDesktop::workArea() {
    pump();
    if (connected() && windows_.workArea()) return *windows_.workArea();
    return x11_ ? x11_->workArea() : Rect{};
}

bool KWinDesktop::activate(uint64_t w) {
    pump();
    const KWinWindow* k = connected() ? windows_.find(w) : nullptr;
    if (k == nullptr) return x11_ && (w & kNativeWindowBit) == 0 && x11_->activate(w);
    const std::optional<std::string> script = KWinActivateScript(k->uuid);
    if (!script) return false;
    // The previous hand-back's script has long run: it goes before the next is loaded.
    if (activateLoaded_) {
        (void)bus_->call(kwin_, "/Scripting", kScripting, "unloadScript", {activatePlugin_},
                         kCallTimeoutMs);
        activateLoaded_ = false;
    }
    std::string why;
    activateLoaded_ = loadScript(activatePath_, activatePlugin_, *script, kCallTimeoutMs, &why);
    if (!activateLoaded_ && x11_ && k->xid != 0) return x11_->activate(k->xid);
    return activateLoaded_;
}

}  // namespace tk::wayland
