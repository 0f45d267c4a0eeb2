// The star field: a full-canvas background with two of three twinkle layers over it; the layer
// left out changes once a second. Drawing it is also the frame's clear.
#include "game/course/course.h"
#include "game/game_state/game_state.h"
#include "platform/runtime.h"

void update_stars() {
  stars.twinkle_timer += 1;
  if (stars.twinkle_timer >= game.fps) {
    stars.twinkle_timer = 0;
    stars.phase += 1;
    if (stars.phase == 4) stars.phase = 1;
  }
}

void draw_stars() {
  put_image_stretch(stars.layer1, canvas);  // no clear colour: covers every canvas pixel
  switch (stars.phase) {
    case 1:
      put_image_stretch(stars.layer3, canvas);
      put_image_stretch(stars.layer4, canvas);
      break;
    case 2:
      put_image_stretch(stars.layer2, canvas);
      put_image_stretch(stars.layer4, canvas);
      break;
    case 3:
      put_image_stretch(stars.layer2, canvas);
      put_image_stretch(stars.layer3, canvas);
      break;
    default:
      break;  // no twinkle layer outside phases 1-3
  }
}
