// The median of samples already sorted in ascending order: the middle one
// for an odd count, the mean of the two middle ones for an even count.
// Every median the report prints or writes comes from here.
#ifndef APP_REPORT_SORTED_MEDIAN_H
#define APP_REPORT_SORTED_MEDIAN_H

#include <cstdint>

// count > 0.
inline double sorted_median(const double* sorted, int32_t count)
{
    const int32_t mid = count / 2;
    return count % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2.0;
}

#endif
