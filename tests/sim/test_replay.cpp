// SPDX-License-Identifier: MIT
// A station stood up from a trace answers as the recorded one did: a session recorded from the
// simulated station with its faults gives the same results and the same trace when it runs again
// against the replay of its own trace.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "link/TraceFile.h"
#include "link/uWelkorCommands.h"
#include "sim/ReplayStation.h"
#include "sim/SimStation.h"
#include "tests/link/AllocationWatch.h"

namespace {

using namespace std::chrono_literals;

// What one command of a session gave.
struct TResult {
    bool Ok = false;
    std::string Data;
    bool operator==(const TResult&) const = default;
};

// A session as the front ends run it: every exchange through the recorder, on the manual clock.
struct TSession {
    std::vector<TResult> Results;
    std::vector<wlink::TTraceEntry> Entries;
    std::optional<wlink::TTraceIdentity> Identity;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& e : Entries) {
            texts.push_back(e.Text);
        }
        return texts;
    }
};

// Info, serial number, the four blocks, the three channels' values, and a write of block 1;
// GapMs of idle time between the commands.
TSession RunSession(wlink::TManualClock& Clock, platform::TJvHidDevice& Core, int GapMs,
                    bool EndOnWholeReply) {
    TSession session;
    const auto link = std::make_shared<wlink::TLinkSession>();
    wlink::TTraceRecorder recorder(link, [&](const std::string& Line) {
        session.Entries.push_back({Clock.Now(), Line});
    });
    recorder.OnIdentity = [&](const wlink::TTraceIdentity& Id) { session.Identity = Id; };
    wlink::TExchangeHooks hooks;
    hooks.Trace = [&recorder](const std::string& Line) { recorder.Line(Line); };
    hooks.EndOnWholeReply = EndOnWholeReply;
    link->SetHooks(hooks);

    const wlink::TDevicePtr device = link->MakeDevice(&Core);
    const auto run = [&](auto Command) {
        TResult r;
        r.Ok = Command(r.Data);
        session.Results.push_back(r);
        Clock.Advance(std::chrono::milliseconds(GapMs));
    };
    run([&](std::string& S) { return wlink::WelkorReadInfo(device, S); });
    run([&](std::string& S) { return wlink::WelkorReadSN(device, S); });
    for (int id = 0; id <= 3; ++id) {
        run([&](std::string& S) { return wlink::WelkorReadBulkSet(id, device, S); });
    }
    for (int channel = 1; channel <= 3; ++channel) {
        run([&](std::string& S) { return wlink::WelkorReadMeasure(device, channel, S); });
    }
    std::string block(23, '\0');
    block[0] = 1;
    block[1] = 3;
    block[6] = 1;
    block.replace(7, 6, "Garden");
    run([&](std::string& S) { return wlink::WelkorWriteBulkSet(1, device, block, S); });
    run([&](std::string& S) { return wlink::WelkorReadBulkSet(1, device, S); });
    return session;
}

sim::TReplayScript ScriptOf(const std::string& Text) {
    std::string error;
    const auto trace = wlink::ParseTrace(Text, error);
    EXPECT_TRUE(trace) << error;
    const auto script = trace ? sim::ReplayScriptOf(*trace, error) : std::nullopt;
    EXPECT_TRUE(script) << error;
    return script.value_or(sim::TReplayScript{});
}

// The header of a trace of a station with reports of 9 bytes.
std::string Head() {
    wlink::TTraceIdentity id{L"K", L"Z", L"", 0x16D0, 0x0E57, 9, 9, ""};
    return wlink::TraceHeader("test 1", &id);
}

bool Has(const std::vector<std::string>& Lines, const std::string& Prefix) {
    for (const auto& line : Lines) {
        if (line.rfind(Prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(Replay, ARecordedSessionRunsTheSameAgainstItsReplay) {
    const struct {
        const char* Faults;
        int GapMs;
        bool EndOnWholeReply;
        const char* Shows; // a line kind the trace must hold, or ""
    } cases[] = {
        {"", 0, false, ""},
        {"", 0, true, ""},
        {"split:5", 0, false, "Report:"},
        {"split:5", 0, true, "Report:"},
        {"late:900", 0, false, ""},         // each late reply lands in the next exchange's wait
        {"late:900", 2000, false, "Late:"}, // each is taken out by the next exchange
        {"late:900", 2000, true, "Late:"},
        {"garbage", 0, false, "Report:"},
        {"wronglength", 0, false, ""},
        {"errorack", 0, true, ""},
        {"noreply", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Faults) + " gap " + std::to_string(c.GapMs) +
                     (c.EndOnWholeReply ? " early end" : " fixed wait"));
        wlink::TManualClock clock;
        wlink::SetProgramClock(&clock);
        std::string error;
        sim::TSimBus bus(clock);
        sim::TSimStation& station = bus.AddStation(L"WZ-0042");
        station.SetFaults(*sim::ParseFaults(c.Faults, error));
        const TSession recorded = RunSession(clock, station, c.GapMs, c.EndOnWholeReply);
        ASSERT_TRUE(recorded.Identity);
        if (*c.Shows != '\0') {
            EXPECT_TRUE(Has(recorded.Texts(), c.Shows));
        }
        const std::string text =
            wlink::TraceFileText("test 1", &*recorded.Identity, recorded.Entries);

        wlink::TManualClock replayClock;
        replayClock.Advance(12345ms); // another day, another start
        wlink::SetProgramClock(&replayClock);
        std::vector<std::string> unrecorded;
        const auto replayBus = sim::MakeReplayBus(
            replayClock, std::make_shared<const sim::TReplayScript>(ScriptOf(text)),
            [&](const std::string& L) { unrecorded.push_back(L); });
        const TSession replayed =
            RunSession(replayClock, *replayBus->Devices().front(), c.GapMs, c.EndOnWholeReply);
        wlink::SetProgramClock(nullptr);

        EXPECT_TRUE(unrecorded.empty());
        EXPECT_EQ(replayed.Results, recorded.Results);
        EXPECT_EQ(replayed.Texts(), recorded.Texts());
        ASSERT_TRUE(replayed.Identity);
        EXPECT_EQ(replayed.Identity->Vendor, L"Korvant s.r.o.");
        EXPECT_EQ(replayed.Identity->Serial, L"WZ-0042");
        EXPECT_EQ(replayed.Identity->Path, "replay:sim:/hidraw0");
    }
}

TEST(Replay, ReportsComeHalfwayBetweenTheLastLookAndTheLineThatShowsThem) {
    const std::string head = Head();
    const std::string tx = "Tx:2A 61 00 05 FE 00 F3 7E 0D ";
    const auto line = [](int Ms, const std::string& Text) {
        return wlink::TraceFileLine(
            {wlink::TManualClock().Now() + std::chrono::milliseconds(Ms), Text});
    };
    const std::string request("\x2A\x61\x00\x05\xFE\x00\xF3\x7E\x0D", 9);
    const struct {
        const char* Name;
        std::string Lines;
        std::vector<sim::TReplayReply> Replies;
    } cases[] = {
        {"read after the fixed wait", line(0, tx) + line(600, "Rx:41 42 "), {{{300, "AB"}}}},
        {"read as it came", line(0, tx) + line(40, "Rx:41 42 "), {{{20, "AB"}}}},
        {"no reply", line(0, tx) + line(600, "Rx:"), {{}}},
        {"split",
         line(0, tx) + line(600, "Report:41 ") + line(600, "Report:42 ") + line(600, "Rx:41 42 "),
         {{{300, "A"}, {300, "B"}}}},
        {"late, taken by the next exchange",
         line(0, tx) + line(600, "Rx:") + line(700, "Senzor:1") + line(5000, "Late:41 42 ") +
             line(5000, tx) + line(5600, "Rx:"),
         {{{2800, "AB"}}, {}}},
        {"replies in recorded order",
         line(0, tx) + line(600, "Rx:41 ") + line(900, tx) + line(1500, "Rx:42 "),
         {{{300, "A"}}, {{300, "B"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const sim::TReplayScript script = ScriptOf(head + c.Lines);
        EXPECT_EQ(script.Requests(), std::vector<std::string>{request});
        EXPECT_EQ(script.RepliesTo(request), c.Replies);
    }
}

TEST(Replay, TheStationAnswersInRecordedOrderAndSaysWhatItDoesNotHold) {
    wlink::TManualClock clock;
    sim::TReplayScript script;
    script.Identity.Vendor = L"Korvant s.r.o.";
    script.Identity.Product = L"Welkor Zidav RS";
    script.Identity.Serial = L"WZ-7";
    script.Identity.Vid = 0x16D0;
    script.Identity.Pid = 0x0E57;
    script.Identity.InputReportBytes = 9; // 7 payload bytes a report
    script.Identity.OutputReportBytes = 65;
    script.Identity.Path = "/dev/hidraw5";
    const std::string info = wlink::sEncode_S97(wlink::s97_ADR_Universal, 0, 0xF3, "");
    script.Add(info, {{100, "0123456789"}});
    script.Add(info, {{50, "XY"}});
    std::vector<std::string> unrecorded;
    const auto bus = sim::MakeReplayBus(clock, std::make_shared<const sim::TReplayScript>(script),
                                        [&](const std::string& L) { unrecorded.push_back(L); });
    std::vector<std::string> traced; // what the session that uses the bus gets in its trace
    bus->OnTrace = [&](const std::string& L) { traced.push_back(L); };
    sim::TSimDevice& station = *bus->Devices().front();
    EXPECT_EQ(station.VendorName(), L"Korvant s.r.o.");
    EXPECT_EQ(station.ProductName(), L"Welkor Zidav RS");
    EXPECT_EQ(station.SerialNumber(), L"WZ-7");
    EXPECT_EQ(station.Attributes().VendorID, 0x16D0);
    EXPECT_EQ(station.Attributes().ProductID, 0x0E57);
    EXPECT_EQ(station.Caps().InputReportByteLength, 9);
    EXPECT_EQ(station.DevicePath(), "replay:/dev/hidraw5");

    auto device = std::make_shared<wlink::THidDevice>();
    device->SetCore(&station);
    const auto ask = [&](const std::string& Frame, int WaitMs) {
        EXPECT_TRUE(device->Write(Frame));
        clock.Advance(std::chrono::milliseconds(WaitMs));
        return device->Read();
    };
    EXPECT_EQ(ask(info, 99), "");           // not yet
    EXPECT_EQ(station.QueuedReports(), 2u); // 7 and 3 bytes
    clock.Advance(1ms);
    EXPECT_EQ(device->Read(), "0123456789");
    EXPECT_EQ(ask(info, 50), "XY");
    EXPECT_EQ(ask(info, 50), "XY"); // used up: the last one again
    EXPECT_TRUE(unrecorded.empty());

    const std::string sn = wlink::sEncode_S97(wlink::s97_ADR_Universal, 0, 0xFA, "");
    EXPECT_EQ(ask(sn, 5000), "");
    EXPECT_EQ(station.QueuedReports(), 0u);
    EXPECT_EQ(unrecorded, std::vector<std::string>{
                              "replay: no recorded reply for Tx:2A 61 00 05 FE 00 FA 77 0D"});
    EXPECT_EQ(traced, unrecorded);
}

TEST(Replay, ATraceWithoutDeviceOrWithBrokenBytesIsRefused) {
    const std::string magic = "# Welkor Zidav RS trace 1\n";
    const struct {
        const char* Name;
        std::string Text;
        const char* Error;
    } cases[] = {
        {"no device", magic + "# program: p\n", "the trace names no device"},
        {"broken hex", Head() + "2026-01-01T00:00:00.000Z Tx:2A 6\n",
         "the line \"Tx:2A 6\" holds no hexadecimal bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        const auto trace = wlink::ParseTrace(c.Text, error);
        ASSERT_TRUE(trace) << error;
        EXPECT_FALSE(sim::ReplayScriptOf(*trace, error));
        EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
    }
}

// A trace file is read a piece at a time into the script its text gives: lines that run across
// pieces, a line longer than a piece, line ends with carriage returns, a device block after the
// first lines (as --trace-file writes it) and a last line without its line end. No allocation
// comes near the file's size, and an error names its line.
TEST(Replay, ATraceFileIsReadAPieceAtATimeIntoTheScriptItsTextGives) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    std::string error;
    sim::TSimBus bus(clock);
    sim::TSimStation& station = bus.AddStation(L"WZ-0042");
    station.SetFaults(*sim::ParseFaults("split:5", error));
    const TSession session = RunSession(clock, station, 700, false);
    wlink::SetProgramClock(nullptr);
    ASSERT_TRUE(session.Identity);

    const std::string header = wlink::TraceHeader("test 1", &*session.Identity);
    const std::size_t block = header.find("# vendor:");
    std::string text = header.substr(0, block);
    std::size_t lines = 2;
    const auto add = [&](const wlink::TTraceEntry& Entry) {
        std::string line = wlink::TraceFileLine(Entry);
        if (lines % 3 == 0) {
            line.back() = '\r';
            line += '\n';
        }
        text += line;
        ++lines;
    };
    add({session.Entries.front().Time, "Senzor:" + std::string(70'000, 'x')});
    text += header.substr(block);
    lines += 8;
    for (int round = 0; text.size() < 2u * 1024 * 1024; ++round) {
        for (const wlink::TTraceEntry& entry : session.Entries) {
            add({entry.Time + std::chrono::hours(round), entry.Text});
        }
    }
    text.pop_back(); // the last line without its line end

    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / "welkor-replay-pieces.trace";
    const auto write = [&path](const std::string& Text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << Text;
    };
    write(text);
    std::optional<sim::TReplayScript> read;
    std::size_t largest = 0;
    {
        const TAllocationWatch watch;
        read = sim::ReadReplayScript(path.string(), error);
        largest = watch.Largest();
    }
    ASSERT_TRUE(read) << error;
    EXPECT_LT(largest, 256u * 1024u) << "for a trace of " << text.size() << " bytes";
    const auto parsed = wlink::ParseTrace(text, error);
    ASSERT_TRUE(parsed) << error;
    const auto script = sim::ReplayScriptOf(*parsed, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(read->Identity, *session.Identity);
    EXPECT_EQ(read->Requests(), script->Requests());
    EXPECT_EQ(read->Requests().size(), 10u); // info, S/N, four reads, three channels, the write
    for (const std::string& request : script->Requests()) {
        EXPECT_EQ(read->RepliesTo(request), script->RepliesTo(request));
        EXPECT_GT(read->ReplyCount(request), 1u);
    }

    // An exchange line without hexadecimal bytes far into the file.
    const std::size_t tx = text.find(" Tx:", text.size() / 2);
    const std::size_t number = static_cast<std::size_t>(std::count(
                                   text.begin(), text.begin() + static_cast<long>(tx), '\n')) +
                               1;
    text.replace(tx + 4, 2, "2");
    write(text);
    EXPECT_FALSE(sim::ReadReplayScript(path.string(), error));
    EXPECT_EQ(
        error.rfind(path.string() + ": line " + std::to_string(number) + ": the line \"Tx:2", 0),
        0u)
        << error;
    std::filesystem::remove(path);
}
