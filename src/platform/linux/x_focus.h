// The keyboard focus under X11 (and XWayland): the window manager's active
// window on the root (_NET_ACTIVE_WINDOW, followed by its PropertyNotify)
// checked against the input focus, named by WM_CLASS and by the program
// behind _NET_WM_PID. It runs on the loop's thread: the wait polls the
// connection's descriptor beside the stick's and reads the news here.
#pragma once

namespace linux_x {

// The X connection's descriptor while the focus is followed, else -1.
int focus_fd();

// Reads every X event that has come: true when the program that has the
// focus is another now (or can no longer be told: the server went).
bool focus_news();

}  // namespace linux_x
