// SPDX-License-Identifier: MIT
#include "link/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace wlink {

namespace {

constexpr const char* kNotRegular = "not a regular file";
// Reads and writes go in pieces of at most this size.
constexpr std::size_t kPiece = 64 * 1024;

#if defined(_WIN32)
std::wstring WideName(const std::string& Name) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, Name.data(), static_cast<int>(Name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, Name.data(), static_cast<int>(Name.size()), wide.data(), n);
    }
    return wide;
}

// A disk file: a pipe, a console or a device is another type.
bool IsDiskFile(int Fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(Fd));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

long long ReadSome(int Fd, char* To, std::size_t Count) {
    return _read(Fd, To, static_cast<unsigned>(std::min<std::size_t>(Count, kPiece)));
}
long long WriteSome(int Fd, const char* From, std::size_t Count) {
    return _write(Fd, From, static_cast<unsigned>(std::min<std::size_t>(Count, kPiece)));
}
#else
long long ReadSome(int Fd, char* To, std::size_t Count) {
    long long n = -1;
    do {
        n = ::read(Fd, To, std::min(Count, kPiece));
    } while (n < 0 && errno == EINTR);
    return n;
}
long long WriteSome(int Fd, const char* From, std::size_t Count) {
    long long n = -1;
    do {
        n = ::write(Fd, From, std::min(Count, kPiece));
    } while (n < 0 && errno == EINTR);
    return n;
}
#endif

// A file name of the programs (UTF-8 on Windows) as the file system's path.
std::filesystem::path PathOf(const std::string& Name) {
#if defined(_WIN32)
    return std::filesystem::path(WideName(Name));
#else
    return std::filesystem::path(Name);
#endif
}

} // namespace

bool SameFile(const std::string& A, const std::string& B) {
    // The file's identity (device and inode; volume and file index on Windows), not its name.
    std::error_code error;
    return std::filesystem::equivalent(PathOf(A), PathOf(B), error) && !error;
}

std::string SystemError(int Errno) {
    std::string text = std::strerror(Errno);
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

TRegularFile::~TRegularFile() {
    Close();
}

void TRegularFile::Close() {
    if (FFd >= 0) {
#if defined(_WIN32)
        _close(FFd);
#else
        ::close(FFd);
#endif
        FFd = -1;
    }
}

bool TRegularFile::Open(const std::string& Name, TFileUse Use, std::string& Error) {
    Close();
    FName = Name;
    FNotRegular = false;
    const auto fail = [&](const std::string& Why) {
        Close();
        FNotRegular = Why == kNotRegular;
        Error = Why;
        return false;
    };
#if defined(_WIN32)
    int flags = _O_BINARY | _O_NOINHERIT;
    flags |= Use == TFileUse::Read     ? _O_RDONLY
             : Use == TFileUse::Append ? _O_RDWR | _O_APPEND | _O_CREAT
                                       : _O_WRONLY | _O_TRUNC | _O_CREAT;
    // The device namespace (\\.\pipe\..., \\.\COM1) holds no files on a disk: not even opened.
    if (Name.rfind("\\\\.\\", 0) == 0 || Name.rfind("//./", 0) == 0) {
        return fail(kNotRegular);
    }
    const std::wstring wide = WideName(Name);
    FFd = _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (FFd < 0) {
        const int openErrno = errno;
        // A directory refuses to open as a file ("permission denied"): say what it is instead.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return fail(kNotRegular);
        }
        return fail(SystemError(openErrno));
    }
    // A named pipe or a device is no file on a disk; a directory does not open at all.
    if (!IsDiskFile(FFd)) {
        return fail(kNotRegular);
    }
#else
    int flags = O_CLOEXEC | O_NOCTTY;
    flags |= Use == TFileUse::Read     ? O_RDONLY
             : Use == TFileUse::Append ? O_RDWR | O_APPEND | O_CREAT
                                       : O_WRONLY | O_TRUNC | O_CREAT;
    // Without waiting for the other end of a named pipe; cleared again below.
    do {
        FFd = ::open(Name.c_str(), flags | O_NONBLOCK, 0666);
    } while (FFd < 0 && errno == EINTR);
    if (FFd < 0) {
        // ENXIO: a named pipe without a reader, or a device node without its device.
        return fail(errno == ENXIO || errno == EISDIR ? std::string(kNotRegular)
                                                      : SystemError(errno));
    }
    struct stat st {};
    if (::fstat(FFd, &st) != 0) {
        return fail(SystemError(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(kNotRegular);
    }
    const int status = ::fcntl(FFd, F_GETFL);
    if (status == -1 || ::fcntl(FFd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        return fail(SystemError(errno));
    }
#endif
    Error.clear();
    return true;
}

bool TRegularFile::Write(const char* Data, std::size_t Size, std::string& Error,
                         std::size_t* Written) {
    std::size_t done = 0;
    bool ok = FFd >= 0;
    if (!ok) {
        Error = "the file is not open";
    }
    while (ok && done < Size) {
        const long long n = WriteSome(FFd, Data + done, Size - done);
        if (n <= 0) {
            // A write that takes nothing without an error says nothing more; the disk is full.
            Error = SystemError(n < 0 ? errno : ENOSPC);
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (Written != nullptr) {
        *Written = done;
    }
    return ok;
}

bool TRegularFile::ReadAtMost(std::size_t Max, std::string& Text, std::string& Error) {
    Text.clear();
    if (FFd < 0) {
        Error = "the file is not open";
        return false;
    }
    // Room for what the file holds now; it may still grow or shrink while it is read.
    const std::int64_t size = Size();
    Text.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(
        size + 1, 0, static_cast<std::int64_t>(std::min<std::size_t>(Max, kPiece * 16)) + 1)));
    char piece[kPiece];
    while (Text.size() <= Max) {
        const long long n = ReadSome(FFd, piece, std::min(kPiece, Max + 1 - Text.size()));
        if (n < 0) {
            Error = SystemError(errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        Text.append(piece, static_cast<std::size_t>(n));
    }
    return true;
}

bool TRegularFile::ReadPiece(char* To, std::size_t Count, std::size_t& Got, std::string& Error) {
    Got = 0;
    if (FFd < 0) {
        Error = "the file is not open";
        return false;
    }
    const long long n = ReadSome(FFd, To, Count);
    if (n < 0) {
        Error = SystemError(errno);
        return false;
    }
    Got = static_cast<std::size_t>(n);
    return true;
}

bool TRegularFile::ReadAt(std::int64_t Offset, std::size_t Count, std::string& Text,
                          std::string& Error) {
    Text.assign(Count, '\0');
    std::size_t done = 0;
#if defined(_WIN32)
    const long long was = _lseeki64(FFd, 0, SEEK_CUR);
    if (was < 0 || _lseeki64(FFd, Offset, SEEK_SET) < 0) {
        Error = SystemError(errno);
        return false;
    }
    while (done < Count) {
        const long long n = ReadSome(FFd, Text.data() + done, Count - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const int readErrno = errno;
    _lseeki64(FFd, was, SEEK_SET);
    errno = readErrno;
#else
    while (done < Count) {
        const ssize_t n = ::pread(FFd, Text.data() + done, Count - done,
                                  static_cast<off_t>(Offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0) {
                Error = SystemError(errno);
                return false;
            }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
#endif
    Text.resize(done);
    return true;
}

std::int64_t TRegularFile::Size() const {
#if defined(_WIN32)
    struct _stat64 st {};
    return FFd >= 0 && _fstat64(FFd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
#else
    struct stat st {};
    return FFd >= 0 && ::fstat(FFd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
#endif
}

bool TRegularFile::Truncate(std::int64_t Size, std::string& Error) {
#if defined(_WIN32)
    const int result = _chsize_s(FFd, Size);
    if (result != 0) {
        Error = SystemError(result);
        return false;
    }
#else
    if (::ftruncate(FFd, static_cast<off_t>(Size)) != 0) {
        Error = SystemError(errno);
        return false;
    }
#endif
    return true;
}

bool TRegularFile::Unlinked() const {
    if (FFd < 0) {
        return false;
    }
#if defined(_WIN32)
    BY_HANDLE_FILE_INFORMATION info{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(FFd));
    return GetFileInformationByHandle(handle, &info) != 0 && info.nNumberOfLinks == 0;
#else
    struct stat st {};
    return ::fstat(FFd, &st) == 0 && st.st_nlink == 0;
#endif
}

} // namespace wlink
