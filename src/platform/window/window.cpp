// The window thread: a freeglut window whose GL texture shows the newest frame (or the text
// screen), a tick every few milliseconds that reads the keyboard, takes frames and requests from
// the mailbox and applies them, and full screen on Alt+Enter.
#include <GL/glew.h>
// GLEW comes first: it replaces the GL header that freeglut and GLX would include.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>

#include "platform/window/fit.h"
#include "platform/window/icon_image.h"
#include "platform/window/window_runtime.h"

namespace win {
namespace {

constexpr int TICK_MS = 4;            // keyboard and mailbox polling; a frame waits at most this long
constexpr int QUIT_GRACE_MS = 1000;   // how long the game thread gets to end the program itself

struct WindowState {
  Display* display = nullptr;  // freeglut's own X connection
  Window x_window = 0;
  bool gone = false;           // closed by the user; freeglut destroyed it
  GLuint texture = 0;
  int image_width = 0;         // size of what is shown: the last frame or the text screen
  int image_height = 0;
  int client_width = 0;
  int client_height = 0;
  bool fresh = false;          // a new picture was uploaded and is not yet drawn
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
  bool quitting = false;
  std::chrono::steady_clock::time_point quit_deadline;
};
WindowState state;

// ---- Drawing ----

void upload(int width, int height, const uint32_t* pixels) {
  if (width < 1 || height < 1) return;  // nothing to show, and no window can be that small
  glBindTexture(GL_TEXTURE_2D, state.texture);
  if (width != state.image_width || height != state.image_height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    state.image_width = width;
    state.image_height = height;
    if (!state.fullscreen) glutReshapeWindow(width, height);  // the client area takes the image's size
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
  }
  state.fresh = true;
  glutPostRedisplay();
}

void on_display() {
  glViewport(0, 0, state.client_width, state.client_height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);  // the bars around the picture are black
  if (state.image_width > 0) {
    const bool keep_aspect = !state.fullscreen || state.mode.square_pixels;
    const Viewport view = fit_picture(state.image_width, state.image_height, state.client_width,
                                      state.client_height, keep_aspect);
    glViewport(view.x, state.client_height - view.y - view.height, view.width, view.height);
    const GLint filter = state.fullscreen && state.mode.smooth ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, state.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);  // the picture's first row at the top
    glTexCoord2f(0, 0); glVertex2f(-1, 1);
    glTexCoord2f(1, 0); glVertex2f(1, 1);
    glTexCoord2f(1, 1); glVertex2f(1, -1);
    glTexCoord2f(0, 1); glVertex2f(-1, -1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
  }
  glutSwapBuffers();
  if (state.fresh) {
    state.fresh = false;
    count_presented_frame();
  }
}

void on_reshape(int width, int height) {
  state.client_width = width;
  state.client_height = height;
  glutPostRedisplay();
}

// ---- What the tick applies ----

void show_newest_picture() {
  if (text_mode()) {
    std::vector<std::string> rows = rt::text_screen_rows();
    if (state.showing_text && rows == state.text_rows) return;
    state.showing_text = true;
    state.text_rows = std::move(rows);
    render_text_screen(state.text_rows, state.pixels);
    upload(TEXT_WIDTH, TEXT_HEIGHT, state.pixels.data());
    return;
  }
  if (!take_frame(state.frame)) return;
  state.showing_text = false;
  const Frame& frame = state.frame;
  state.pixels.resize(frame.indices.size());
  for (size_t i = 0; i < frame.indices.size(); ++i) state.pixels[i] = frame.palette[frame.indices[i]];
  upload(frame.width, frame.height, state.pixels.data());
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
    glutReshapeWindow(state.image_width, state.image_height);
  } else {
    glutPositionWindow(state.saved_x, state.saved_y);
    glutReshapeWindow(state.image_width, state.image_height);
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

// The game thread ends the program at its next runtime call; if it is stuck elsewhere (a dialog,
// a long computation), the window thread ends it after a grace period.
void watch_quit() {
  if (!quit_requested()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!state.quitting) {
    state.quitting = true;
    state.quit_deadline = now + std::chrono::milliseconds(QUIT_GRACE_MS);
  } else if (now >= state.quit_deadline) {
    end_now(0);
  }
}

void on_tick(int) {
  if (!state.gone) {
    poll_keyboard();
    show_newest_picture();
    apply_requests();
  }
  watch_quit();
  glutTimerFunc(TICK_MS, on_tick, 0);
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
  request_quit();
}

}  // namespace

bool open_window(int& argc, char** argv) {
  // freeglut would end the process on its own without a display. The probe stays connected until
  // freeglut is: a server whose last client leaves resets and refuses connections for a moment.
  Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) return false;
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
  if (glewInit() != GLEW_OK) return false;  // before any drawing
  state.display = glXGetCurrentDisplay();
  state.x_window = glXGetCurrentDrawable();
  set_window_id(state.x_window);
  glGenTextures(1, &state.texture);
  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glutCloseFunc(on_close);
  return open_keyboard(state.x_window);
}

void run_window(void (*start_game)()) {
  glutTimerFunc(TICK_MS, on_tick, 0);
  start_game();
  glutMainLoop();
  end_now(0);  // not reached: freeglut's loop runs until the program ends
}

}  // namespace win
