#include "RegularFile.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace logger::detail {

namespace {

// The reason for a GetLastError() of CreateFileW.
LoggerErrorReason OpenFailure(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: // a file where the path needs a folder
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return LoggerErrorReason::Missing;
    case ERROR_ACCESS_DENIED:
        return LoggerErrorReason::NoPermission;
    case ERROR_FILENAME_EXCED_RANGE:
        return LoggerErrorReason::NameTooLong;
    case ERROR_TOO_MANY_OPEN_FILES:
        return LoggerErrorReason::TooManyOpenFiles;
    default:
        return LoggerErrorReason::CannotOpen;
    }
}

bool IsDriveLetter(wchar_t letter)
{
    return (letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z');
}

// What a device name of the device namespace (the part after \\.\) names: a
// named pipe, a disk or volume ("PhysicalDrive0", "C:"), or else one of the
// character devices that the reserved names stand for (NUL, CON, COM1,
// CONIN$, ...).
LoggerErrorReason DeviceKind(std::wstring_view device)
{
    const auto startsWithNoCase = [device](std::wstring_view prefix) {
        return device.size() >= prefix.size()
               && std::equal(prefix.begin(), prefix.end(), device.begin(),
                             [](wchar_t a, wchar_t b) { return ::towlower(a) == ::towlower(b); });
    };
    if (startsWithNoCase(L"pipe\\"))
        return LoggerErrorReason::Pipe;
    if (startsWithNoCase(L"PhysicalDrive")
        || (device.size() == 2 && IsDriveLetter(device[0]) && device[1] == L':'))
        return LoggerErrorReason::BlockDevice;
    return LoggerErrorReason::CharacterDevice;
}

// What kind of device the path names, made absolute the way CreateFileW
// would (NUL, CON, COM1, CONIN$, a pipe, a disk), or nullopt for a file on a
// drive or a share. Windows itself turns its reserved names into \\.\NAME
// (which of them in a folder depends on its version), so nothing needs to be
// opened to tell: opening some devices, such as a serial port, can wait.
std::optional<LoggerErrorReason> NamedDevice(const std::filesystem::path &path)
{
    const std::wstring &name = path.native();
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return std::nullopt; // CreateFileW tells what is wrong with the name
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length); // the size needed, with the terminating zero
    }
    std::wstring_view rest(full);
    if (!rest.starts_with(L"\\\\.\\") && !rest.starts_with(L"\\\\?\\"))
        return std::nullopt;
    rest.remove_prefix(4);
    const bool onDrive = rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == L':'
                         && (rest[2] == L'\\' || rest[2] == L'/');
    const bool onShare = rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u')
                         && (rest[1] == L'N' || rest[1] == L'n')
                         && (rest[2] == L'C' || rest[2] == L'c') && rest[3] == L'\\';
    if (onDrive || onShare)
        return std::nullopt;
    return DeviceKind(rest);
}

// What an opened handle that is no file on a disk is.
LoggerErrorReason HandleKind(DWORD fileType)
{
    switch (fileType) {
    case FILE_TYPE_CHAR:
        return LoggerErrorReason::CharacterDevice;
    case FILE_TYPE_PIPE: // sockets too
        return LoggerErrorReason::Pipe;
    default:
        return LoggerErrorReason::SpecialFile;
    }
}

// Closes the handle on every way out of ReadRegularFile.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) noexcept : m_handle(handle) {}
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    HANDLE get() const noexcept { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

std::vector<std::uint8_t> ReadRegularFile(const std::filesystem::path &path)
{
    if (const std::optional<LoggerErrorReason> device = NamedDevice(path))
        throw LoggerError(*device, path);

    // Shared with writers and deleters, as other programs expect of a
    // reader. Backup semantics let a folder be opened too, so that it is
    // told apart from a missing file.
    const FileHandle file(::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throw LoggerError(OpenFailure(::GetLastError()), path);
    // Judged by what was opened: a device or pipe that a link led to is
    // never read.
    if (const DWORD type = ::GetFileType(file.get()); type != FILE_TYPE_DISK)
        throw LoggerError(HandleKind(type), path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info))
        throw LoggerError(LoggerErrorReason::CannotRead, path);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw LoggerError(LoggerErrorReason::Directory, path);
    const std::uintmax_t size = std::uintmax_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    if (size > MaxFileSize)
        throw LoggerError(LoggerErrorReason::TooLarge, path);

    return ReadToEnd(size, [&](std::uint8_t *buffer, std::size_t wanted) {
        // No more than MaxFileSize + 1 bytes are ever wanted at once.
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, static_cast<DWORD>(wanted), &got, nullptr))
            throw LoggerError(LoggerErrorReason::CannotRead, path);
        return static_cast<std::size_t>(got);
    });
}

} // namespace logger::detail
