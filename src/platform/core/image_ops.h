// Helpers shared by the runtime core's image code (not part of the runtime's interface).
#pragma once

#include <cstdint>

namespace rt {

// Index of the palette entry nearest to (r, g, b), the lowest index winning ties.
int nearest_euclidean(const uint32_t* palette, int r, int g, int b);  // by squared RGB distance
int nearest_manhattan(const uint32_t* palette, int r, int g, int b);  // by the sum of |differences|

}  // namespace rt
