// Fixed arrays whose every access is checked against the bounds. An index outside them raises
// runtime error 9 ("Subscript out of range") and, if the player goes on, uses element 0.
#pragma once

#include "platform/runtime.h"

// An index that remembers where in the game it was written, so that the error report names the
// game's own line rather than this header's.
struct Subscript {
  int value;
  Where where;
  Subscript(int index, Where at = Where::current()) : value(index), where(at) {}  // implicit: a[i]
};

template <typename T, int UPPER>
struct CheckedArray {
  T items[UPPER + 1] = {};

  static constexpr int upper() { return UPPER; }

  T& operator[](Subscript i) { return items[check(i)]; }
  const T& operator[](Subscript i) const { return items[check(i)]; }

 private:
  static int check(Subscript i) {
    if (i.value < 0 || i.value > UPPER) {
      raise_error(ERROR_SUBSCRIPT_OUT_OF_RANGE, i.where);
      return 0;
    }
    return i.value;
  }
};

// A two-index array, (0..UPPER1, 0..UPPER2), checked on both indices.
template <typename T, int UPPER1, int UPPER2>
struct CheckedArray2 {
  CheckedArray<CheckedArray<T, UPPER2>, UPPER1> rows;

  T& operator()(int i, int j, Where where = Where::current()) { return rows[{i, where}][{j, where}]; }
  const T& operator()(int i, int j, Where where = Where::current()) const { return rows[{i, where}][{j, where}]; }
};
