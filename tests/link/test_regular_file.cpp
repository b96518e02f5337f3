// SPDX-License-Identifier: MIT
// Files at the user's word: only regular files (or new ones) are opened, and the others are told
// apart without opening them; the open never waits for the other end of a named pipe, writes say
// the system's reason when the disk is full, and a file deleted while open is told apart. The
// trace file and its reader go through the same door.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/RegularFile.h"
#include "link/TraceFile.h"
#include "tests/common/FullDisk.h"
#include "tests/common/NonRegularFiles.h"
#include "tests/link/AllocationWatch.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed at the end.
class RegularFile : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              (std::string("welkor-regular-") + info->name() + "-" + std::to_string(Pid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        Disk.Unmount();
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    static long Pid() {
#if defined(_WIN32)
        return static_cast<long>(GetCurrentProcessId());
#else
        return static_cast<long>(::getpid());
#endif
    }
    std::string Path(const char* Name) const {
        return (Dir / Name).string();
    }
    // Mounts Disk on Mount, a folder of Dir; empty, or why it cannot be had.
    std::string MountFullDisk() {
        const std::string why = Disk.MountIn(Dir.string());
        Mount = Disk.Path();
        return why;
    }
    static std::string Contents(const std::string& Path) {
        std::ifstream in(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path Dir;
    fs::path Mount;
    TFullDisk Disk;
};

TEST_F(RegularFile, OnlyRegularOrNewFilesOpenAndNothingWaits) {
    const std::string existing = Path("existing.txt");
    { std::ofstream(existing, std::ios::binary) << "old\n"; }
    TNamedPipe pipe(Path("pipe"));
    ASSERT_TRUE(pipe.Made);
    struct TCase {
        std::string Name;
        wlink::TFileUse Use;
        bool Opens;
        const char* Says; // part of the error
    };
    std::vector<TCase> cases = {
        {existing, wlink::TFileUse::Read, true, ""},
        {existing, wlink::TFileUse::Append, true, ""},
        {Path("new-append.txt"), wlink::TFileUse::Append, true, ""},
        {Path("new-replace.txt"), wlink::TFileUse::Replace, true, ""},
        {Path("missing.txt"), wlink::TFileUse::Read, false, "no such file"},
        {Path("nowhere/new.txt"), wlink::TFileUse::Replace, false, "no such file"},
        // Each would wait for a writer or a reader with a plain open.
        {pipe.Name, wlink::TFileUse::Read, false, "not a regular file"},
        {pipe.Name, wlink::TFileUse::Append, false, "not a regular file"},
        {pipe.Name, wlink::TFileUse::Replace, false, "not a regular file"},
        {kNullDevice, wlink::TFileUse::Read, false, "not a regular file"},
        {kNullDevice, wlink::TFileUse::Replace, false, "not a regular file"},
        {Dir.string(), wlink::TFileUse::Read, false, "not a regular file"},
        {Dir.string(), wlink::TFileUse::Append, false, "not a regular file"},
        {Path("."), wlink::TFileUse::Read, false, "not a regular file"},
    };
#if defined(_WIN32)
    // A device name is a device in every folder; the device namespace holds no disk files.
    cases.push_back({Path("NUL"), wlink::TFileUse::Replace, false, "not a regular file"});
    cases.push_back(
        {"\\\\.\\pipe\\welkor-no-such-pipe", wlink::TFileUse::Read, false, "not a regular file"});
#else
    fs::create_symlink(existing, Dir / "to-existing");
    fs::create_symlink(pipe.Name, Dir / "to-pipe");
    fs::create_symlink(Dir / "missing.txt", Dir / "to-missing");
    cases.push_back({Path("to-existing"), wlink::TFileUse::Read, true, ""});
    cases.push_back({Path("to-pipe"), wlink::TFileUse::Replace, false, "not a regular file"});
    cases.push_back({Path("to-missing"), wlink::TFileUse::Read, false, "no such file"});
#endif
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name + " use " + std::to_string(static_cast<int>(c.Use)));
        // Told before the open, which makes new files: what a file that replaces another must
        // not be put in place of.
        EXPECT_EQ(wlink::ExistsButNotRegular(c.Name), std::string(c.Says) == "not a regular file");
        wlink::TRegularFile file;
        std::string error;
        EXPECT_EQ(file.Open(c.Name, c.Use, error), c.Opens) << error;
        EXPECT_EQ(file.IsOpen(), c.Opens);
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_EQ(file.NotRegular(), std::string(c.Says) == "not a regular file");
    }
    EXPECT_EQ(Contents(existing), "old\n"); // Append adds, it never empties
}

TEST_F(RegularFile, AppendsReadsBackAndCutsOff) {
    const std::string name = Path("rows.csv");
    wlink::TRegularFile file;
    std::string error;
    ASSERT_TRUE(file.Open(name, wlink::TFileUse::Append, error)) << error;
    ASSERT_TRUE(file.Write("head\n", 5, error)) << error;
    ASSERT_TRUE(file.Write("row 1\n", 6, error)) << error;
    EXPECT_EQ(file.Size(), 11);
    std::string text;
    ASSERT_TRUE(file.ReadAt(0, 5, text, error));
    EXPECT_EQ(text, "head\n");
    ASSERT_TRUE(file.ReadAt(10, 5, text, error));
    EXPECT_EQ(text, "\n"); // fewer at the end
    ASSERT_TRUE(file.Truncate(5, error)) << error;
    ASSERT_TRUE(file.Write("row 2\n", 6, error)) << error;
    EXPECT_EQ(Contents(name), "head\nrow 2\n"); // appended at the end, wherever that is now

    wlink::TRegularFile reader;
    ASSERT_TRUE(reader.Open(name, wlink::TFileUse::Read, error)) << error;
    ASSERT_TRUE(reader.ReadAtMost(100, text, error));
    EXPECT_EQ(text, "head\nrow 2\n");
    wlink::TRegularFile bounded;
    ASSERT_TRUE(bounded.Open(name, wlink::TFileUse::Read, error)) << error;
    ASSERT_TRUE(bounded.ReadAtMost(4, text, error));
    EXPECT_EQ(text, "head\n"); // one more than the bound: larger than it
}

TEST_F(RegularFile, AFileDeletedWhileOpenIsToldApart) {
    const fs::path folder = Dir / "recordings";
    fs::create_directories(folder);
    const std::string name = (folder / "values.csv").string();
    wlink::TRegularFile file;
    std::string error;
    ASSERT_TRUE(file.Open(name, wlink::TFileUse::Append, error)) << error;
    EXPECT_FALSE(file.Unlinked());
#if defined(_WIN32)
    // Windows deletes a file that is open only once it is closed; the name goes at once where
    // the file was opened for deleting as well, which ours is not.
    EXPECT_FALSE(fs::remove(name, *std::make_unique<std::error_code>()));
#else
    fs::remove_all(folder);
    EXPECT_TRUE(file.Unlinked());
#endif
}

#if defined(WELKOR_TEST_FULL_DISK)
// A full disk of its own is a small tmpfs in a private mount namespace, which only Linux gives a
// test; the write path these two check is the same on Windows but for the error number's source.
TEST_F(RegularFile, WritesToAFullDiskSayWhy) {
    if (const std::string why = MountFullDisk(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path& mount = Mount;
    TFullDisk& disk = Disk;
    wlink::TRegularFile file;
    std::string error;
    ASSERT_TRUE(file.Open((mount / "rows.csv").string(), wlink::TFileUse::Append, error));
    ASSERT_TRUE(disk.Fill());
    std::size_t written = 99;
    EXPECT_FALSE(file.Write("a row of 17 bytes", 17, error, &written));
    EXPECT_EQ(error, "no space left on device");
    EXPECT_EQ(written, 0u);

    // The trace file: the first failure is kept, and nothing more is written after it.
    wlink::TTraceWriter trace;
    const std::string traceName = (mount / "session.trace").string();
    EXPECT_FALSE(trace.Open(traceName, "welkor-zidav-ctl 1", error));
    EXPECT_EQ(error, traceName + ": no space left on device");
}

TEST_F(RegularFile, ATraceFileThatFillsTheDiskSaysSoAndEndsWithAWholeLine) {
    if (const std::string why = MountFullDisk(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const fs::path& mount = Mount;
    TFullDisk& disk = Disk;
    wlink::TTraceWriter trace;
    const std::string name = (mount / "session.trace").string();
    std::string error;
    ASSERT_TRUE(trace.Open(name, "welkor-zidav-ctl 1", error)) << error;
    trace.Add("Tx:2A 61 00 05 FE 00 F3 7E 0D ");
    EXPECT_TRUE(trace.Good());
    ASSERT_TRUE(disk.Fill());
    const std::string line(5000, 'A'); // more than the page the file has begun
    trace.Add(line);
    EXPECT_FALSE(trace.Good());
    EXPECT_EQ(trace.Error(), name + ": no space left on device");
    trace.Add("Rx:"); // not written, even where it would fit
    const std::string text = Contents(name);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find(line.substr(0, 100)), std::string::npos);
    EXPECT_EQ(text.find("Rx:"), std::string::npos);
}
#endif

TEST_F(RegularFile, TheTraceFileNeverWaitsForTheOtherEndOfAPipe) {
    TNamedPipe pipe(Path("trace.fifo"));
    ASSERT_TRUE(pipe.Made);
    wlink::TTraceWriter writer;
    std::string error;
    EXPECT_FALSE(writer.Open(pipe.Name, "welkor-zidav-rs 1", error));
    EXPECT_EQ(error, pipe.Name + ": not a regular file");
    EXPECT_FALSE(wlink::ReadTraceFile(pipe.Name, error));
    EXPECT_EQ(error, pipe.Name + ": not a regular file");
}

// One file is told by what it is, not by its name: another spelling of its name and its links
// are the same file; a copy, a missing file or the folder are not.
TEST_F(RegularFile, OneFileUnderOtherNamesIsTheSameFile) {
    const std::string trace = Path("storm.trace");
    { std::ofstream(trace, std::ios::binary) << "# Welkor Zidav RS trace 1\n"; }
    const std::string copy = Path("copy.trace");
    fs::copy_file(trace, copy);
    const std::string hard = Path("hard.trace");
    fs::create_hard_link(trace, hard);
    const std::string symbolic = Path("symbolic.trace");
    std::error_code noSymlinks; // Windows grants symbolic links to some users only
    fs::create_symlink(trace, symbolic, noSymlinks);
    const struct {
        std::string Other;
        bool Same;
    } cases[] = {
        {trace, true},
        {(Dir / "." / "storm.trace").string(), true},
        {(Dir / ".." / Dir.filename() / "storm.trace").string(), true},
        {hard, true},
        {symbolic, !noSymlinks},
        {copy, false},
        {Path("missing.trace"), false},
        {Dir.string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Other);
        EXPECT_EQ(wlink::SameFile(trace, c.Other), c.Same);
        EXPECT_EQ(wlink::SameFile(c.Other, trace), c.Same);
    }
    EXPECT_FALSE(wlink::SameFile(Path("missing.trace"), Path("missing.trace")));
    EXPECT_EQ(wlink::TraceFileOverReplay(copy, trace), "");
    EXPECT_EQ(wlink::TraceFileOverReplay(hard, trace),
              hard + " is the trace being replayed (--replay " + trace +
                  "); the new trace would replace it: give --trace-file another file");
}

TEST_F(RegularFile, ASmallTraceIsReadWithMemoryForItsSizeOnly) {
    const std::string name = Path("small.trace");
    std::string text = "# Welkor Zidav RS trace 1\n# program: welkor-zidav-rs 1\n";
    for (int i = 0; i < 40; ++i) {
        text += "2026-01-01T00:00:00.640Z Tx:2A 61 00 05 FE 00 F3 7E 0D\n";
    }
    { std::ofstream(name, std::ios::binary) << text; }
    std::string error;
    std::size_t largest = 0;
    std::optional<wlink::TTrace> trace;
    {
        const TAllocationWatch watch;
        trace = wlink::ReadTraceFile(name, error);
        largest = watch.Largest();
    }
    ASSERT_TRUE(trace) << error;
    EXPECT_EQ(trace->Entries.size(), 40u);
    EXPECT_LT(largest, 64u * 1024u) << "for a trace of " << text.size() << " bytes";
}

} // namespace
