// SPDX-License-Identifier: MIT
#pragma once
// The session trace as a file: line based and readable, so that a user can attach it to a report
// and a replay can stand the station up from it again.
//
//   # Welkor Zidav RS trace 1
//   # program: welkor-zidav-rs 21.3.3.2
//   # vendor: Korvant s.r.o.
//   # product: Welkor Zidav RS
//   # serial: WZ-0001
//   # vid: 16D0
//   # pid: 0E57
//   # input report bytes: 65
//   # output report bytes: 65
//   # path: /dev/hidraw3
//   2026-01-01T00:00:00.640Z Tx:2A 61 00 05 FE 00 F3 7E 0D
//   2026-01-01T00:00:01.240Z Rx:2A 61 00 1D 0A 00 00 ...
//
// Header lines start with "#"; the device block follows the program line once the program has
// talked to a device. Every other line is a UTC time stamp with milliseconds, one blank and a trace
// line. Control characters and backslashes in texts are written as \xHH and \\, so one line of the
// trace is always one line of the file. Plain C++; user-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/LinkSession.h"
#include "link/RegularFile.h"
#include "platform/HidPlatform.h"

namespace wlink {

// The USB identity of the device a trace was taken from.
struct TTraceIdentity {
    std::wstring Vendor;
    std::wstring Product;
    std::wstring Serial;
    std::uint16_t Vid = 0;
    std::uint16_t Pid = 0;
    std::uint16_t InputReportBytes = 0;  // counting the report-id byte
    std::uint16_t OutputReportBytes = 0; // counting the report-id byte
    std::string Path;
    bool operator==(const TTraceIdentity&) const = default;
};
TTraceIdentity IdentityOf(const platform::TJvHidDevice& Device);

// One trace line and when it was written.
struct TTraceEntry {
    TClock::time_point Time;
    std::string Text;
};

// "welkor-zidav-rs 21.3.3.2": the program name and this build's version.
std::string TraceProgram(const std::string& Name);
// 2026-01-01T00:00:00.640Z
std::string TraceTime(TClock::time_point Time);
// The header lines, each ending in "\n"; the device block only when Identity is given.
std::string TraceHeader(const std::string& Program, const TTraceIdentity* Identity);
// One entry as a line of the file, ending in "\n".
std::string TraceFileLine(const TTraceEntry& Entry);
// The whole file: header, then the entries.
std::string TraceFileText(const std::string& Program, const TTraceIdentity* Identity,
                          const std::vector<TTraceEntry>& Entries);

// Writes a trace file while the program runs: the header at Open, the device block when the
// device becomes known (again when it changes), then every line as it comes, each in one write.
// The file is a regular one, or new (see RegularFile.h). After a write failed nothing more is
// written: Error says why, and the file holds the lines before it.
class TTraceWriter {
public:
    // False, with Error set, when the file cannot be created or is no regular file.
    bool Open(const std::string& FileName, const std::string& Program, std::string& Error);
    void SetIdentity(const TTraceIdentity& Identity);
    // Writes Text stamped with the program clock's time.
    void Add(const std::string& Text);
    // False once a write failed (the disk is full, the file went away).
    bool Good() const { return FError.empty(); }
    // "trace.txt: no space left on device"; empty while every write went through.
    const std::string& Error() const { return FError; }

private:
    void Put(const std::string& Text);

    TRegularFile FFile;
    std::optional<TTraceIdentity> FIdentity;
    std::string FError;
};

// A trace file read back.
struct TTrace {
    std::string Program;
    std::optional<TTraceIdentity> Identity; // the first device block
    std::vector<TTraceEntry> Entries;
};

// The most a trace file may hold; a longer file (or a device or pipe given by mistake) is refused.
constexpr std::size_t kMaxTraceFileBytes = 128u * 1024u * 1024u;

// Takes each entry of a trace as it is read, in the file's order; false, with Error set, stops the
// reading there.
using TTraceEntrySink = std::function<bool(TTraceEntry&& Entry, std::string& Error)>;

// Parses the text of a trace file; nullopt with Error ("line 12: ...") when it is none. A trace
// that names a device names it whole (vendor, product, serial, ids, report lengths, path), with
// report lengths that can carry a frame (3 bytes at least).
std::optional<TTrace> ParseTrace(const std::string& Text, std::string& Error);
// Reads and parses a trace file, up to kMaxTraceFileBytes.
std::optional<TTrace> ReadTraceFile(const std::string& FileName, std::string& Error);
// The same, a piece of the file at a time: each entry goes to OnEntry as it is read, never all of
// them at once, and the result holds the header only. Memory for a line, not for the file.
std::optional<TTrace> ReadTraceFile(const std::string& FileName, std::string& Error,
                                    const TTraceEntrySink& OnEntry);
// Why a session trace may not be written to TraceFile while ReplayFile is replayed: they are one
// file (one name, two names, or a link to it), and the new trace would replace the one replayed.
// Empty when they are two files.
std::string TraceFileOverReplay(const std::string& TraceFile, const std::string& ReplayFile);
// The bytes of a hex trace line after its prefix ("2A 61 00 "); nullopt when it is no hex.
std::optional<std::string> HexBytes(const std::string& Hex);

// Turns what the exchange traces and what the transport reads into the lines of the session
// trace. Besides the exchange's own lines it writes:
//   "Late:"   input reports that arrived after an exchange's wait had ended, before the next one
//             (the next exchange takes them out and throws them away);
//   "Report:" each input report of a reply, when the reply did not come in full reports (a split
//             reply) or when its reports are not the bytes the "Rx:" line shows.
// It also follows the device the program talks to. It watches the reads of the devices of one link
// session: while it lives it is that session's read tap. GUI thread only.
class TTraceRecorder {
public:
    using TSink = std::function<void(const std::string& Line)>;
    TTraceRecorder(std::shared_ptr<TLinkSession> Link, TSink Sink);
    ~TTraceRecorder();
    TTraceRecorder(const TTraceRecorder&) = delete;
    TTraceRecorder& operator=(const TTraceRecorder&) = delete;

    // One line of the exchange ("Tx:", "Rx:") or of anything else that traces.
    void Line(const std::string& Text);
    // The device last talked to; nullopt before the first exchange.
    const std::optional<TTraceIdentity>& Identity() const { return FIdentity; }
    // Called when the device talked to becomes known or changes, before its first line.
    std::function<void(const TTraceIdentity&)> OnIdentity;

private:
    void Took(const platform::TJvHidDevice& Device, const std::vector<std::string>& Pieces);

    std::shared_ptr<TLinkSession> FLink;
    TSink FSink;
    std::optional<TTraceIdentity> FIdentity;
    std::vector<std::string> FPending; // reports taken since the last "Tx:" or "Rx:" line
    std::size_t FReportPayload = 0;    // payload bytes of a full input report of that device
};

} // namespace wlink
