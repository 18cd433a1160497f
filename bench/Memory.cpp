#include "Memory.h"

#include "Windows.h"

#include "window/Form1.h"

#include <logger/EvaluationResult.h>

#include <cstdio>
#include <memory>

#include <malloc.h>

namespace bench {

namespace {

constexpr double GoalBytesPerRecord = 150;

// Bytes in use on the heap, mapped blocks included, over all arenas.
double HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

} // namespace

void PrintMemoryPerRecord(const std::filesystem::path &file, std::size_t records)
{
    auto window = std::make_unique<Form1>();
    ShowHidden(*window);
    PaintCompletely(*window);

    const double before = HeapInUse();
    const logger::EvaluationResult result = logger::EvaluateLoggerFile(file, true, true, ".");
    const double withResult = HeapInUse();
    // The window evaluates for itself and keeps its result's rows for the
    // next evaluation once they are shown.
    const bool loaded = LoadThroughDialog(*window, file);
    PaintCompletely(*window);
    const double withWindow = HeapInUse();

    const double n = static_cast<double>(records);
    const double resultBytes = (withResult - before) / n;
    const double windowBytes = (withWindow - withResult) / n;
    const double together = resultBytes + windowBytes;
    std::printf("\nMemory per record at %zu records (heap in use, mallinfo2):\n", records);
    if (!loaded) {
        std::printf("  the window could not load the file\n");
        return;
    }
    std::printf("  result %.1f B + window %.1f B = %.1f B  (<= %g)  %s\n", resultBytes,
                windowBytes, together, GoalBytesPerRecord,
                together <= GoalBytesPerRecord ? "met" : "NOT met");
}

} // namespace bench
