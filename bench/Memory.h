#pragma once

#include <cstddef>
#include <filesystem>

namespace bench {

// Heap bytes the evaluation result and the window's chart hold per record
// for `file`, printed with the goal of 150 bytes per record.
void PrintMemoryPerRecord(const std::filesystem::path &file, std::size_t records);

} // namespace bench
