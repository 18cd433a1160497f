// Writes the example recording: make_example [FILE], by default
// examples/ride.bin of the source tree.
#include "LoggerBytes.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    const char *path = argc > 1 ? argv[1] : LOGGERVIEW_EXAMPLE_RIDE;
    try {
        const std::vector<std::uint8_t> bytes = logger::test::LoggerBytes(
            logger::test::ExampleRideIntervalCode, logger::test::ExampleRide());
        logger::test::WriteBytes(path, bytes);
        std::printf("wrote %s (%zu bytes)\n", path, bytes.size());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_example: %s\n", error.what());
        return 1;
    }
    return 0;
}
