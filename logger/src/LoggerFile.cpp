#include <logger/LoggerFile.h>

#include <logger/LoggerError.h>

#include "RegularFile.h"

#include <string>
#include <utility>

namespace logger {

namespace {

std::string ReasonText(LoggerErrorReason reason)
{
    switch (reason) {
    case LoggerErrorReason::Missing:
        return "no such logger file";
    case LoggerErrorReason::NoPermission:
        return "no permission to read logger file";
    case LoggerErrorReason::CannotOpen:
        return "cannot open logger file";
    case LoggerErrorReason::CannotRead:
        return "cannot read logger file";
    case LoggerErrorReason::Directory:
        return "a directory, not a logger file";
    case LoggerErrorReason::CharacterDevice:
        return "a character device, not a logger file";
    case LoggerErrorReason::BlockDevice:
        return "a block device, not a logger file";
    case LoggerErrorReason::Pipe:
        return "a pipe, not a logger file";
    case LoggerErrorReason::Socket:
        return "a socket, not a logger file";
    case LoggerErrorReason::SpecialFile:
        return "not a regular file";
    case LoggerErrorReason::TooShort:
        return "logger file shorter than its 4-byte header";
    case LoggerErrorReason::TooLarge:
        return "logger file larger than " + std::to_string(MaxFileSize) + " bytes";
    case LoggerErrorReason::NameTooLong:
        return "logger file name too long";
    case LoggerErrorReason::TooManyOpenFiles:
        return "too many open files to open logger file";
    }
    return "logger file error";
}

std::string Message(LoggerErrorReason reason, const std::filesystem::path &path)
{
    std::string text = ReasonText(reason);
    if (!path.empty()) {
        // UTF-8 on every platform, whatever the code page of a Windows system.
        const std::u8string name = path.u8string();
        text += ": ";
        text.append(name.begin(), name.end());
    }
    return text;
}

} // namespace

LoggerError::LoggerError(LoggerErrorReason reason, std::filesystem::path path)
    : std::runtime_error(Message(reason, path)), m_reason(reason), m_path(std::move(path))
{}

LoggerFile::LoggerFile(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes))
{
    if (m_bytes.size() < HeaderSize)
        throw LoggerError(LoggerErrorReason::TooShort, {});
    if (m_bytes.size() > MaxFileSize)
        throw LoggerError(LoggerErrorReason::TooLarge, {});
}

LoggerFile ReadLoggerFile(const std::filesystem::path &path)
{
    std::vector<std::uint8_t> bytes = detail::ReadRegularFile(path);
    try {
        return LoggerFile(std::move(bytes));
    } catch (const LoggerError &e) {
        throw LoggerError(e.reason(), path);
    }
}

} // namespace logger
