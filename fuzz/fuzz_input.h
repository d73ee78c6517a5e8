#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vellora::fuzz {

// Tool output as the runners hand it on: decoded UTF-8, invalid bytes
// replaced (the runners refuse such output before any reader sees it).
inline QString input_text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the run with a report that libFuzzer records as a crash.
[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

} // namespace vellora::fuzz
