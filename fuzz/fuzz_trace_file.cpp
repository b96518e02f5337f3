// SPDX-License-Identifier: MIT
// Trace files as a user may hand them to --replay: any text. Reading must never crash. What it
// accepts must come back unchanged when written out and read again (header, device, every line
// with its time). A trace that names a device must replay as recorded: each request frame it holds
// gets, in turn, each reply recorded for it, report by report in the order of their times, and the
// last one again once they are used up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/TraceFile.h"
#include "link/uHidDevice.h"
#include "sim/ReplayStation.h"

namespace {

// The reply's payloads as the station sends them: in order of their delays, those of one delay in
// the recorded order.
std::string Expected(sim::TReplayReply Reply) {
    std::stable_sort(Reply.begin(), Reply.end(),
                     [](const auto& A, const auto& B) { return A.DelayMs < B.DelayMs; });
    std::string bytes;
    for (const sim::TReplayPiece& piece : Reply) {
        bytes += piece.Payload;
    }
    return bytes;
}

// Sends Request to the replayed station and reads everything it answers.
std::string Replayed(wlink::TManualClock& Clock, sim::TReplayStation& Station,
                     wlink::THidDevice& Device, const std::string& Request, int WaitMs) {
    if (!Device.Write(Request)) {
        std::abort();
    }
    Clock.Advance(std::chrono::milliseconds(WaitMs));
    std::string bytes;
    for (std::string more = Device.Read(); !more.empty(); more = Device.Read()) {
        bytes += more;
    }
    if (Station.QueuedReports() != 0) {
        std::abort();
    }
    return bytes;
}

int LongestDelay(const sim::TReplayReply& Reply) {
    int delay = 0;
    for (const sim::TReplayPiece& piece : Reply) {
        delay = std::max(delay, piece.DelayMs);
    }
    return delay;
}

void ExpectReplays(const sim::TReplayScript& Script) {
    // Reports up to 1 KiB are built whole for every piece; longer ones add only time.
    const wlink::TTraceIdentity& id = Script.Identity;
    if (id.OutputReportBytes < 3 || id.InputReportBytes < 3 || id.OutputReportBytes > 1024 ||
        id.InputReportBytes > 1024) {
        return;
    }
    wlink::TManualClock clock;
    sim::TReplayStation station(clock, std::make_shared<const sim::TReplayScript>(Script),
                                "replay:fuzz");
    station.OnUnrecorded = [](const std::string&) { std::abort(); };
    wlink::THidDevice device;
    device.SetCore(&station);
    for (const std::string& request : Script.Requests()) {
        const std::vector<sim::TReplayReply> replies = Script.RepliesTo(request);
        // Only bytes that form one whole request frame are taken as a request by the station.
        std::string assembly = request;
        if (replies.empty() || sim::TakeRequestFrame(assembly) != request || !assembly.empty()) {
            continue;
        }
        for (std::size_t k = 0; k <= replies.size(); ++k) {
            const sim::TReplayReply& reply = replies[std::min(k, replies.size() - 1)];
            if (Replayed(clock, station, device, request, LongestDelay(reply)) != Expected(reply)) {
                std::abort();
            }
        }
    }
    device.SetCore(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string text(reinterpret_cast<const char*>(Data), Size);
    std::string error;
    const auto trace = wlink::ParseTrace(text, error);
    if (!trace) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }

    const wlink::TTraceIdentity* identity = trace->Identity ? &*trace->Identity : nullptr;
    const std::string written = wlink::TraceFileText(trace->Program, identity, trace->Entries);
    std::string error2;
    const auto again = wlink::ParseTrace(written, error2);
    if (!again || again->Program != trace->Program || again->Identity != trace->Identity ||
        again->Entries.size() != trace->Entries.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < trace->Entries.size(); ++i) {
        if (again->Entries[i].Time != trace->Entries[i].Time ||
            again->Entries[i].Text != trace->Entries[i].Text) {
            std::abort();
        }
    }

    if (const auto script = sim::ReplayScriptOf(*trace, error)) {
        ExpectReplays(*script);
    }
    return 0;
}
