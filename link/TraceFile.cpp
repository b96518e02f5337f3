// SPDX-License-Identifier: MIT
#include "link/TraceFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "link/uHidDevice.h"
#include "link/uWelkorCommands.h"

#ifndef WELKOR_PROGRAM_VERSION
#define WELKOR_PROGRAM_VERSION "0"
#endif

namespace wlink {

namespace {

constexpr const char* kMagic = "# Welkor Zidav RS trace 1";

const char* const kKeyProgram = "program";
const char* const kKeyVendor = "vendor";
const char* const kKeyProduct = "product";
const char* const kKeySerial = "serial";
const char* const kKeyVid = "vid";
const char* const kKeyPid = "pid";
const char* const kKeyInput = "input report bytes";
const char* const kKeyOutput = "output report bytes";
const char* const kKeyPath = "path";

bool StartsWith(const std::string& S, const char* Prefix) {
    return S.rfind(Prefix, 0) == 0;
}

// Control characters and the backslash as \xHH and \\: one trace line stays one file line.
std::string Escaped(const std::string& Text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Text.size());
    for (const char c : Text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    if (C >= 'A' && C <= 'F') {
        return C - 'A' + 10;
    }
    if (C >= 'a' && C <= 'f') {
        return C - 'a' + 10;
    }
    return -1;
}

// The reverse of Escaped; a backslash that starts no escape stays as it is.
std::string Unescaped(const std::string& Text) {
    std::string out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (Text[i] == '\\' && i + 3 < Text.size() && Text[i + 1] == 'x' &&
                   HexDigit(Text[i + 2]) >= 0 && HexDigit(Text[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(Text[i + 2]) * 16 + HexDigit(Text[i + 3]));
            i += 3;
        } else {
            out += Text[i];
        }
    }
    return out;
}

// UTF-8 back to a wide string; a malformed sequence gives U+FFFD for its first byte.
std::wstring Wide(const std::string& Text) {
    constexpr std::size_t kBad = 4;
    const auto byte = [&Text](std::size_t I) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(Text[I]));
    };
    std::wstring out;
    for (std::size_t i = 0; i < Text.size();) {
        const std::uint32_t b = byte(i);
        const std::size_t more = b < 0x80                ? 0
                                 : b >= 0xC2 && b < 0xE0 ? 1
                                 : b >= 0xE0 && b < 0xF0 ? 2
                                 : b >= 0xF0 && b < 0xF5 ? 3
                                                         : kBad;
        std::uint32_t c = 0xFFFD;
        std::size_t used = 1;
        if (more != kBad && i + more < Text.size()) {
            std::uint32_t v = more == 0 ? b : b & (0x3Fu >> more);
            bool good = true;
            for (std::size_t k = 1; k <= more; ++k) {
                good = good && (byte(i + k) & 0xC0) == 0x80;
                v = (v << 6) | (byte(i + k) & 0x3F);
            }
            if (good && (v < 0xD800 || v >= 0xE000) && v <= 0x10FFFF) {
                c = v;
                used = more + 1;
            }
        }
        i += used;
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
                out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                continue;
            }
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::string Hex4(std::uint16_t Value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[Value & 0x0F];
        Value = static_cast<std::uint16_t>(Value >> 4);
    }
    return out;
}

// A whole number up to 0xFFFF in Text, in base Base.
std::optional<std::uint16_t> Number(const std::string& Text, int Base) {
    unsigned value = 0;
    const char* first = Text.data();
    const char* last = first + Text.size();
    const auto [end, ec] = std::from_chars(first, last, value, Base);
    if (Text.empty() || ec != std::errc{} || end != last || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// Digits of a fixed width at Text[At..]; -1 when any is no digit.
int Digits(const std::string& Text, std::size_t At, std::size_t Width) {
    int value = 0;
    for (std::size_t i = At; i < At + Width; ++i) {
        if (i >= Text.size() || Text[i] < '0' || Text[i] > '9') {
            return -1;
        }
        value = value * 10 + (Text[i] - '0');
    }
    return value;
}

// "2026-01-01T00:00:00.640Z" at the start of Line, in milliseconds since 1970.
constexpr std::size_t kTimeLength = 24;
std::optional<std::chrono::sys_time<std::chrono::milliseconds>> ParseTime(const std::string& Line) {
    using namespace std::chrono;
    if (Line.size() < kTimeLength || Line[4] != '-' || Line[7] != '-' || Line[10] != 'T' ||
        Line[13] != ':' || Line[16] != ':' || Line[19] != '.' || Line[23] != 'Z') {
        return std::nullopt;
    }
    const int y = Digits(Line, 0, 4);
    const int mo = Digits(Line, 5, 2);
    const int d = Digits(Line, 8, 2);
    const int h = Digits(Line, 11, 2);
    const int mi = Digits(Line, 14, 2);
    const int s = Digits(Line, 17, 2);
    const int ms = Digits(Line, 20, 3);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60 ||
        ms < 0) {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                              day{static_cast<unsigned>(d)}};
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// The years a time stamp may name: the clock counts nanoseconds in 64 bits, which reach from 1677
// to 2262, and two times of one trace must lie less than those 292 years apart for their
// difference to be counted too.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2200;

} // namespace

TTraceIdentity IdentityOf(const platform::TJvHidDevice& Device) {
    TTraceIdentity id;
    id.Vendor = Device.VendorName();
    id.Product = Device.ProductName();
    id.Serial = Device.SerialNumber();
    id.Vid = Device.Attributes().VendorID;
    id.Pid = Device.Attributes().ProductID;
    id.InputReportBytes = Device.Caps().InputReportByteLength;
    id.OutputReportBytes = Device.Caps().OutputReportByteLength;
    id.Path = Device.DevicePath();
    return id;
}

std::string TraceProgram(const std::string& Name) {
    return Name + " " + WELKOR_PROGRAM_VERSION;
}

std::string TraceTime(TClock::time_point Time) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(Time);
    const auto dayStart = floor<days>(ms);
    const year_month_day date{dayStart};
    const hh_mm_ss clock{ms - dayStart};
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

std::string TraceHeader(const std::string& Program, const TTraceIdentity* Identity) {
    std::string out = std::string(kMagic) + "\n";
    const auto field = [&out](const char* Key, const std::string& Value) {
        out += std::string("# ") + Key + ": " + Escaped(Value) + "\n";
    };
    field(kKeyProgram, Program);
    if (Identity != nullptr) {
        field(kKeyVendor, platform::Utf8(Identity->Vendor));
        field(kKeyProduct, platform::Utf8(Identity->Product));
        field(kKeySerial, platform::Utf8(Identity->Serial));
        field(kKeyVid, Hex4(Identity->Vid));
        field(kKeyPid, Hex4(Identity->Pid));
        field(kKeyInput, std::to_string(Identity->InputReportBytes));
        field(kKeyOutput, std::to_string(Identity->OutputReportBytes));
        field(kKeyPath, Identity->Path);
    }
    return out;
}

std::string TraceFileLine(const TTraceEntry& Entry) {
    return TraceTime(Entry.Time) + " " + Escaped(Entry.Text) + "\n";
}

std::string TraceFileText(const std::string& Program, const TTraceIdentity* Identity,
                          const std::vector<TTraceEntry>& Entries) {
    std::string text = TraceHeader(Program, Identity);
    for (const TTraceEntry& entry : Entries) {
        text += TraceFileLine(entry);
    }
    return text;
}

bool TTraceWriter::Open(const std::string& FileName, const std::string& Program,
                        std::string& Error) {
    FIdentity.reset();
    FError.clear();
    if (!FFile.Open(FileName, TFileUse::Replace, Error)) {
        Error = FileName + ": " + Error;
        return false;
    }
    Put(TraceHeader(Program, nullptr));
    if (!FError.empty()) {
        Error = FError;
        FFile.Close();
        return false;
    }
    return true;
}

void TTraceWriter::Put(const std::string& Text) {
    if (!FFile.IsOpen() || !FError.empty()) {
        return;
    }
    std::string why;
    std::size_t written = 0;
    if (!FFile.Write(Text.data(), Text.size(), why, &written)) {
        FError = FFile.Name() + ": " + why;
        if (written > 0) {
            // Half a line is no line: the file ends with the last whole one.
            const std::int64_t size = FFile.Size();
            std::string ignored;
            if (size >= static_cast<std::int64_t>(written)) {
                FFile.Truncate(size - static_cast<std::int64_t>(written), ignored);
            }
        }
    }
}

void TTraceWriter::SetIdentity(const TTraceIdentity& Identity) {
    if (!FFile.IsOpen() || FIdentity == Identity) {
        return;
    }
    FIdentity = Identity;
    // The device block without the magic and program lines, which open the file.
    const std::string header = TraceHeader({}, &Identity);
    const std::size_t block = header.find("\n# " + std::string(kKeyVendor) + ":");
    Put(header.substr(block + 1));
}

void TTraceWriter::Add(const std::string& Text) {
    if (FFile.IsOpen()) {
        Put(TraceFileLine({ProgramClock().Now(), Text}));
    }
}

std::optional<std::string> HexBytes(const std::string& Hex) {
    std::string bytes;
    std::size_t i = 0;
    while (i < Hex.size()) {
        if (Hex[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= Hex.size() || HexDigit(Hex[i]) < 0 || HexDigit(Hex[i + 1]) < 0 ||
            (i + 2 < Hex.size() && Hex[i + 2] != ' ')) {
            return std::nullopt;
        }
        bytes += static_cast<char>(HexDigit(Hex[i]) * 16 + HexDigit(Hex[i + 1]));
        i += 2;
    }
    return bytes;
}

namespace {

// The lines of the device block, each of which a trace that names a device must hold.
const char* const kDeviceKeys[] = {kKeyVendor, kKeyProduct, kKeySerial, kKeyInput,
                                   kKeyOutput, kKeyVid,     kKeyPid,    kKeyPath};

// Reads a trace line by line, as the file gives them: the header into Trace, each entry to OnEntry
// as it comes, so that no more than a line need be held.
class TTraceReader {
public:
    explicit TTraceReader(const TTraceEntrySink& OnEntry) : FOnEntry(OnEntry) {}

    // The next line, without its "\n"; false with Error ("line 12: ...") when it is none.
    bool Line(std::string_view Line, std::string& Error);
    // After the last line: false with Error when there was none, or the device block is not
    // whole. The header is then in Trace.
    bool End(std::string& Error);
    TTrace Trace;

private:
    bool Header(const std::string& Line, std::string& Error);
    bool Fail(const std::string& What, std::string& Error) const {
        Error = "line " + std::to_string(FNumber) + ": " + What;
        return false;
    }

    const TTraceEntrySink& FOnEntry;
    TTraceIdentity FId;
    bool FAnyDevice = false;
    std::vector<std::string> FSeen; // header keys already taken: the first value counts
    std::size_t FNumber = 0;
};

bool TTraceReader::Line(std::string_view Line, std::string& Error) {
    ++FNumber;
    if (!Line.empty() && Line.back() == '\r') {
        Line.remove_suffix(1);
    }
    if (FNumber == 1) {
        return Line == kMagic || Fail("not a Welkor Zidav RS trace (it must begin with \"" +
                                          std::string(kMagic) + "\")",
                                      Error);
    }
    if (Line.empty()) {
        return true;
    }
    const std::string line(Line);
    if (line[0] == '#') {
        return Header(line, Error);
    }
    const auto time = ParseTime(line);
    if (!time || line.size() < kTimeLength + 1 || line[kTimeLength] != ' ') {
        return Fail("no time stamp (2026-01-01T00:00:00.000Z) and blank at the start", Error);
    }
    const int year = Digits(line, 0, 4);
    if (year < kFirstYear || year > kLastYear) {
        return Fail("the time stamp lies outside the years " + std::to_string(kFirstYear) + " to " +
                        std::to_string(kLastYear),
                    Error);
    }
    std::string why;
    if (!FOnEntry({TClock::time_point{*time}, Unescaped(line.substr(kTimeLength + 1))}, why)) {
        return Fail(why, Error);
    }
    return true;
}

bool TTraceReader::Header(const std::string& Line, std::string& Error) {
    const std::size_t colon = Line.find(':');
    if (Line.size() < 2 || Line[1] != ' ' || colon == std::string::npos ||
        colon + 1 >= Line.size() || Line[colon + 1] != ' ') {
        return true; // a comment
    }
    const std::string key = Line.substr(2, colon - 2);
    const std::string value = Unescaped(Line.substr(colon + 2));
    if (std::find(FSeen.begin(), FSeen.end(), key) != FSeen.end()) {
        return true;
    }
    FSeen.push_back(key);
    const bool device = key != kKeyProgram;
    if (key == kKeyProgram) {
        Trace.Program = value;
    } else if (key == kKeyVendor) {
        FId.Vendor = Wide(value);
    } else if (key == kKeyProduct) {
        FId.Product = Wide(value);
    } else if (key == kKeySerial) {
        FId.Serial = Wide(value);
    } else if (key == kKeyPath) {
        FId.Path = value;
    } else if (key == kKeyVid || key == kKeyPid || key == kKeyInput || key == kKeyOutput) {
        const bool hex = key == kKeyVid || key == kKeyPid;
        const auto n = Number(value, hex ? 16 : 10);
        if (!n) {
            return Fail("\"" + key + "\" is no " +
                            (hex ? "hexadecimal number up to FFFF" : "number up to 65535"),
                        Error);
        }
        if (!hex && *n < THidDevice::kSmallestReport) {
            // A station with such reports could neither take a request nor answer one.
            return Fail("\"" + key + "\" is " + value + ": a report of fewer than " +
                            std::to_string(THidDevice::kSmallestReport) +
                            " bytes (report id, count byte and one byte of a frame) carries no "
                            "frame",
                        Error);
        }
        (key == kKeyVid     ? FId.Vid
         : key == kKeyPid   ? FId.Pid
         : key == kKeyInput ? FId.InputReportBytes
                            : FId.OutputReportBytes) = *n;
    } else {
        return true; // a key of a later format
    }
    FAnyDevice = FAnyDevice || device;
    return true;
}

bool TTraceReader::End(std::string& Error) {
    if (FNumber == 0) {
        Error = "the file is empty";
        return false;
    }
    if (!FAnyDevice) {
        return true;
    }
    for (const char* key : kDeviceKeys) {
        if (std::find(FSeen.begin(), FSeen.end(), key) == FSeen.end()) {
            Error = std::string("the device block has no line \"# ") + key +
                    ": ...\"; a trace names its device whole";
            return false;
        }
    }
    Trace.Identity = FId;
    return true;
}

// Hands the lines of Text to Reader; false with Error at the first that is none.
bool ReadLines(std::string_view Text, TTraceReader& Reader, std::string& Error) {
    while (!Text.empty()) {
        const std::size_t end = std::min(Text.find('\n'), Text.size());
        if (!Reader.Line(Text.substr(0, end), Error)) {
            return false;
        }
        Text.remove_prefix(std::min(end + 1, Text.size()));
    }
    return true;
}

// A sink that keeps every entry in Entries.
TTraceEntrySink KeepIn(std::vector<TTraceEntry>& Entries) {
    return [&Entries](TTraceEntry&& Entry, std::string&) {
        Entries.push_back(std::move(Entry));
        return true;
    };
}

} // namespace

std::optional<TTrace> ParseTrace(const std::string& Text, std::string& Error) {
    std::vector<TTraceEntry> entries;
    const TTraceEntrySink keep = KeepIn(entries);
    TTraceReader reader(keep);
    if (!ReadLines(Text, reader, Error) || !reader.End(Error)) {
        return std::nullopt;
    }
    reader.Trace.Entries = std::move(entries);
    return std::move(reader.Trace);
}

std::optional<TTrace> ReadTraceFile(const std::string& FileName, std::string& Error,
                                    const TTraceEntrySink& OnEntry) {
    const auto fail = [&](const std::string& Why) {
        Error = FileName + ": " + Why;
        return std::nullopt;
    };
    TRegularFile file;
    std::string why;
    if (!file.Open(FileName, TFileUse::Read, why)) {
        return fail(why);
    }
    // A piece of the file at a time: the memory of a line, not of the file.
    TTraceReader reader(OnEntry);
    constexpr std::int64_t kPiece = 64 * 1024;
    std::vector<char> piece(
        static_cast<std::size_t>(std::clamp<std::int64_t>(file.Size(), 1, kPiece)));
    std::string partial; // the start of a line that the next piece ends
    std::size_t total = 0;
    for (;;) {
        std::size_t got = 0;
        if (!file.ReadPiece(piece.data(), piece.size(), got, why)) {
            return fail(why);
        }
        total += got;
        if (total > kMaxTraceFileBytes) {
            return fail("larger than " + std::to_string(kMaxTraceFileBytes) + " bytes");
        }
        if (got == 0) {
            break;
        }
        std::string_view text(piece.data(), got);
        const std::size_t last = text.rfind('\n');
        if (last == std::string_view::npos) {
            partial.append(text);
            continue;
        }
        // The line begun in an earlier piece, then the whole lines of this one.
        const std::size_t first = text.find('\n');
        partial.append(text.substr(0, first));
        if (!reader.Line(partial, why) ||
            !ReadLines(text.substr(first + 1, last - first), reader, why)) {
            return fail(why);
        }
        partial.assign(text.substr(last + 1));
    }
    if ((!partial.empty() && !reader.Line(partial, why)) || !reader.End(why)) {
        return fail(why);
    }
    return std::move(reader.Trace);
}

std::optional<TTrace> ReadTraceFile(const std::string& FileName, std::string& Error) {
    std::vector<TTraceEntry> entries;
    auto trace = ReadTraceFile(FileName, Error, KeepIn(entries));
    if (trace) {
        trace->Entries = std::move(entries);
    }
    return trace;
}

std::string TraceFileOverReplay(const std::string& TraceFile, const std::string& ReplayFile) {
    if (!SameFile(TraceFile, ReplayFile)) {
        return {};
    }
    return TraceFile + " is the trace being replayed (--replay " + ReplayFile +
           "); the new trace would replace it: give --trace-file another file";
}

// ---- TTraceRecorder ------------------------------------------------------------------------

TTraceRecorder::TTraceRecorder(std::shared_ptr<TLinkSession> Link, TSink Sink)
    : FLink(std::move(Link)), FSink(std::move(Sink)) {
    FLink->SetReadTap([this](const platform::TJvHidDevice& Device,
                             const std::vector<std::string>& Pieces) { Took(Device, Pieces); });
}

TTraceRecorder::~TTraceRecorder() {
    FLink->SetReadTap(nullptr);
}

void TTraceRecorder::Took(const platform::TJvHidDevice& Device,
                          const std::vector<std::string>& Pieces) {
    TTraceIdentity id = IdentityOf(Device);
    if (FIdentity != id) {
        FIdentity = std::move(id);
        const std::size_t m = FIdentity->InputReportBytes;
        FReportPayload = m < THidDevice::kSmallestReport
                             ? 0
                             : std::min<std::size_t>(m - 2, THidDevice::kMaxReportPayload);
        if (OnIdentity) {
            OnIdentity(*FIdentity);
        }
    }
    FPending.insert(FPending.end(), Pieces.begin(), Pieces.end());
}

void TTraceRecorder::Line(const std::string& Text) {
    if (StartsWith(Text, "Tx:")) {
        // Taken out at the start of this exchange: they came after the last one had ended.
        for (const std::string& piece : FPending) {
            FSink(HexLine("Late:", piece));
        }
        FPending.clear();
    } else if (StartsWith(Text, "Rx:")) {
        // Full reports and then the rest is how a whole reply comes; the "Rx:" line says it all.
        std::string joined;
        bool whole = true;
        for (std::size_t i = 0; i < FPending.size(); ++i) {
            joined += FPending[i];
            whole = whole && (i + 1 == FPending.size() || FPending[i].size() == FReportPayload);
        }
        if (!whole || HexBytes(Text.substr(3)) != joined) {
            for (const std::string& piece : FPending) {
                FSink(HexLine("Report:", piece));
            }
        }
        FPending.clear();
    }
    FSink(Text);
}

} // namespace wlink
