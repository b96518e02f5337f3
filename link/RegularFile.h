// SPDX-License-Identifier: MIT
#pragma once
// The files the programs read and write at the user's word (settings files, recordings, traces)
// are regular files, or new ones. A named pipe, a device node, a directory or a socket given by
// mistake is refused with "not a regular file": opening a named pipe would wait for the program
// at its other end, reading a device might never end, and writing to a pipe whose reader left
// would end the program. The open itself never waits; every write is checked, and the reason of
// a failure is the system's ("no space left on device"). Plain C++; names are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>

namespace wlink {

// What a file is opened for.
enum class TFileUse {
    Read,    // an existing file, read only
    Append,  // read, and written at its end; created when missing
    Replace, // written from the start, emptied first; created when missing
};

class TRegularFile {
public:
    TRegularFile() = default;
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // Opens Name for Use; false with Error, the reason ("not a regular file", "permission
    // denied"), when it cannot be had. A file open before is closed first.
    bool Open(const std::string& Name, TFileUse Use, std::string& Error);
    // The last Open failed because Name is there but is no regular file.
    bool NotRegular() const { return FNotRegular; }
    bool IsOpen() const { return FFd >= 0; }
    void Close();
    const std::string& Name() const { return FName; }

    // Writes all Size bytes at the file's position (at its end with Append); false with Error,
    // the system's reason, when the file took fewer. Written: how many it took.
    bool Write(const char* Data, std::size_t Size, std::string& Error,
               std::size_t* Written = nullptr);
    // Reads from the file's position to its end, but never more than Max + 1 bytes: a result
    // longer than Max says the file is larger than that. False with Error when a read fails.
    bool ReadAtMost(std::size_t Max, std::string& Text, std::string& Error);
    // Up to Count bytes from the file's position into To; Got is 0 at the end of the file. False
    // with Error when the read fails.
    bool ReadPiece(char* To, std::size_t Count, std::size_t& Got, std::string& Error);
    // Count bytes (fewer at the end of the file) from Offset, the position left alone.
    bool ReadAt(std::int64_t Offset, std::size_t Count, std::string& Text, std::string& Error);
    // The file's size in bytes; -1 when it cannot be told.
    std::int64_t Size() const;
    // Cuts the file to Size bytes.
    bool Truncate(std::int64_t Size, std::string& Error);
    // The file has no name left in any folder: it, or its folder, was deleted while open, and
    // what is written to it goes nowhere.
    bool Unlinked() const;

private:
    int FFd = -1;
    std::string FName;
    bool FNotRegular = false;
};

// A and B name one file: the same name, another name of it, or a (hard or symbolic) link to it.
// False when either is missing or cannot be looked at.
bool SameFile(const std::string& A, const std::string& B);

// The system's words for the error number Errno, starting in lower case ("no space left on
// device").
std::string SystemError(int Errno);

} // namespace wlink
