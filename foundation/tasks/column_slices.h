// Work over the columns of a page shared among a few threads. The columns are cut into consecutive
// slices; each slice is worked by one thread that writes only what belongs to its own slice, and the
// caller combines the slices' results in slice order, so that the answer is the same for any number of
// threads. A fatal stop thrown in a slice is thrown again on the calling thread once every slice ended.
#pragma once

#include <cstdint>
#include <functional>

// The threads that column work may use: 1 works every slice on the calling thread. 0 (the start) takes
// the machine's processors, at most kColumnThreadsMost.
inline constexpr int kColumnThreadsMost = 8;
void ColumnSlices_SetThreads(int threads);
int ColumnSlices_Threads();

// Starts making the threads that column work may use, when they are not there yet, and returns while
// they are made: work that is sure to come soon finds them ready. Work that comes first makes them too.
void ColumnSlices_StartThreads();

// Cuts [0, count) into at most ColumnSlices_Threads() slices of at least leastPerSlice items and calls
// work(slice, begin, end) for each, slice 0 on the calling thread; answers the number of slices (0 when
// count is 0). Slice k's range always lies before slice k + 1's.
int ColumnSlices_Run(int32_t count, int32_t leastPerSlice,
                     const std::function<void(int slice, int32_t begin, int32_t end)>& work);
