// The window thread: a freeglut window that shows the newest frame (or the text screen), and
// full screen on Alt+Enter. It sleeps in poll() on freeglut's X connection, the keyboard's and the
// wake-up that the game thread writes with every hand-over, so a frame is shown as it arrives and
// nothing runs while nothing happens.
#include <GL/glew.h>
// GLEW comes first: it replaces the GL header that freeglut and GLX would include.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/window/icon_image.h"
#include "platform/window/window_runtime.h"

namespace win {
namespace {

struct WindowState {
  Display* display = nullptr;  // freeglut's own X connection
  Window x_window = 0;
  bool gone = false;           // closed by the user; freeglut destroyed it
  bool showing_text = false;
  std::vector<std::string> text_rows;
  Frame frame;
  std::vector<uint32_t> pixels;
  Requests mode;               // the full-screen mode the game allowed
  bool fullscreen = false;
  bool fullscreen_by_hand = false;  // entered without a window manager
  int saved_x = 0;
  int saved_y = 0;
  int desktop_x = 0;           // top-left corner of the primary monitor on the X screen
  int desktop_y = 0;
};
WindowState state;

// ---- Drawing ----

// Draws what changed of the picture, if anything did, at the client area's size as the X server
// has it now: GL sizes its buffers by that, and freeglut's report of a resize may still be coming.
void present() {
  if (state.gone || !picture_changed()) return;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(state.display, state.x_window, &root, &x, &y, &width, &height, &border, &depth)) return;
  const bool keep_aspect = !state.fullscreen || state.mode.square_pixels;
  present_picture(static_cast<int>(width), static_cast<int>(height), keep_aspect, state.fullscreen && state.mode.smooth);
}

// freeglut asks for the whole window: it was exposed or reshaped.
void on_display() {
  picture_redraw();
  present();
}

void on_reshape(int, int) { picture_redraw(); }

// ---- What the window thread applies when woken ----

// Takes the newest frame or the text screen as the picture; a frame is shown at once.
void show_newest_picture() {
  const int width = picture_width();
  const int height = picture_height();
  if (text_mode()) {
    std::vector<std::string> rows = rt::text_screen_rows();
    if (!state.showing_text || rows != state.text_rows) {
      state.showing_text = true;
      state.text_rows = std::move(rows);
      render_text_screen(state.text_rows, state.pixels);
      picture_take_text(state.pixels);
    }
  } else if (take_frame(state.frame)) {
    state.showing_text = false;
    picture_take_frame(state.frame);
    present();
  }
  // Outside full screen the client area takes the picture's size.
  if ((picture_width() != width || picture_height() != height) && !state.fullscreen) {
    glutReshapeWindow(picture_width(), picture_height());
  }
}

void set_icon() {
  std::vector<unsigned long> data;  // _NET_WM_ICON: width, height, then ARGB pixels, per size
  for (const IconImage& image : {ICON_LARGE, ICON_SMALL}) {
    data.push_back(image.size);
    data.push_back(image.size);
    data.insert(data.end(), image.pixels, image.pixels + image.size * image.size);
  }
  const Atom net_wm_icon = XInternAtom(state.display, "_NET_WM_ICON", False);
  XChangeProperty(state.display, state.x_window, net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void centre(int width, int height) {
  if (state.fullscreen) return;
  glutPositionWindow(state.desktop_x + (desktop_w() - width) / 2, state.desktop_y + (desktop_h() - height) / 2);
}

bool window_manager_running() {
  const Atom check = XInternAtom(state.display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(state.display, DefaultRootWindow(state.display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &remaining, &data);
  if (data != nullptr) XFree(data);
  return status == Success && count == 1;
}

// With a window manager, freeglut asks it for full screen. Without one that request goes nowhere,
// so the window is placed at the origin and sized to the desktop by hand, and put back after.
void toggle_fullscreen() {
  if (!state.mode.fullscreen_allowed) return;
  state.fullscreen = !state.fullscreen;
  picture_redraw();  // scaled and filtered anew, even before the window has its new size
  if (state.fullscreen) {
    state.fullscreen_by_hand = !window_manager_running();
    if (!state.fullscreen_by_hand) {
      glutFullScreen();
      return;
    }
    state.saved_x = glutGet(GLUT_WINDOW_X);
    state.saved_y = glutGet(GLUT_WINDOW_Y);
    glutPositionWindow(state.desktop_x, state.desktop_y);
    glutReshapeWindow(desktop_w(), desktop_h());
  } else if (!state.fullscreen_by_hand) {
    glutLeaveFullScreen();
    glutReshapeWindow(picture_width(), picture_height());
  } else {
    glutPositionWindow(state.saved_x, state.saved_y);
    glutReshapeWindow(picture_width(), picture_height());
  }
}

void apply_requests() {
  const Requests requests = take_requests();
  state.mode = requests;
  if (requests.has_title) glutSetWindowTitle(requests.title.c_str());
  if (requests.icon) set_icon();
  if (requests.centre) centre(requests.centre_width, requests.centre_height);
  if (take_key_actions().toggle_fullscreen) toggle_fullscreen();
}

// Everything the game thread or the keyboard may have asked for since the thread last looked.
void serve() {
  if (state.gone) return;
  poll_keyboard();
  show_newest_picture();
  apply_requests();
}

// Sleeps until an X event, a key or a wake-up from another thread.
void wait_for_work() {
  if (XPending(state.display) > 0 || keyboard_pending()) return;  // already read from a socket
  pollfd sources[] = {{ConnectionNumber(state.display), POLLIN, 0}, {keyboard_fd(), POLLIN, 0},
                      {window_wake_fd(), POLLIN, 0}};
  poll(sources, std::size(sources), -1);
  clear_window_wake();  // what woke the thread is looked at next, whatever it was
}

// The desktop is the primary monitor; an X screen may span several. Without a monitor list
// (no RandR), the whole X screen serves.
void find_desktop(Display* display) {
  int width = DisplayWidth(display, DefaultScreen(display));
  int height = DisplayHeight(display, DefaultScreen(display));
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (monitors != nullptr && count > 0) {
    const XRRMonitorInfo* chosen = &monitors[0];
    for (int i = 0; i < count; ++i) {
      if (monitors[i].primary) chosen = &monitors[i];
    }
    state.desktop_x = chosen->x;
    state.desktop_y = chosen->y;
    width = chosen->width;
    height = chosen->height;
  }
  if (monitors != nullptr) XRRFreeMonitors(monitors);
  set_desktop_size(width, height);
}

void on_close() {
  state.gone = true;
  request_quit(0);
}

// Taskbars and window managers know the window by its class.
void set_class() {
  char name[] = "terravex";
  char class_name[] = "Terravex";
  XClassHint hint{name, class_name};
  XSetClassHint(state.display, state.x_window, &hint);
}

bool fail(const std::string& what) {
  std::fprintf(stderr, "terravex: %s\n", what.c_str());
  return false;
}

// freeglut's own failures (no GLX, no visual, no context) would end the process with a message
// of its own; they end it with one that says what failed.
void on_freeglut_error(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  fail(std::string(state.display == nullptr ? "cannot make the window and its OpenGL context: " : "the window failed: ") +
       message);
  end_now(1);
}

}  // namespace

bool open_window(int& argc, char** argv) {
  if (!make_window_wake()) return fail(std::string("cannot make the window's wake-up: ") + std::strerror(errno));
  // freeglut would end the process on its own without a display. The probe stays connected until
  // freeglut is: a server whose last client leaves resets and refuses connections for a moment.
  const char* name = XDisplayName(nullptr);
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) {
    return fail(*name != '\0' ? std::string("cannot open the X display \"") + name + "\""
                               : std::string("cannot open an X display: DISPLAY is not set"));
  }
  glutInitErrorFunc(on_freeglut_error);
  glutInit(&argc, argv);
  find_desktop(probe);
  XCloseDisplay(probe);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  // Centred until the game places it; freeglut's default would put it off the edge without a window manager.
  glutInitWindowPosition(state.desktop_x + (desktop_w() - TEXT_WIDTH) / 2,
                         state.desktop_y + (desktop_h() - TEXT_HEIGHT) / 2);
  glutInitWindowSize(TEXT_WIDTH, TEXT_HEIGHT);
  glutCreateWindow("");
  if (const GLenum error = glewInit(); error != GLEW_OK) {  // before any drawing
    return fail(std::string("cannot load OpenGL with GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(error)));
  }
  state.display = glXGetCurrentDisplay();
  state.x_window = glXGetCurrentDrawable();
  set_window_id(state.x_window);
  set_class();
  init_picture();
  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glutCloseFunc(on_close);
  if (!open_keyboard(state.x_window)) return fail(std::string("cannot open the keyboard's X connection to \"") + name + "\"");
  return true;
}

void run_window(void (*start_game)()) {
  start_game();
  for (;;) {
    serve();
    glutMainLoopEvent();  // freeglut's X events and the window changes asked for above
    present();            // a reshape freeglut reported without asking for a redraw
    wait_for_work();
  }
}

}  // namespace win
