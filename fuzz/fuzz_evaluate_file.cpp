// Writes arbitrary bytes to a file and evaluates it as the program does, in
// parts on several threads and in one part; the two results must be the
// same bit for bit, whatever the machine's cores.
#include <logger/EvaluationResult.h>
#include <logger/LoggerError.h>
#include <logger/LoggerFile.h>
#include <logger/Parallel.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The file that each input is written to, removed at the end.
class InputFile {
public:
    InputFile()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-input-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        Check(fd >= 0, "mkstemp");
        ::close(fd);
        m_path = pattern;
    }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    ~InputFile() { ::unlink(m_path.c_str()); }

    const std::filesystem::path &write(const std::uint8_t *data, std::size_t size) const
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        Check(fd >= 0, "open the input file");
        for (std::size_t written = 0; written < size;) {
            const ssize_t n = ::write(fd, data + written, size - written);
            Check(n > 0, "write the input file");
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
        return m_path;
    }

private:
    std::filesystem::path m_path;
};

logger::EvaluationResult Evaluated(const std::filesystem::path &path, std::size_t parts,
                                   bool showSpeed, bool showHeight, std::string_view separator)
{
    return logger::EvaluateLoggerFile(path, showSpeed, showHeight, separator, {},
                                      logger::Parallelism{parts});
}

void CheckSame(const logger::EvaluationResult &inParts, const logger::EvaluationResult &inOne)
{
    Check(inParts.rowCount == inOne.rowCount && inParts.rows.size() == inOne.rows.size(),
          "row counts");
    Check(inParts.statusTexts == inOne.statusTexts, "status texts");
    Check(std::memcmp(&inParts.sampleInterval, &inOne.sampleInterval, sizeof(double)) == 0,
          "sample interval bit for bit");
    Check(inParts.missing == inOne.missing, "missing samples");
    for (std::size_t i = 0; i < inOne.rows.size(); ++i) {
        const logger::ChartRow &a = inParts.rows[i];
        const logger::ChartRow &b = inOne.rows[i];
        Check(a.label == b.label.view(), "labels");
        Check(std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0,
              "cells bit for bit");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const InputFile file;
    const std::filesystem::path &path = file.write(data, size);
    if (size < logger::HeaderSize) {
        try {
            logger::EvaluateLoggerFile(path, true, true, ".");
        } catch (const logger::LoggerError &error) {
            Check(error.reason() == logger::LoggerErrorReason::TooShort, "short file: TooShort");
            return 0;
        }
        Check(false, "short file refused");
    }
    if (size > logger::MaxFileSize)
        return -1; // not worth adding to the corpus

    // The format ignores bytes 0, 2 and 3: they choose the part count (2 to
    // 8), the display flags and the separator.
    const std::size_t parts = 2 + data[0] % 7;
    const bool showSpeed = (data[2] & 1) != 0;
    const bool showHeight = (data[2] & 2) != 0;
    constexpr std::array<std::string_view, 3> separators{".", ",", "\u066B"};
    const std::string_view separator = separators[data[3] % separators.size()];
    CheckSame(Evaluated(path, parts, showSpeed, showHeight, separator),
              Evaluated(path, 1, showSpeed, showHeight, separator));
    return 0;
}
