// Whether the desktop has a window manager that takes the window's states (maximised,
// minimised) and moves: false on a bare X server, where the window keeps them by hand.
#pragma once

namespace tavrimesh {

bool WindowManagerRuns();

}  // namespace tavrimesh
