// The colour manager's static tables: which inks each ink set has and in
// which order they stand in each list. Rows are {ink-set id, count, 12
// codes}; codes past the count are -1, and the last row has id -1.
#ifndef QZ_HALFTONE_JFKCLRMGRTABLES_H
#define QZ_HALFTONE_JFKCLRMGRTABLES_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

struct JFKInkRow {
  int32_t id;
  int32_t count;
  int32_t codes[12];
  constexpr JFKInkRow(int32_t rowId, int32_t n, std::initializer_list<int32_t> list)
      : id(rowId), count(n), codes{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1} {
    size_t i = 0;
    for (int32_t c : list) codes[i++] = c;
  }
};

// Dot-size counts of the special dot layouts: {id, dot code, count, counts}.
struct JFKDotRow {
  int32_t id;
  int32_t dotCode;
  int32_t count;
  int32_t sizes[12];
};

// Output colours: the planes of the colour conversion and their order.
inline constexpr JFKInkRow kJFKBaseOutputTable[] = {
    {0, 1, {0}},
    {1, 4, {1,2,3,0}},
    {2, 3, {1,2,3}},
    {3, 6, {1,2,3,0,4,5}},
    {4, 7, {1,2,3,0,4,5,6}},
    {5, 4, {1,2,3,0}},
    {6, 7, {1,2,3,0,4,5,7}},
    {7, 7, {1,2,3,0,8,9,10}},
    {8, 6, {1,2,3,0,8,9}},
    {9, 8, {1,2,3,0,4,5,7,11}},
    {10, 8, {1,2,3,12,8,9,10,13}},
    {11, 4, {1,2,3,0}},
    {12, 7, {1,2,3,0,8,14,10}},
    {13, 6, {1,2,3,0,8,14}},
    {14, 8, {1,2,3,12,8,14,10,13}},
    {15, 8, {1,2,3,0,4,5,14,15}},
    {16, 10, {1,2,3,0,4,5,7,11,14,15}},
    {17, 7, {1,2,3,0,15,14,10}},
    {18, 5, {1,2,3,12,13}},
    {19, 8, {1,2,3,12,15,14,10,13}},
    {20, 9, {1,2,3,0,4,5,14,15,16}},
    {24, 5, {1,2,3,0,17}},
    {25, 7, {1,2,3,0,4,5,17}},
    {26, 5, {1,2,3,0,18}},
    {27, 8, {1,2,3,0,8,14,9,10}},
    {28, 7, {1,2,3,12,4,5,13}},
    {29, 8, {1,2,3,0,4,5,14,7}},
    {30, 9, {1,2,3,0,4,5,14,7,19}},
    {31, 10, {1,2,3,0,4,5,14,7,16,19}},
    {33, 8, {1,2,3,0,15,14,10,16}},
    {34, 5, {1,2,3,0,16}},
    {35, 6, {1,2,3,0,16,10}},
    {36, 7, {1,2,3,0,16,20,10}},
    {37, 8, {1,2,3,12,4,5,7,13}},
    {38, 12, {1,2,3,12,4,5,7,11,14,15,9,13}},
    {39, 8, {1,2,3,0,4,5,7,16}},
    {40, 9, {1,2,3,12,4,5,7,11,13}},
    {41, 10, {1,2,3,12,4,5,14,15,9,13}},
    {42, 10, {1,2,3,12,4,5,7,21,11,13}},
    {43, 6, {1,2,3,0,8,7}},
    {44, 6, {1,2,3,0,8,7}},
    {45, 8, {1,2,3,0,8,14,9,7}},
    {46, 6, {1,2,3,0,14,15}},
    {47, 7, {1,2,3,0,8,15,16}},
    {48, 10, {1,2,3,0,4,5,7,14,8,16}},
    {49, 7, {1,2,3,0,4,5,22}},
    {-1, 0, {}},
};

// The order of the ink channels in the LUT resource (same ids, same order).
inline constexpr JFKInkRow kJFKLutTable[] = {
    {0, 1, {0}},
    {1, 4, {1,2,3,0}},
    {2, 3, {1,2,3}},
    {3, 6, {1,4,2,5,3,0}},
    {4, 7, {1,4,2,5,3,0,6}},
    {5, 4, {1,2,3,0}},
    {6, 7, {1,4,2,5,3,0,7}},
    {7, 7, {1,8,2,9,3,0,10}},
    {8, 6, {1,8,2,9,3,0}},
    {9, 8, {1,4,2,5,3,0,7,11}},
    {10, 8, {1,8,2,9,3,12,10,13}},
    {11, 4, {1,2,3,0}},
    {12, 7, {1,8,2,14,3,0,10}},
    {13, 6, {1,8,2,14,3,0}},
    {14, 8, {1,8,2,14,3,12,10,13}},
    {15, 8, {1,4,2,5,3,0,14,15}},
    {16, 10, {1,4,2,5,3,0,7,11,14,15}},
    {17, 7, {1,15,2,14,3,0,10}},
    {18, 5, {1,2,3,12,13}},
    {19, 8, {1,15,2,14,3,12,10,13}},
    {20, 9, {1,4,2,5,3,0,14,15,16}},
    {24, 5, {1,2,3,0,17}},
    {25, 5, {1,2,3,0,17}},
    {26, 4, {1,2,3,0}},
    {27, 8, {1,8,2,14,3,0,9,10}},
    {28, 5, {1,2,3,12,13}},
    {29, 8, {1,4,2,5,3,0,14,7}},
    {30, 9, {1,4,2,5,3,0,14,7,19}},
    {31, 10, {1,4,2,5,3,0,14,7,16,19}},
    {33, 8, {1,15,2,14,3,0,10,16}},
    {34, 5, {1,2,3,0,16}},
    {35, 6, {1,2,3,0,16,10}},
    {36, 7, {1,2,3,0,16,20,10}},
    {37, 8, {1,4,2,5,3,12,7,13}},
    {38, 12, {1,4,2,5,3,12,7,11,14,15,9,13}},
    {39, 8, {1,4,2,5,3,0,7,16}},
    {40, 9, {1,4,2,5,3,12,7,11,13}},
    {41, 10, {1,4,2,5,3,12,14,15,9,13}},
    {42, 10, {1,4,2,5,3,12,7,21,11,13}},
    {43, 6, {1,8,2,7,3,0}},
    {44, 6, {1,8,2,7,3,0}},
    {45, 8, {1,8,2,14,3,0,9,7}},
    {46, 6, {1,14,2,15,3,0}},
    {47, 7, {1,8,2,15,3,0,16}},
    {48, 10, {1,4,2,5,3,0,7,14,8,16}},
    {49, 7, {1,4,2,5,3,0,22}},
    {-1, 0, {}},
};

// Real outputs that differ from the output list (the upper-dot planes of
// inks 1 and 2 print inks 4 and 5).
inline constexpr JFKInkRow kJFKSpecialOutputTable[] = {
    {11, 6, {1, 2, 3, 0, 4, 5}},
    {44, 8, {1, 2, 3, 0, 4, 5, 8, 7}},
    {-1, 0, {}},
};

// Binarised planes that differ from the output list; 0x100 marks the upper
// plane of the ink in the low byte.
inline constexpr JFKInkRow kJFKSpecialHalftoneTable[] = {
    {11, 6, {1, 2, 3, 0, 257, 258}},
    {44, 8, {1, 2, 3, 0, 257, 258, 8, 7}},
    {-1, 0, {}},
};

inline constexpr JFKDotRow kJFKSpecialDotSizeTable[] = {
    {11, 34, 4, {5, 5, 3, 3}},
    {44, 34, 6, {5, 5, 3, 3, 3, 3}},
    {-1, -1, 0, {}},
};

// Every row's count equals the length of its code list.
template <size_t N>
constexpr bool JFKRowsCounted(const JFKInkRow (&rows)[N]) {
  for (const JFKInkRow& r : rows) {
    if (r.id == -1) return true;
    int32_t n = 0;
    while (n < 12 && r.codes[n] != -1) ++n;
    if (n != r.count) return false;
  }
  return false;  // no end row
}
static_assert(JFKRowsCounted(kJFKBaseOutputTable));
static_assert(JFKRowsCounted(kJFKLutTable));
static_assert(JFKRowsCounted(kJFKSpecialOutputTable));
static_assert(JFKRowsCounted(kJFKSpecialHalftoneTable));
static_assert(sizeof(kJFKBaseOutputTable) == sizeof(kJFKLutTable), "same ids in the same order");

#endif
