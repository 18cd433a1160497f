#include "RegularFile.h"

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

// Whether the path, made absolute the way CreateFileW would, names a device
// (NUL, CON, COM1, CONIN$, a pipe, a disk) instead of a file on a drive or a
// share. Windows itself turns its reserved names into \\.\NAME (which of
// them in a folder depends on its version), so nothing needs to be opened to
// tell: opening some devices, such as a serial port, can wait.
bool NamesDevice(const std::filesystem::path &path)
{
    const std::wstring &name = path.native();
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return false; // CreateFileW tells what is wrong with the name
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length); // the size needed, with the terminating zero
    }
    std::wstring_view rest(full);
    if (!rest.starts_with(L"\\\\.\\") && !rest.starts_with(L"\\\\?\\"))
        return false;
    rest.remove_prefix(4);
    const bool onDrive = rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == L':'
                         && (rest[2] == L'\\' || rest[2] == L'/');
    const bool onShare = rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u')
                         && (rest[1] == L'N' || rest[1] == L'n')
                         && (rest[2] == L'C' || rest[2] == L'c') && rest[3] == L'\\';
    return !onDrive && !onShare;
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
    if (NamesDevice(path))
        throw LoggerError(LoggerErrorReason::SpecialFile, path);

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
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        throw LoggerError(LoggerErrorReason::SpecialFile, path);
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
