#pragma once

// Whether the display can blend translucent windows: always off X11, and on X11 only while a compositing
// manager runs. Main thread only (it uses the application's X connection).
namespace X11Compositing {

bool translucentWindowsWork();

} // namespace X11Compositing
