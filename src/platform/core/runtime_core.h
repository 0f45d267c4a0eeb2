// What the shared runtime code offers the two runtime builds (real window and headless).
// The game never includes this: it sees only runtime.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// An 8-bit palette image. Pixels are row-major, one palette index a byte.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint32_t palette[256] = {};  // 0xAARRGGBB
  int clear = -1;              // clear colour index, -1 for none
};

// The standard VGA default palette, 6-bit components widened to 8 bits.
const uint32_t* default_palette();

// The image behind a handle (0 = the screen image); nullptr for a handle that names no image.
Image* image_of(int32_t handle);
// The handle of the screen image set by set_screen, 0 before any (or while the text screen shows).
int32_t screen_image_handle();
// Records the image that set_screen made the screen (0 while the text screen shows).
void set_screen_image(int32_t handle);
// Forgets every image, the screen, destination and source (headless runs start afresh with it).
void reset_images();

// Writes width x height RGBA bytes (R, G, B, A in memory order) of the image through its palette.
void image_to_rgba(const Image& image, uint8_t* out);
// The same for `count` indices through a palette of 256 0xAARRGGBB colours (alpha written as 255).
void indices_to_rgba(const uint8_t* indices, size_t count, const uint32_t* palette, uint8_t* out);

// ---- Held-key table, fed by the window thread (or the headless script) ----
// Key events: a press holds the key under `code` and latches it (see key_down), a release lets it go.
void key_press(int code);
void key_release(int code);
// A script's exact state: held or not from now on, without a latch.
void key_set(int code, bool held);
void keys_looked_at();  // a frame was handed over: latches the game has looked at end
void key_release_all();  // every key released, every latch gone
// A press also counts as a typed key (see take_typed_key) until key_clear empties that buffer.
bool take_typed_key();  // true, and forgets it, when a key was typed since the last key_clear

// ---- Time of day ----
// The value timer() gives at `seconds` since midnight: whole steps of 1/18.2 s.
float timer_from_seconds(double seconds);

// ---- The 80 x 25 text screen (set_screen(0)), kept here for both builds to show ----
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
void text_screen_clear();  // blank rows, cursor at row 1, column 1
// Writes at the cursor; a text that would pass column 80 while the cursor is not in column 1
// starts on the next row.
void text_screen_print(const std::string& text, bool end_line);
void text_screen_put(int row, int column, const std::string& text);  // at a place; the cursor stays
std::vector<std::string> text_screen_rows();  // 25 rows of 80 characters (a copy, safe from any thread)

// ---- Random generator state, for a fresh start ----
void reset_random();

// ---- Frame pacing ----
void reset_frame_limiter();  // the next limit_fps call starts a new schedule

// ---- Files ----
void close_all_files();  // as close_file on every open number
// Removes the temporary file of every save in progress, so that a program that ends meanwhile
// leaves none behind; the files they were to replace stay as they were. Safe from any thread while
// the game thread saves: a save whose temporary file went ends without replacing anything.
void remove_unfinished_save();

// ---- Runtime errors and the end ----
// Title and text of the report for error `number` raised at `line`, as the dialog shows them.
std::string error_title(int number);
std::string error_text(int number, unsigned line);
std::string error_description(int number);
// The program's file name, shown in the report's title.
void set_program_name(const std::string& name);

enum class Ending;
// Every end of the program: the files closed, then the runtime ends it (see end_process).
[[noreturn]] void end_with(int code, Ending how);

}  // namespace rt
