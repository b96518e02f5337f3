// SPDX-License-Identifier: MIT
#include "sim/ReplayStation.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "link/uHidDevice.h"
#include "link/uWelkorCommands.h"

namespace sim {

namespace {

bool StartsWith(const std::string& S, const char* Prefix) {
    return S.rfind(Prefix, 0) == 0;
}

// The lines of an exchange: its request, its reply as read, the reply's reports when they were not
// the plain cut of the reply, and reports that came after the exchange's wait.
enum class TKind { Tx, Rx, Report, Late };
struct TKindPrefix {
    const char* Prefix;
    TKind Kind;
};
constexpr TKindPrefix kKinds[] = {
    {"Tx:", TKind::Tx}, {"Rx:", TKind::Rx}, {"Report:", TKind::Report}, {"Late:", TKind::Late}};

} // namespace

std::optional<TReplayScript> ReplayScriptOf(const wlink::TTrace& Trace, std::string& Error) {
    if (!Trace.Identity) {
        Error = "the trace names no device: its header has no vendor, product and ids";
        return std::nullopt;
    }
    TReplayScript script;
    script.Identity = *Trace.Identity;

    using TTime = wlink::TClock::time_point;
    std::optional<std::string> request; // the exchange open now
    TTime requestTime{};
    TReplayReply reply;
    bool reports = false; // the open exchange has "Report:" lines: its "Rx:" line is no report
    // The times of the exchange lines seen last, and the latest time before that one: a report
    // arrived after the latest look that is earlier than the line that shows it.
    TTime last{};
    bool haveLast = false;
    TTime before{};
    bool haveBefore = false;
    const auto close = [&] {
        if (request) {
            script.Replies[*request].push_back(std::move(reply));
        }
        reply.clear();
        reports = false;
    };
    for (const wlink::TTraceEntry& entry : Trace.Entries) {
        const std::string& text = entry.Text;
        const auto kind =
            std::find_if(std::begin(kKinds), std::end(kKinds),
                         [&text](const auto& K) { return StartsWith(text, K.Prefix); });
        if (kind == std::end(kKinds)) {
            continue;
        }
        const auto bytes = wlink::HexBytes(text.substr(std::string(kind->Prefix).size()));
        if (!bytes) {
            Error = "the line \"" + text.substr(0, 40) + "\" holds no hexadecimal bytes";
            return std::nullopt;
        }
        const TTime t = entry.Time;
        // The latest earlier look at the device: the last line, else the one before it, else now.
        const TTime lookedBefore = haveLast && last < t       ? last
                                   : haveBefore && before < t ? before
                                                              : t;
        const auto piece = [&] {
            using namespace std::chrono;
            const auto arrived = lookedBefore + (t - lookedBefore) / 2;
            const auto delay = duration_cast<milliseconds>(arrived - requestTime).count();
            reply.push_back({static_cast<int>(std::clamp<long long>(delay, 0, 3'600'000)), *bytes});
        };
        if (kind->Kind == TKind::Tx) {
            close();
            request = *bytes;
            requestTime = t;
        } else if (request && kind->Kind == TKind::Report) {
            reports = true;
            piece();
        } else if (request && kind->Kind == TKind::Rx && !reports && !bytes->empty()) {
            piece(); // the whole reply in full reports
        } else if (request && kind->Kind == TKind::Late) {
            piece();
        }
        if (!haveLast || t > last) {
            before = last;
            haveBefore = haveLast;
            last = t;
            haveLast = true;
        } else if (t < last) {
            haveBefore = false; // the clock went back: nothing earlier is known
            last = t;
        }
    }
    close();
    return script;
}

TReplayStation::TReplayStation(wlink::TClock& Clock, TReplayScript Script, std::string Path)
    : TSimDevice(Clock, Script.Identity.Vendor, Script.Identity.Product, Script.Identity.Serial,
                 Script.Identity.Vid, Script.Identity.Pid, std::move(Path)),
      FScript(std::move(Script)) {
    SetCaps({FScript.Identity.InputReportBytes, FScript.Identity.OutputReportBytes});
}

void TReplayStation::OnPayload(const std::string& Payload) {
    FAssembly += Payload;
    while (const auto frame = TakeRequestFrame(FAssembly)) {
        Answer(*frame);
    }
}

void TReplayStation::Answer(const std::string& Request) {
    const auto found = FScript.Replies.find(Request);
    if (found == FScript.Replies.end() || found->second.empty()) {
        if (OnUnrecorded) {
            std::string line = wlink::HexLine("replay: no recorded reply for Tx:", Request);
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            OnUnrecorded(line);
        }
        return;
    }
    // In the recorded order; once they are used up the last one is repeated, as a station that
    // stays as it was last seen.
    std::size_t& next = FNext[Request];
    const TReplayReply& reply = found->second[std::min(next, found->second.size() - 1)];
    ++next;
    const std::size_t reportBytes = Caps().InputReportByteLength;
    if (reportBytes < 3) {
        return; // input reports that hold no payload byte carry no reply
    }
    const std::size_t chunk = std::min(reportBytes - 2, wlink::THidDevice::kMaxReportPayload);
    for (const TReplayPiece& piece : reply) {
        for (std::size_t at = 0; at < piece.Payload.size(); at += chunk) {
            const std::string part = piece.Payload.substr(at, chunk);
            QueueInputReport(InputReport(part, static_cast<std::uint8_t>(part.size())),
                             piece.DelayMs);
        }
    }
}

std::unique_ptr<TSimBus> MakeReplayBus(wlink::TClock& Clock, const TReplayScript& Script,
                                       std::function<void(const std::string& Line)> OnUnrecorded) {
    auto bus = std::make_unique<TSimBus>(Clock);
    auto station =
        std::make_unique<TReplayStation>(Clock, Script, "replay:" + Script.Identity.Path);
    // Said to the caller, and into the trace of the session that uses the bus.
    station->OnUnrecorded = [bus = bus.get(),
                             said = std::move(OnUnrecorded)](const std::string& Line) {
        if (said) {
            said(Line);
        }
        if (bus->OnTrace) {
            bus->OnTrace(Line);
        }
    };
    bus->Add(std::move(station));
    return bus;
}

} // namespace sim
