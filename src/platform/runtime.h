// The one seam between the game and the runtime below it.
//
// The game includes this header and nothing of the window system, OpenGL or the sound library.
// Two runtimes implement it: the real one (a freeglut window on the main thread, OpenAL sound)
// and the headless one that tests and tools use (frames kept in memory, keys held by a script).
// Every call here is made from the game thread. Failures are given per call: a handle of -1 or
// 0, a neutral value, or a runtime error (raise_error) shown in the error report. An operation
// that can raise one takes the caller's place as its last argument, filled in by default, so
// that the report names the line of the game's statement that failed.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

using Where = std::source_location;

// ---- What the game provides ----
void run_game();            // the real runtime starts it on the game thread; never returns
void clear_shared_state();  // the game's shared records zeroed, as at program start; every headless run starts with it

// ---- Images: 8-bit palette images named by negative handles; 0 names the screen image ----
int32_t new_image(int width, int height, int bits, Where where = Where::current());  // all pixels 0, default palette, no clear colour; size < 1: error 5, -1
int32_t load_image_file(const std::string& path, int bits);  // PNG mapped to the default palette; -1 when missing or undecodable
int rgb(int r, int g, int b);  // index of the destination palette's nearest entry (sum of absolute differences)
void set_clear_color(int index, int32_t handle);  // source pixels of this index are skipped by put_image
void set_dest(int32_t handle);  // the image that drawing writes to
void set_source(int32_t handle);  // the image that point_pixel reads
void put_image(int32_t src, int dx, int dy);  // whole source 1:1 into the destination at (dx, dy), clipped
void put_image(int32_t src, int dx, int dy, int sx1, int sy1, int sx2, int sy2);  // inclusive source rectangle 1:1, clipped
void put_image_stretch(int32_t src, int32_t dest);  // whole source stretched over the whole of dest (nearest neighbour)
void put_image_stretch(int32_t src, int32_t dest, int sx1, int sy1, int sx2, int sy2);  // source rectangle stretched over dest
double point_pixel(double x, double y);  // index at the rounded point of the source image; -1 outside it
uint32_t get_palette_color(int index, int32_t handle, Where where = Where::current());  // 0xAARRGGBB with alpha 255; index outside 0-255: error 5, gives 0
void set_palette_color(int index, uint32_t colour, int32_t handle, Where where = Where::current());  // index outside 0-255: error 5, stores nothing
void clear_screen();  // every pixel of the destination becomes index 0
void draw_line(int x1, int y1, int x2, int y2, int colour);  // filled box between the corners (either order), clipped

// ---- Screen and window ----
int32_t desktop_width();  // primary display width in pixels
int32_t desktop_height();  // primary display height in pixels
void set_screen(int32_t handle, Where where = Where::current());  // an image becomes the window's screen; 0 switches to the 80 x 25 text screen
void display();  // hands the screen image and its palette to the window as the next frame
void limit_fps(double rate);  // paces the calling loop to `rate` frames per second
void delay(double seconds);  // waits; the window stays served
void screen_move_centre();  // centres the window on the desktop once it exists; nothing in full screen
void allow_fullscreen(bool square_pixels, bool smooth);  // Alt+Enter toggles aspect-keeping full screen
void title(const std::string& text);  // the window's title
void icon();  // waits for the window, then gives it the program's icon (large and small)
void print_string(const std::string& text, bool end_line);  // text screen: writes at the cursor, on a new row if it would not fit
void print_make_fit(const std::string& text);  // text screen: as print_string without ending the line
[[noreturn]] void end_program();  // "Press any key to continue" on row 25, waits for a key, exits 0
[[noreturn]] void quit_program();  // ends at once with exit code 0: files closed, sound stopped, window closed

// ---- Keyboard ----
// A key is held under a code: a character under its character code (a letter typed with Shift or
// Caps Lock under its capital), a cursor or other extended key under 256 x its PC scan code.
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_UP = 72 * 256;     // 18432
constexpr int KEY_LEFT = 75 * 256;   // 19200
constexpr int KEY_RIGHT = 77 * 256;  // 19712
constexpr int KEY_DOWN = 80 * 256;   // 20480
// -1 while the key of that code is held, else 0. A key pressed and released again before the game
// looked still counts as held until the next frame is handed over.
int16_t key_down(int code);
void key_clear();  // empties the typed-character buffer; held keys stay held

// ---- Time and random numbers ----
float timer();  // seconds since midnight, in steps of 1/18.2 s
void randomize(double seed);  // reseeds bits 8-23 of the 24-bit generator state
float rnd();  // next number in [0, 1)

// ---- Sound: positive handles, 0 for a failed load; every operation on handle 0 does nothing ----
int32_t sound_open(const std::string& path);  // decodes the whole Ogg Vorbis file; 0 when it cannot, or without audio output
void sound_play(int32_t handle);  // plays once from the start (a looping sound stops looping instead)
void sound_loop(int32_t handle);  // loops from the start (a looping sound goes on undisturbed)
void sound_stop(int32_t handle);  // stops and rewinds

// ---- Files, by number (1 up); failures raise runtime errors ----
int free_file_number();  // lowest number not in use
bool file_exists(const std::string& path);  // an existing regular file (not a folder, pipe or device)
void open_file_binary(const std::string& path, int number, Where where = Where::current());  // read+write, else read, else write; creates a missing file; error 70, also for what is not a regular file
void open_file_input(const std::string& path, int number, Where where = Where::current());  // text reading of the first 64 KB; error 53 when missing, 70 when refused or not a regular file
void open_file_output(const std::string& path, int number, Where where = Where::current());  // text writing, following a link where no other user may have planted it; error 70 when the file or folder refuses it or it is not a regular file
int32_t file_length(int number, Where where = Where::current());  // size in bytes; error 52 when not open, 6 when past 32 bits
std::string spaces(int32_t count, Where where = Where::current());  // a text of `count` spaces; "" after error 7 when memory is short, 5 when count < 0
void get_string_from_file(int number, std::string& text, Where where = Where::current());  // fills text from the current position; error 52 when not open
int16_t input_number_from_file(int number, Where where = Where::current());  // next number (errors 62 at end, 6 out of range, 52 not open); 0 on error
void print_to_file(int number, const std::string& text, Where where = Where::current());  // writes text, a space and CR LF; error 52 when not open, else the write's (61 disk full)
void close_file(int number, Where where = Where::current());  // a number that is not open is passed over; output replaces its file only if every write succeeded (or, where the folder refuses a new file, rewrites the old one in place)

// ---- Runtime errors ----
constexpr int ERROR_ILLEGAL_FUNCTION_CALL = 5;
constexpr int ERROR_OVERFLOW = 6;
constexpr int ERROR_OUT_OF_MEMORY = 7;
constexpr int ERROR_SUBSCRIPT_OUT_OF_RANGE = 9;
constexpr int ERROR_BAD_FILE_NUMBER = 52;
constexpr int ERROR_FILE_NOT_FOUND = 53;
constexpr int ERROR_BAD_FILE_MODE = 54;
constexpr int ERROR_FILE_ALREADY_OPEN = 55;
constexpr int ERROR_DEVICE_IO = 57;
constexpr int ERROR_DISK_FULL = 61;
constexpr int ERROR_INPUT_PAST_END = 62;
constexpr int ERROR_PERMISSION_DENIED = 70;
// Raises runtime error `number`. With an error trap set the trap's handler runs instead of the
// report; otherwise the report asks "Continue?": Yes returns (the caller gives the neutral result),
// No ends the program.
void raise_error(int number, Where where = Where::current());
using ErrorTrap = void (*)(int number);
void set_error_trap(ErrorTrap handler);  // while set, errors go to the handler and are not reported
void clear_error_trap();
