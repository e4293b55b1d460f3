#include "toolkit/wayland/kwin_script.h"

#include "toolkit/wayland/kwin_report.h"

namespace tk::wayland {

namespace {
// The report script. callDBus passes at most nine arguments; `| 0` makes every number an
// integer on the bus (KWin's geometry may be fractional).
constexpr const char* kReportTemplate = R"js(// PAKILO: tells the mascot where the active window is.
(function () {
    var service = "@SERVICE@", path = "@PATH@", iface = "@INTERFACE@";
    var ws = workspace;
    var activated = ws.windowActivated || ws.clientActivated;
    var removed = ws.windowRemoved || ws.clientRemoved;
    var current = null;
    function xid(w) { return w.windowId ? (w.windowId | 0) : 0; }
    var area = "";
    function reportArea(w) {
        var a = w ? ws.clientArea(KWin.MaximizeArea, w)
                  : ws.clientArea(KWin.MaximizeArea, ws.activeScreen, ws.currentDesktop);
        var r = [Math.round(a.x) | 0, Math.round(a.y) | 0, Math.round(a.width) | 0,
                 Math.round(a.height) | 0];
        if (String(r) === area) return;
        area = String(r);
        callDBus(service, path, iface, "Area", r[0], r[1], r[2], r[3]);
    }
    function report() {
        var w = current;
        reportArea(w && !w.desktopWindow && !w.dock ? w : null);
        if (!w || w.minimized || w.desktopWindow || w.dock) {
            callDBus(service, path, iface, "Active", 0, "", 0, 0, 0, 0, "");
            return;
        }
        var g = w.frameGeometry;
        callDBus(service, path, iface, "Active", xid(w), String(w.internalId),
                 Math.round(g.x) | 0, Math.round(g.y) | 0,
                 Math.round(g.width) | 0, Math.round(g.height) | 0, String(w.caption));
    }
    function follow(w) {
        if (current) {
            current.frameGeometryChanged.disconnect(report);
            current.captionChanged.disconnect(report);
            current.minimizedChanged.disconnect(report);
        }
        current = w || null;
        if (current) {
            current.frameGeometryChanged.connect(report);
            current.captionChanged.connect(report);
            current.minimizedChanged.connect(report);
        }
        report();
    }
    activated.connect(follow);
    if (ws.virtualScreenGeometryChanged) ws.virtualScreenGeometryChanged.connect(report);
    removed.connect(function (w) {
        if (w === current) {
            current = null;
            report();
        }
        callDBus(service, path, iface, "Closed", xid(w), String(w.internalId));
    });
    follow(ws.activeWindow !== undefined ? ws.activeWindow : ws.activeClient);
})();
)js";

constexpr const char* kActivateTemplate = R"js(// PAKILO: gives the foreground back.
(function () {
    var ws = workspace;
    var list = ws.windowList ? ws.windowList() : ws.clientList();
    for (var i = 0; i < list.length; ++i) {
        if (String(list[i].internalId) === "@UUID@") {
            if (ws.activeWindow !== undefined) ws.activeWindow = list[i];
            else ws.activeClient = list[i];
            return;
        }
    }
})();
)js";

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}
}  // namespace

bool IsUniqueBusName(const std::string& name) {
    // ":" then dot-separated elements of [A-Za-z0-9_-], at most 255 bytes in all.
    if (name.size() < 2 || name.size() > 255 || name[0] != ':') return false;
    bool elementEmpty = true;
    bool dots = false;
    for (size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '.') {
            if (elementEmpty) return false;
            elementEmpty = true;
            dots = true;
            continue;
        }
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
        elementEmpty = false;
    }
    return dots && !elementEmpty;
}

std::optional<std::string> KWinReportScript(const std::string& service) {
    if (!IsUniqueBusName(service)) return std::nullopt;
    std::string s = kReportTemplate;
    replaceAll(s, "@SERVICE@", service);
    replaceAll(s, "@PATH@", kKWinLinkPath);
    replaceAll(s, "@INTERFACE@", kKWinLinkInterface);
    return s;
}

std::optional<std::string> KWinActivateScript(const std::string& uuid) {
    if (!IsKWinUuid(uuid)) return std::nullopt;
    std::string s = kActivateTemplate;
    replaceAll(s, "@UUID@", uuid);
    return s;
}

}  // namespace tk::wayland
