#pragma once

#include "LoggerBytes.h"
#include "StarvedThreads.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace logger::test {

// The starter's setting by name in test names and messages.
inline void PrintTo(ThreadStarts starts, std::ostream *out)
{
    switch (starts) {
    case ThreadStarts::Succeed:
        *out << "all thread starts succeed";
        return;
    case ThreadStarts::AllFail:
        *out << "all thread starts fail";
        return;
    case ThreadStarts::EverySecondFails:
        *out << "every second thread start fails";
        return;
    }
}

// The conversion of a count in its fixed order: two multiplications.
inline double Converted(int count)
{
    return (static_cast<double>(count - 512) * 0.13) * 9.807;
}

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // A random name that no other test has taken: only the process that
        // creates the folder gets true.
        std::random_device seed;
        std::mt19937_64 random(std::uint64_t{seed()} << 32 | seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = std::filesystem::temp_directory_path()
                     / ("logger-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_path)) {
                std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
                return;
            }
        }
        throw std::runtime_error("no fresh temporary folder");
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path &path() const { return m_path; }

    std::filesystem::path write(const std::string &name,
                                const std::vector<std::uint8_t> &bytes) const
    {
        const std::filesystem::path file = m_path / name;
        WriteBytes(file, bytes);
        return file;
    }

private:
    std::filesystem::path m_path;
};

} // namespace logger::test
