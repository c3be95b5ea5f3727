/*
 * Adds up the pages of all rows, active ones included, and returns inactive rows until the excess
 * over the limit is covered or none are left.
 */
#include "manager/gallery/model/NavMenuCleanupChoice.h"
#include <algorithm>

std::vector<int> chooseRowsToRelease(const std::vector<NavMenuRowPages>& rows, int limit, unsigned long now)
{
    int total = 0;
    std::vector<int> candidates;
    for (size_t i = 0; i < rows.size(); ++i) {
        total += rows[i].pages;
        if (rows[i].pages > 0 && !rows[i].active)
            candidates.push_back(static_cast<int>(i));
    }
    int excess = total - limit;
    std::vector<int> chosen;
    if (excess <= 0 || candidates.empty())
        return chosen;
    // Unsigned subtraction keeps the age right across a wrap: with 32 bits, now 5 and a last tick
    // of 4294967295 give 6.
    auto age = [&](int row) { return static_cast<unsigned long>(now - rows[row].lastActiveTick); };
    std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) { return age(a) > age(b); });
    for (int row : candidates) {
        if (excess < 1)
            break;
        // The last row may overshoot: an excess of 3 takes rows of 2 and 4 pages whole.
        excess -= rows[row].pages;
        chosen.push_back(row);
    }
    return chosen;
}
