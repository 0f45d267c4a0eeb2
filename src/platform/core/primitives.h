// What each runtime build supplies to the shared runtime code: the few operations in which the
// real window and the headless runtime differ. Every rule of runtime.h that both follow is written
// once, in the shared code, over these. All of them are called on the game thread.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

struct Image;

// ---- Time ----
int64_t now_us();  // a monotonic clock, in microseconds
// Returns once now_us() has reached `deadline_us` (at once when it has). The real runtime ends the
// program here when a quit was requested; the headless clock simply moves on to the deadline.
void wait_until(int64_t deadline_us);

// ---- The screen ----
// The screen is now this image, or the 80 x 25 text screen for nullptr.
void show_screen(const Image* screen);
// display(): the screen image's indices and palette as they stand become the next frame; nullptr
// while the text screen shows. The real runtime holds the game here while it is paused.
void show_frame(const Image* screen);
void show_text_rows();  // the text screen's rows changed
void wait_for_key();    // end_program: until a key is typed (the headless runtime goes on at once)

// ---- Errors and the end ----
// The runtime error report: shows the title and text, and gives true for Yes.
bool ask_to_continue(int number, const std::string& title, const std::string& text);
enum class Ending { Quit, AfterKey, Error };  // quit_program, end_program, No in the report
// Ends the program with an exit code, once the shared code has closed the files: the real runtime
// ends the process, the headless one hands the end back to its caller.
[[noreturn]] void end_process(int code, Ending how);

}  // namespace rt
