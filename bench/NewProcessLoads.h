#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace bench {

// Whether a process sets up the program's heap policy before anything else.
enum class HeapPolicy { Default, Program };

// Seconds of each of `loads` loads of `file` through the window's load
// command, evaluation, display and paint, in a new process of this program:
// the first load there meets fresh pages, the later ones memory the first
// one freed.
std::vector<double> TimeLoadsInNewProcess(const std::filesystem::path &file, std::size_t loads,
                                          HeapPolicy policy);

// The new process's side: "--time-loads FILE LOADS POLICY" in argv. Returns
// the exit code, or -1 for a command line of another kind.
int RunTimedLoads(int argc, char *argv[]);

} // namespace bench
