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

// Gathers the exchanges of a trace entry by entry, in the trace's order.
class TScriptBuilder {
public:
    // False with Error when an exchange line holds no hexadecimal bytes.
    bool Add(const wlink::TTraceEntry& Entry, std::string& Error);
    // The script of the entries added, with the device Identity.
    TReplayScript Finish(const wlink::TTraceIdentity& Identity);

private:
    using TTime = wlink::TClock::time_point;
    TReplayScript FScript;
    bool FOpen = false; // an exchange is open: its request was seen
    TTime FRequestTime{};
    bool FReports = false; // the open exchange has "Report:" lines: its "Rx:" line is no report
    // The times of the exchange lines seen last, and the latest time before that one: a report
    // arrived after the latest look that is earlier than the line that shows it.
    TTime FLast{};
    bool FHaveLast = false;
    TTime FBefore{};
    bool FHaveBefore = false;
};

bool TScriptBuilder::Add(const wlink::TTraceEntry& Entry, std::string& Error) {
    const std::string& text = Entry.Text;
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&text](const auto& K) { return StartsWith(text, K.Prefix); });
    if (kind == std::end(kKinds)) {
        return true;
    }
    auto bytes = wlink::HexBytes(text.substr(std::string(kind->Prefix).size()));
    if (!bytes) {
        Error = "the line \"" + text.substr(0, 40) + "\" holds no hexadecimal bytes";
        return false;
    }
    const TTime t = Entry.Time;
    // The latest earlier look at the device: the last line, else the one before it, else now.
    const TTime lookedBefore = FHaveLast && FLast < t       ? FLast
                               : FHaveBefore && FBefore < t ? FBefore
                                                            : t;
    const auto piece = [&] {
        using namespace std::chrono;
        const auto arrived = lookedBefore + (t - lookedBefore) / 2;
        const auto delay = duration_cast<milliseconds>(arrived - FRequestTime).count();
        FScript.AddPiece(static_cast<int>(std::clamp<long long>(delay, 0, 3'600'000)), *bytes);
    };
    if (kind->Kind == TKind::Tx) {
        FScript.BeginReply(*bytes);
        FOpen = true;
        FReports = false;
        FRequestTime = t;
    } else if (FOpen && kind->Kind == TKind::Report) {
        FReports = true;
        piece();
    } else if (FOpen && kind->Kind == TKind::Rx && !FReports && !bytes->empty()) {
        piece(); // the whole reply in full reports
    } else if (FOpen && kind->Kind == TKind::Late) {
        piece();
    }
    if (!FHaveLast || t > FLast) {
        FBefore = FLast;
        FHaveBefore = FHaveLast;
        FLast = t;
        FHaveLast = true;
    } else if (t < FLast) {
        FHaveBefore = false; // the clock went back: nothing earlier is known
        FLast = t;
    }
    return true;
}

TReplayScript TScriptBuilder::Finish(const wlink::TTraceIdentity& Identity) {
    FScript.Identity = Identity;
    return std::move(FScript);
}

const char* const kNoDevice =
    "the trace names no device: its header has no vendor, product and ids";

} // namespace

void TReplayScript::Add(const std::string& Request, const TReplayReply& Reply) {
    BeginReply(Request);
    for (const TReplayPiece& piece : Reply) {
        AddPiece(piece.DelayMs, piece.Payload);
    }
}

void TReplayScript::BeginReply(const std::string& Request) {
    FReplies[Request].push_back({static_cast<std::uint32_t>(FPieces.size()), 0});
    FLastRequest = Request;
}

void TReplayScript::AddPiece(int DelayMs, const std::string& Payload) {
    const auto last = FReplies.find(FLastRequest);
    if (last == FReplies.end()) {
        return; // no reply begun
    }
    FPieces.push_back({static_cast<std::int32_t>(DelayMs),
                       static_cast<std::uint32_t>(FBytes.size()),
                       static_cast<std::uint32_t>(Payload.size())});
    FBytes.insert(FBytes.end(), Payload.begin(), Payload.end());
    ++last->second.back().Count;
}

std::vector<std::string> TReplayScript::Requests() const {
    std::vector<std::string> requests;
    for (const auto& [request, replies] : FReplies) {
        requests.push_back(request);
    }
    return requests;
}

std::size_t TReplayScript::ReplyCount(const std::string& Request) const {
    const auto found = FReplies.find(Request);
    return found == FReplies.end() ? 0 : found->second.size();
}

TReplayReply TReplayScript::Reply(const std::string& Request, std::size_t K) const {
    TReplayReply reply;
    const auto found = FReplies.find(Request);
    if (found == FReplies.end() || K >= found->second.size()) {
        return reply;
    }
    const TReplyPlace place = found->second[K];
    for (std::uint32_t i = place.First; i < place.First + place.Count; ++i) {
        const TPiece& piece = FPieces[i];
        const auto from = FBytes.begin() + static_cast<std::ptrdiff_t>(piece.At);
        reply.push_back({piece.DelayMs, std::string(from, from + piece.Size)});
    }
    return reply;
}

std::vector<TReplayReply> TReplayScript::RepliesTo(const std::string& Request) const {
    std::vector<TReplayReply> replies;
    for (std::size_t k = 0; k < ReplyCount(Request); ++k) {
        replies.push_back(Reply(Request, k));
    }
    return replies;
}

std::optional<TReplayScript> ReplayScriptOf(const wlink::TTrace& Trace, std::string& Error) {
    if (!Trace.Identity) {
        Error = kNoDevice;
        return std::nullopt;
    }
    TScriptBuilder builder;
    for (const wlink::TTraceEntry& entry : Trace.Entries) {
        if (!builder.Add(entry, Error)) {
            return std::nullopt;
        }
    }
    return builder.Finish(*Trace.Identity);
}

std::optional<TReplayScript> ReadReplayScript(const std::string& FileName, std::string& Error) {
    TScriptBuilder builder;
    const auto trace = wlink::ReadTraceFile(
        FileName, Error, [&builder](wlink::TTraceEntry&& Entry, std::string& Why) {
            return builder.Add(Entry, Why);
        });
    if (!trace) {
        return std::nullopt;
    }
    if (!trace->Identity) {
        Error = FileName + ": " + kNoDevice;
        return std::nullopt;
    }
    return builder.Finish(*trace->Identity);
}

TReplayStation::TReplayStation(wlink::TClock& Clock, std::shared_ptr<const TReplayScript> Script,
                               std::string Path)
    : TSimDevice(Clock, Script->Identity.Vendor, Script->Identity.Product, Script->Identity.Serial,
                 Script->Identity.Vid, Script->Identity.Pid, std::move(Path)),
      FScript(std::move(Script)) {
    SetCaps({FScript->Identity.InputReportBytes, FScript->Identity.OutputReportBytes});
}

void TReplayStation::OnPayload(const std::string& Payload) {
    FAssembly += Payload;
    while (const auto frame = TakeRequestFrame(FAssembly)) {
        Answer(*frame);
    }
}

void TReplayStation::Answer(const std::string& Request) {
    const std::size_t count = FScript->ReplyCount(Request);
    if (count == 0) {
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
    const TReplayReply reply = FScript->Reply(Request, std::min(next, count - 1));
    ++next;
    const std::size_t reportBytes = Caps().InputReportByteLength;
    if (reportBytes < wlink::THidDevice::kSmallestReport) {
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

std::unique_ptr<TSimBus> MakeReplayBus(wlink::TClock& Clock,
                                       std::shared_ptr<const TReplayScript> Script,
                                       std::function<void(const std::string& Line)> OnUnrecorded) {
    auto bus = std::make_unique<TSimBus>(Clock);
    const std::string path = "replay:" + Script->Identity.Path;
    auto station = std::make_unique<TReplayStation>(Clock, std::move(Script), path);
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
