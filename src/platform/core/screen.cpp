// The screen: an image, or the 80 x 25 text screen, and the hand-over of its frames.
#include "platform/core/primitives.h"
#include "platform/core/runtime_core.h"
#include "platform/runtime.h"

void set_screen(int32_t handle, Where where) {
  if (handle == 0) {
    rt::set_screen_image(0);
    rt::text_screen_clear();
    rt::show_screen(nullptr);
    return;
  }
  const rt::Image* image = rt::image_of(handle);
  if (image == nullptr) {
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL, where);  // not an image: the screen stays as it is
    return;
  }
  rt::set_screen_image(handle);
  rt::show_screen(image);
}

void display() {
  rt::keys_looked_at();
  rt::show_frame(rt::image_of(0));
}
