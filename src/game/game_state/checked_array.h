// Fixed arrays whose every access is checked against the bounds. An index outside them raises
// runtime error 9 ("Subscript out of range") and, if the player goes on, uses element 0.
#pragma once

#include "platform/runtime.h"

template <typename T, int UPPER>
struct CheckedArray {
  T items[UPPER + 1] = {};

  static constexpr int upper() { return UPPER; }

  T& operator[](int i) { return items[check(i)]; }
  const T& operator[](int i) const { return items[check(i)]; }

 private:
  static int check(int i) {
    if (i < 0 || i > UPPER) {
      raise_error(9);
      return 0;
    }
    return i;
  }
};

// A two-index array, (0..UPPER1, 0..UPPER2), checked on both indices.
template <typename T, int UPPER1, int UPPER2>
struct CheckedArray2 {
  CheckedArray<CheckedArray<T, UPPER2>, UPPER1> rows;

  T& operator()(int i, int j) { return rows[i][j]; }
  const T& operator()(int i, int j) const { return rows[i][j]; }
};
