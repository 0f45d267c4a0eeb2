// The list discipline shared by the shots and bombs, the enemies and the explosions: live entries
// 0 to count - 1, new entries appended at the count, a removal moving the last entry into the
// freed slot.
#pragma once

#include <cstdint>

// Whether a list still has a free slot for one more entry.
template <typename List>
bool has_room(const List&, int16_t count) {
  return count <= List::upper();
}

// Copies the last live entry over entry i (onto itself when i is the last) and shortens the list.
template <typename List>
void remove_entry(List& list, int16_t& count, int i) {
  list[i] = list[count - 1];
  count = static_cast<int16_t>(count - 1);
}

