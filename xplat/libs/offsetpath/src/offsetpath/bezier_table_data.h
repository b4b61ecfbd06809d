#pragma once
// The table of cubic handle shapes searched by LookupBezierCurve, in fixed point. In the frame where the apex
// of the end tangents is the origin and the ends are (1, 0) and (0, 1), an entry's cubic has handles at
// (u, 0) and (0, v). Its coordinates w0, w1 (and its row's w2) are the positions of its tangent lines in the
// three table directions, and N is the unit normal of the surface W(u, v) there. Entries exist only for
// w1 >= w0; the mirror case exchanges u and v, w0 and w1, N0 and N1.

#include <cstdint>

namespace offsetpath::bezier_table {

struct Entry {
    int32_t u, v, w0, w1, n0, n1, n2;  // units of 2^-30
};

struct Row {
    int32_t first;       // index of the row's first entry, its symmetric cubic
    int32_t count;       // number of entries
    int32_t entryScale;  // entry j has w1 - w0 = j * 2^16 / entryScale; 0 for a row of one entry
    int32_t w2;          // units of 2^-30
};

inline constexpr int kEntryCount = 605;
inline constexpr int kRowCount = 108;
// The three directions as pairs of words in units of 2^-30: x is the second word, y the negated first.
inline constexpr int32_t kDirectionWords[6] = {960383883, 480191942, 480191942, 960383883, 759250125, 759250125};
inline constexpr int32_t kFirstRowW2 = 189812531;  // sqrt 2 / 8
inline constexpr int32_t kRowScale = 13222618;     // round(2^16 * 856 / (3 sqrt 2))

extern const Entry te[kEntryCount];
extern const Row rows[kRowCount];

}  // namespace offsetpath::bezier_table
