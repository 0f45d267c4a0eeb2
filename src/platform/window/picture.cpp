// The picture in the window: the newest frame (or the text screen) kept in GL textures and drawn
// into the window whenever it changed, the window's size changed, or the window was exposed. A
// frame identical to the one shown costs a comparison and nothing more: on the attract screens most
// frames are.
//
// Frames arrive as palette indices. Where the driver has shaders (GL 3.0), the indices go up as an
// 8-bit texture and the palette as a 256 x 1 texture, and a fragment shader looks each colour up.
// Smoothing must blend colours, not indices: for a smoothed picture the shader first writes the
// colours into an RGBA texture of the picture's size (through a framebuffer object), which is then
// drawn filtered, as any RGBA picture is. Without shaders the runtime turns the changed rows into
// RGBA itself and uploads those. The text screen always goes up as RGBA. Every texture is clamped
// to its edges, so that filtering never blends one edge of the picture into the other.
//
// Only the rows that changed are uploaded. In play they are about half the window (the sky and the
// head-up display stand still), so where the driver can copy a band of the back buffer to the
// screen (GLX_MESA_copy_sub_buffer: software rendering, where drawing costs most) only the band of
// the window over them is drawn and copied; the back buffer then always holds the whole picture.
// Elsewhere each change draws the whole window and swaps the buffers.
#include <GL/glew.h>
// GLEW comes first: it replaces the GL header that freeglut and GLX would include.
#include <GL/freeglut.h>
#include <GL/glxew.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sstream>

#include "platform/window/fit.h"
#include "platform/window/window_runtime.h"

namespace win {

PictureSettings picture_settings;

namespace {

// A run of rows [begin, end): of the picture, or of the window counted from its top.
struct Rows {
  int begin = 0;
  int end = 0;
  bool empty() const { return begin >= end; }
  int count() const { return end - begin; }
  void add(Rows other) {
    if (other.empty()) return;
    *this = empty() ? other : Rows{std::min(begin, other.begin), std::max(end, other.end)};
  }
};

const char* const VERTEX_SHADER = R"(#version 130
out vec2 position;
void main() {
  position = gl_MultiTexCoord0.xy;
  gl_Position = gl_Vertex;
})";

// Nearest texel of the indices, its colour from the palette.
const char* const FRAGMENT_SHADER = R"(#version 130
uniform sampler2D indices;
uniform sampler2D palette;
in vec2 position;
void main() {
  int index = int(texture(indices, position).r * 255.0 + 0.5);
  gl_FragColor = texelFetch(palette, ivec2(index, 0), 0);
})";

struct Picture {
  bool copy_band = false;  // bands copied to the screen; else the whole window swapped
  GLuint program = 0;  // 0: no shaders, RGBA uploads
  GLuint index_texture = 0;
  GLuint palette_texture = 0;
  GLuint colour_texture = 0;  // RGBA at the picture's size: the text screen, uploads, or the shader's colours
  GLuint framebuffer = 0;     // draws into colour_texture
  int width = 0;
  int height = 0;
  bool text = false;
  std::vector<uint8_t> indices;  // the frame shown
  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> rgba;     // without shaders: the frame's colours
  Rows stale_colours;            // with shaders: rows of colour_texture behind the indices
  Rows damage;                   // picture rows not yet drawn into the window
  bool damage_all = false;       // the whole window is to be drawn
  int shown_width = 0;           // the window size the buffers had at the last swap
  int shown_height = 0;
};
Picture picture;

GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  glDeleteShader(shader);
  return 0;
}

// The palette look-up program, or 0 when the driver cannot build it.
GLuint palette_program() {
  const GLuint vertex = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
  GLuint program = 0;
  if (vertex != 0 && fragment != 0) {
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) {
      glUseProgram(program);
      glUniform1i(glGetUniformLocation(program, "indices"), 0);  // texture units
      glUniform1i(glGetUniformLocation(program, "palette"), 1);
      glUseProgram(0);
    } else {
      glDeleteProgram(program);
      program = 0;
    }
  }
  glDeleteShader(vertex);  // ignores 0; a linked program keeps what it needs
  glDeleteShader(fragment);
  return program;
}

GLuint new_texture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

void resize_textures(int width, int height) {
  picture.width = width;
  picture.height = height;
  glBindTexture(GL_TEXTURE_2D, picture.colour_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  if (picture.program == 0) return;
  glBindTexture(GL_TEXTURE_2D, picture.index_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.colour_texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void upload_palette() {
  static const auto identity = [] {
    std::array<uint8_t, 256> all;
    std::iota(all.begin(), all.end(), 0);
    return all;
  }();
  uint8_t colours[256 * 4];
  rt::indices_to_rgba(identity.data(), identity.size(), picture.palette.data(), colours);
  glBindTexture(GL_TEXTURE_2D, picture.palette_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, colours);
}

// The first and last rows in which two frames of the same size differ (none when identical).
Rows changed_rows(const std::vector<uint8_t>& now, const std::vector<uint8_t>& before, int width, int height) {
  const auto same = [&](int y) {
    return std::memcmp(&now[static_cast<size_t>(y) * width], &before[static_cast<size_t>(y) * width], width) == 0;
  };
  Rows rows{0, height};
  while (rows.begin < height && same(rows.begin)) ++rows.begin;
  if (rows.begin == height) return {};
  while (same(rows.end - 1)) --rows.end;
  return rows;
}

// The rows' indices (with shaders) or colours (without) into their texture.
void upload_rows(Rows rows) {
  const size_t first = static_cast<size_t>(rows.begin) * picture.width;
  if (picture.program != 0) {
    glBindTexture(GL_TEXTURE_2D, picture.index_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.begin, picture.width, rows.count(), GL_RED, GL_UNSIGNED_BYTE,
                    &picture.indices[first]);
    picture.stale_colours.add(rows);
    return;
  }
  picture.rgba.resize(picture.indices.size() * 4);
  rt::indices_to_rgba(&picture.indices[first], static_cast<size_t>(rows.count()) * picture.width,
                      picture.palette.data(), &picture.rgba[first * 4]);
  glBindTexture(GL_TEXTURE_2D, picture.colour_texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.begin, picture.width, rows.count(), GL_RGBA, GL_UNSIGNED_BYTE,
                  &picture.rgba[first * 4]);
}

// One quad over the whole viewport, texture row 0 (the picture's first row) at the top; drawing
// into colour_texture, whose row 0 is at the bottom, it goes at the bottom.
void draw_quad(bool first_row_at_bottom) {
  const float top = first_row_at_bottom ? -1 : 1;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(-1, top);
  glTexCoord2f(1, 0); glVertex2f(1, top);
  glTexCoord2f(1, 1); glVertex2f(1, -top);
  glTexCoord2f(0, 1); glVertex2f(-1, -top);
  glEnd();
}

void draw_through_palette(bool into_colour_texture) {
  glUseProgram(picture.program);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, picture.palette_texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture.index_texture);
  draw_quad(into_colour_texture);
  glUseProgram(0);
}

void draw_colours(bool smooth) {
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glBindTexture(GL_TEXTURE_2D, picture.colour_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glEnable(GL_TEXTURE_2D);
  draw_quad(false);
  glDisable(GL_TEXTURE_2D);
}

// With shaders, brings the stale rows of colour_texture up to date from the indices.
void refresh_colours() {
  const Rows rows = picture.stale_colours;
  if (rows.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  glViewport(0, 0, picture.width, picture.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, rows.begin, picture.width, rows.count());
  draw_through_palette(true);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  picture.stale_colours = {};
}

// The window rows that show the changed picture rows, with one picture row more on each side
// (filtering reads the neighbours), within the picture's place in the window.
Rows window_rows(const Viewport& view, Rows changed) {
  const auto window_row = [&](int row) {
    return view.y + static_cast<int>(static_cast<int64_t>(row) * view.height / picture.height);
  };
  const int top = window_row(std::max(changed.begin - 1, 0));
  const int bottom = window_row(std::min(changed.end + 2, picture.height));
  return {std::max(top, view.y), std::min(bottom, view.y + view.height)};
}

// Draws the window rows `rows` of the picture placed at `view`; the whole window clears the bars too.
void draw(const Viewport& view, Rows rows, int client_width, int client_height, bool smooth) {
  const bool through_palette = picture.program != 0 && !picture.text;
  if (through_palette && smooth) refresh_colours();
  glViewport(0, 0, client_width, client_height);
  if (rows.begin == 0 && rows.end == client_height) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);  // the bars around the picture are black
  } else {
    glEnable(GL_SCISSOR_TEST);  // the bars lie outside the band and stay as they are
    glScissor(0, client_height - rows.end, client_width, rows.count());
  }
  glViewport(view.x, client_height - view.y - view.height, view.width, view.height);
  if (through_palette && !smooth) {
    draw_through_palette(false);
  } else {
    draw_colours(smooth);
  }
  glDisable(GL_SCISSOR_TEST);
}

// Whether the GLX of this display offers an extension. GLEW's flags are not enough: they follow
// the client library, which names extensions that this display's driver may not have.
bool has_glx_extension(const std::string& name) {
  Display* display = glXGetCurrentDisplay();
  const char* all = glXQueryExtensionsString(display, DefaultScreen(display));
  std::istringstream words(all != nullptr ? all : "");
  for (std::string word; words >> word;) {
    if (word == name) return true;
  }
  return false;
}

}  // namespace

void init_picture() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of indices are as long as the picture is wide
  picture.copy_band = picture_settings.copy_band && GLXEW_MESA_copy_sub_buffer &&
                      has_glx_extension("GLX_MESA_copy_sub_buffer");
  picture.colour_texture = new_texture();
  if (picture_settings.palette_shader && GLEW_VERSION_3_0) picture.program = palette_program();
  if (picture.program == 0) return;
  picture.index_texture = new_texture();
  picture.palette_texture = new_texture();
  glGenFramebuffers(1, &picture.framebuffer);
}

bool picture_take_frame(const Frame& frame) {
  if (frame.width < 1 || frame.height < 1) return false;  // nothing to show
  const bool resized = frame.width != picture.width || frame.height != picture.height;
  const bool new_palette = resized || picture.text || frame.palette != picture.palette;
  if (resized) resize_textures(frame.width, frame.height);
  const Rows rows = new_palette ? Rows{0, frame.height}
                                : changed_rows(frame.indices, picture.indices, frame.width, frame.height);
  if (rows.empty()) return false;
  picture.text = false;
  picture.indices.resize(frame.indices.size());
  const size_t first = static_cast<size_t>(rows.begin) * frame.width;
  std::copy(frame.indices.begin() + first, frame.indices.begin() + rows.end * frame.width,
            picture.indices.begin() + first);
  picture.palette = frame.palette;
  if (new_palette && picture.program != 0) upload_palette();
  upload_rows(rows);
  if (new_palette) {
    picture_redraw();
  } else {
    picture.damage.add(rows);
  }
  return true;
}

void picture_take_text(const std::vector<uint32_t>& pixels) {
  if (picture.width != TEXT_WIDTH || picture.height != TEXT_HEIGHT) resize_textures(TEXT_WIDTH, TEXT_HEIGHT);
  picture.text = true;
  glBindTexture(GL_TEXTURE_2D, picture.colour_texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TEXT_WIDTH, TEXT_HEIGHT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  picture_redraw();
}

int picture_width() { return picture.width; }
int picture_height() { return picture.height; }

bool picture_changed() { return picture.width > 0 && (picture.damage_all || !picture.damage.empty()); }

void picture_redraw() {
  picture.damage_all = true;
  picture.damage = {};
}

void present_picture(int client_width, int client_height, bool keep_aspect, bool smooth) {
  if (!picture_changed() || client_width < 1 || client_height < 1) return;
  const Viewport view = fit_picture(picture.width, picture.height, client_width, client_height, keep_aspect);
  const Rows whole{0, client_height};
  Rows rows = picture.damage_all || !picture.copy_band ? whole : window_rows(view, picture.damage);
  if (picture.copy_band && (client_width != picture.shown_width || client_height != picture.shown_height)) {
    // The buffers take a new window size only at a swap: swap once, then draw everything into the
    // new back buffer, which copying leaves as it is from then on.
    glutSwapBuffers();
    picture.shown_width = client_width;
    picture.shown_height = client_height;
    rows = whole;
  }
  draw(view, rows, client_width, client_height, smooth);
  if (picture.copy_band) {
    glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), 0, client_height - rows.end, client_width,
                         rows.count());
  } else {
    glutSwapBuffers();
  }
  picture.damage = {};
  picture.damage_all = false;
}

}  // namespace win
