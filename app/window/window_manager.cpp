#include "app/window/window_manager.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <memory>

namespace tavrimesh {
namespace {

// A running window manager names its check window on the root window (the desktop's
// window-manager hints); without one the property is absent.
bool X11WindowManagerRuns(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (!screens.rem) return false;
  static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(kName) - 1, kName), nullptr), &free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> property(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, screens.data->root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
          nullptr),
      &free);
  return property && property->type == XCB_ATOM_WINDOW &&
         xcb_get_property_value_length(property.get()) >= 4;
}

}  // namespace

bool WindowManagerRuns() {
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
      return x11->connection() && X11WindowManagerRuns(x11->connection());
  // Other platforms (Wayland, offscreen) keep the window's states themselves.
  return true;
}

}  // namespace tavrimesh
