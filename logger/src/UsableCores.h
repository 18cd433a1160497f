#pragma once

#include <cstddef>

// How many cores the work may be split over: one source file per platform
// (posix/, windows/).
namespace logger::detail {

// The cores that this process may run on, which may be fewer than the
// machine has; 0 when that is unknown.
std::size_t UsableCores();

} // namespace logger::detail
