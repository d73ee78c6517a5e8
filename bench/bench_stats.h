#pragma once

// Medians and the table rows that every benchmark prints. scripts/bench.sh
// gathers the lines that start with "|" into one table.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline std::string ms(double value)
{
    return fixed(value, value < 100 ? 1 : 0) + " ms";
}

inline std::string mib(double value)
{
    return fixed(value, 1) + " MiB";
}

// A difference in MiB, with its sign either way.
inline std::string mib_change(double value)
{
    return (value < 0 ? "" : "+") + mib(value);
}

inline std::string ratio(double value)
{
    return fixed(value, 2) + "x";
}

// One row: what was measured, Vellora's figure, the floor or reference it is
// judged against, the figure it is judged by, the target, and whether it was
// met (nothing for rows without a target).
inline void print_row(const std::string &name, const std::string &vellora, const std::string &floor,
                      const std::string &judged, const std::string &target, std::optional<bool> met)
{
    std::printf("| %s | %s | %s | %s | %s | %s |\n", name.c_str(), vellora.c_str(), floor.c_str(), judged.c_str(),
                target.c_str(),
                !met       ? "-"
                    : *met ? "met"
                           : "MISSED");
    std::fflush(stdout);
}

} // namespace bench
