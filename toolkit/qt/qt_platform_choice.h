// Which Qt platform plugin the program runs on, decided before QApplication exists.
#pragma once

namespace tk::qt {

// The desktop layer speaks X11 only (foreground window, frame rectangles, SHAPE outlines,
// synthetic keys). On a Wayland session Qt would pick its Wayland plugin by itself wherever
// qt6-wayland is installed, and the mascot would become an ordinary Wayland window that can
// neither be shaped nor placed; through Xwayland it keeps all of that. A platform the user
// chose (QT_QPA_PLATFORM, or -platform on the command line, which Qt reads later and which
// wins over the environment) is left alone.
void ChooseQtPlatform();

}  // namespace tk::qt
