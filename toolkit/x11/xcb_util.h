// What every part of the X11 layer needs from xcb: replies owned until the end of the scope,
// the atoms the layer names, and the connection the GUI toolkit draws on.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tk::x11 {

// xcb hands out replies, errors and events in malloc'd memory that the caller frees.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

// The atoms the layer uses, interned once per connection with one round trip for all.
enum class AtomName : int {
    NetSupported,
    NetSupportingWmCheck,
    NetActiveWindow,
    NetWmName,
    NetFrameExtents,
    NetWorkarea,
    NetCurrentDesktop,
    NetWmState,
    NetWmStateSkipTaskbar,
    NetWmStateSkipPager,
    NetRequestFrameExtents,
    NetWmWindowType,
    NetWmWindowTypeDialog,
    Utf8String,
    CompoundText,
    WmState,
    Count
};

class Atoms {
  public:
    Atoms() = default;
    // Interns every name on `c`; an atom the server does not give stays XCB_ATOM_NONE.
    explicit Atoms(xcb_connection_t* c);
    xcb_atom_t operator[](AtomName a) const { return atoms_[static_cast<int>(a)]; }

  private:
    xcb_atom_t atoms_[static_cast<int>(AtomName::Count)] = {};
};

// The connection of the GUI toolkit's own windows. Requests about those windows that must
// stay in order with the toolkit's drawing (outlines, pictures) go on it. Null until the
// backend hands it over, and on platforms other than X.
void SetSharedConnection(xcb_connection_t* c);
xcb_connection_t* SharedConnection();

// Waits until the server has handled everything sent on `c` so far.
void Sync(xcb_connection_t* c);

}  // namespace tk::x11
