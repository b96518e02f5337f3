// SPDX-License-Identifier: MIT
// The trace file: what it writes reads back the same, and what is no trace is refused with the line
// that is wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/TraceFile.h"
#include "tests/common/NonRegularFiles.h"

namespace {

using namespace std::chrono_literals;

wlink::TClock::time_point At(std::chrono::milliseconds Ms) {
    return wlink::TManualClock().Now() + Ms;
}

wlink::TTraceIdentity Station() {
    wlink::TTraceIdentity id;
    id.Vendor = L"Korvant s.r.o.";
    id.Product = L"Welkor Zidav RS \u017dlu\u0165ou\u010dk\u00fd"; // not ASCII
    id.Serial = L"WZ\n0001\\";                                     // a line end and a backslash
    id.Vid = 0x16D0;
    id.Pid = 0x0E57;
    id.InputReportBytes = 65;
    id.OutputReportBytes = 33;
    id.Path = "/dev/hidraw3";
    return id;
}

} // namespace

TEST(TraceFile, WritesAReadableFileThatReadsBackTheSame) {
    const wlink::TTraceIdentity id = Station();
    const std::vector<wlink::TTraceEntry> entries = {
        {At(640ms), "Tx:2A 61 00 05 FE 00 F3 7E 0D "},
        {At(1240ms), "Rx:"},
        {At(86'400'000ms + 5ms), "Typ:1   Unita:|\xC2\xB0"
                                 "C\x1B[2J\\|"}, // escape, backslash
    };
    const std::string text = wlink::TraceFileText("welkor-zidav-rs 1.2.3.4", &id, entries);

    EXPECT_EQ(text.substr(0, text.find("2026")),
              "# Welkor Zidav RS trace 1\n"
              "# program: welkor-zidav-rs 1.2.3.4\n"
              "# vendor: Korvant s.r.o.\n"
              "# product: Welkor Zidav RS \xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\n"
              "# serial: WZ\\x0A0001\\\\\n"
              "# vid: 16D0\n"
              "# pid: 0E57\n"
              "# input report bytes: 65\n"
              "# output report bytes: 33\n"
              "# path: /dev/hidraw3\n");
    EXPECT_NE(text.find("\n2026-01-01T00:00:00.640Z Tx:2A 61 00 05 FE 00 F3 7E 0D \n"),
              std::string::npos);
    EXPECT_NE(text.find("\n2026-01-02T00:00:00.005Z Typ:1   Unita:|\xC2\xB0"
                        "C\\x1B[2J\\\\|\n"),
              std::string::npos);

    std::string error;
    const auto trace = wlink::ParseTrace(text, error);
    ASSERT_TRUE(trace) << error;
    EXPECT_EQ(trace->Program, "welkor-zidav-rs 1.2.3.4");
    ASSERT_TRUE(trace->Identity);
    EXPECT_EQ(*trace->Identity, id);
    ASSERT_EQ(trace->Entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(trace->Entries[i].Time, entries[i].Time);
        EXPECT_EQ(trace->Entries[i].Text, entries[i].Text);
    }
}

TEST(TraceFile, ATraceWithoutDeviceBlockHasNoIdentity) {
    std::string error;
    const auto trace = wlink::ParseTrace(wlink::TraceFileText("x 1", nullptr, {}), error);
    ASSERT_TRUE(trace) << error;
    EXPECT_FALSE(trace->Identity);
    EXPECT_TRUE(trace->Entries.empty());
}

TEST(TraceFile, RefusesWhatIsNoTraceNamingTheLine) {
    const std::string head = "# Welkor Zidav RS trace 1\n# program: p\n";
    const struct {
        const char* Name;
        std::string Text;
        const char* Error;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"other file", "{\"format\": 1}\n", "line 1: not a Welkor Zidav RS trace"},
        {"no time", head + "Tx:2A \n", "line 3: no time stamp"},
        {"bad time", head + "2026-13-01T00:00:00.000Z Tx:\n", "line 3: no time stamp"},
        {"no blank", head + "2026-01-01T00:00:00.000ZTx:\n", "line 3: no time stamp"},
        {"before 1970", head + "1164-01-01T00:00:00.600Z Rx:\n",
         "line 3: the time stamp lies outside the years 1970 to 2200"},
        {"after 2200", head + "2201-01-01T00:00:00.000Z Rx:\n",
         "line 3: the time stamp lies outside the years 1970 to 2200"},
        {"bad vid", head + "# vid: 16G0\n", "line 3: \"vid\" is no hexadecimal number"},
        {"huge length", head + "# input report bytes: 70000\n",
         "line 3: \"input report bytes\" is no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        EXPECT_FALSE(wlink::ParseTrace(c.Text, error));
        EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
    }
}

TEST(TraceFile, LinesEndingInCarriageReturnsAndCommentsAreRead) {
    std::string error;
    const auto trace = wlink::ParseTrace("# Welkor Zidav RS trace 1\r\n"
                                         "# saved after the storm, see ticket 12\r\n"
                                         "# vendor: K\r\n"
                                         "# product: P\r\n"
                                         "# serial: \r\n"
                                         "# vid: 16D0\r\n"
                                         "# pid: 0E57\r\n"
                                         "# input report bytes: 9\r\n"
                                         "# output report bytes: 3\r\n"
                                         "# path: \r\n"
                                         "\r\n"
                                         "2026-01-01T00:00:00.000Z Rx:2A \r\n",
                                         error);
    ASSERT_TRUE(trace) << error;
    ASSERT_TRUE(trace->Identity);
    EXPECT_EQ(trace->Identity->Vendor, L"K");
    EXPECT_EQ(trace->Identity->Serial, L"");
    EXPECT_EQ(trace->Identity->InputReportBytes, 9);
    EXPECT_EQ(trace->Identity->OutputReportBytes, 3);
    ASSERT_EQ(trace->Entries.size(), 1u);
    EXPECT_EQ(trace->Entries[0].Text, "Rx:2A ");
}

// A trace that names its device names it whole: a station without report lengths, or with reports
// too short for a byte of a frame, would take no request and give no answer, without a word.
TEST(TraceFile, ADeviceWithoutAllItsLinesOrWithReportsThatCarryNoFrameIsRefused) {
    const wlink::TTraceIdentity id = Station();
    const std::string whole = wlink::TraceFileText("welkor-zidav-ctl 1", &id, {});
    const auto without = [&whole](const std::string& Key) {
        const std::size_t at = whole.find("# " + Key + ":");
        return whole.substr(0, at) + whole.substr(whole.find('\n', at) + 1);
    };
    const auto with = [&whole](const std::string& Key, const std::string& Value) {
        const std::size_t at = whole.find("# " + Key + ":");
        const std::size_t end = whole.find('\n', at);
        return whole.substr(0, at) + "# " + Key + ": " + Value + whole.substr(end);
    };
    const struct {
        std::string Text;
        const char* Error;
    } cases[] = {
        {without("input report bytes"),
         "the device block has no line \"# input report bytes: ...\""},
        {without("output report bytes"),
         "the device block has no line \"# output report bytes: ...\""},
        {without("input report bytes").substr(0, without("input report bytes").find("# out")),
         "the device block has no line \"# input report bytes: ...\""},
        {without("vendor"), "the device block has no line \"# vendor: ...\""},
        {without("path"), "the device block has no line \"# path: ...\""},
        {with("input report bytes", "0"), "line 8: \"input report bytes\" is 0: a report of fewer "
                                          "than 3 bytes (report id, count byte and one byte of a "
                                          "frame) carries no frame"},
        {with("input report bytes", "2"), "line 8: \"input report bytes\" is 2: a report of"},
        {with("output report bytes", "1"), "line 9: \"output report bytes\" is 1: a report of"},
        {with("output report bytes", "0"), "line 9: \"output report bytes\" is 0: a report of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string error;
        EXPECT_FALSE(wlink::ParseTrace(c.Text + "2026-01-01T00:00:00.000Z Tx:2A \n", error));
        EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
    }
    // The shortest reports that carry a frame, and a later device's block, which does not count.
    std::string error;
    const auto shortest =
        wlink::ParseTrace(with("input report bytes", "3") + "# input report bytes: 0\n", error);
    ASSERT_TRUE(shortest) << error;
    EXPECT_EQ(shortest->Identity->InputReportBytes, 3);
}

TEST(TraceFile, HexBytes) {
    const struct {
        const char* Hex;
        std::optional<std::string> Bytes;
    } cases[] = {
        {"", std::string()},
        {"2A 61 0d ", std::string("\x2A\x61\x0D")},
        {"2A 61", std::string("\x2A\x61")},
        {"00 ", std::string(1, '\0')},
        {"2A6", std::nullopt},
        {"2", std::nullopt},
        {"G0 ", std::nullopt},
        {"2A,61", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Hex);
        EXPECT_EQ(wlink::HexBytes(c.Hex), c.Bytes);
    }
}

TEST(TraceFile, WriterWritesTheHeaderTheDeviceAndStampedLines) {
    wlink::TManualClock clock;
    wlink::SetProgramClock(&clock);
    const std::filesystem::path path = testing::TempDir() + "welkor-trace-writer.trace";
    {
        wlink::TTraceWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path.string(), "welkor-zidav-ctl 9", error)) << error;
        writer.SetIdentity(Station());
        writer.SetIdentity(Station()); // the same device: no second block
        clock.Advance(1500ms);
        writer.Add("Tx:2A ");
        EXPECT_TRUE(writer.Good());
    }
    std::string text;
    {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), {});
    } // closed first: Windows deletes no open file
    std::filesystem::remove(path);
    wlink::SetProgramClock(nullptr);

    std::string error;
    const auto trace = wlink::ParseTrace(text, error);
    ASSERT_TRUE(trace) << error;
    EXPECT_EQ(trace->Program, "welkor-zidav-ctl 9");
    ASSERT_TRUE(trace->Identity);
    EXPECT_EQ(*trace->Identity, Station());
    EXPECT_EQ(text.find("# vendor:"), text.rfind("# vendor:"));
    ASSERT_EQ(trace->Entries.size(), 1u);
    EXPECT_EQ(trace->Entries[0].Time, At(1500ms));
}

TEST(TraceFile, ReadRefusesWhatIsNoRegularFile) {
    std::string error;
    // A folder, and a device (one that never ends where there is one).
    for (const std::string& name : {testing::TempDir(), std::string(kZeroDevice)}) {
        EXPECT_FALSE(wlink::ReadTraceFile(name, error)) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_FALSE(wlink::ReadTraceFile("/nonexistent/x.trace", error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
    wlink::TTraceWriter writer;
    EXPECT_FALSE(writer.Open("/nonexistent/x.trace", "p", error));
}
