// SPDX-License-Identifier: MIT
#pragma once
// A station stood up from a saved trace, so that what a user saw can be seen again, and a trace
// becomes a test. It carries the USB identity of the trace's header and answers each request with
// the reply the trace recorded for the same request bytes, replies in the order recorded. Delays
// and report splits follow the trace where it has them ("Report:" and "Late:" lines). A request
// the trace does not hold gets no reply. Plain C++, on the injectable clock.
//
// When a reply came: the program sees an input report only when it looks, so a trace line's time
// says when the report had arrived at the latest, and the exchange line before it when it had not
// yet arrived. The replay lets each report come halfway between the two: inside the exchange's
// wait when it came inside it, after the wait when it came late, whatever the pauses of the
// replaying program last.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/TraceFile.h"
#include "sim/SimStation.h"

namespace sim {

// One input report payload of a recorded reply, and when it comes, counted from the request.
struct TReplayPiece {
    int DelayMs = 0;
    std::string Payload;
    bool operator==(const TReplayPiece&) const = default;
};
using TReplayReply = std::vector<TReplayPiece>;

// What a trace says the station answered: per request frame, its replies in the order recorded;
// an empty reply is no answer. Kept compactly, so that the replies of a long trace take less
// memory than the trace's text: the bytes of all replies one after another, each piece a place in
// them and a delay.
class TReplayScript {
public:
    wlink::TTraceIdentity Identity;

    // Request's next reply, given whole.
    void Add(const std::string& Request, const TReplayReply& Reply);
    // Request's next reply, begun empty; AddPiece adds to the reply begun last.
    void BeginReply(const std::string& Request);
    void AddPiece(int DelayMs, const std::string& Payload);

    // The requests it holds replies for, in the order of their bytes.
    std::vector<std::string> Requests() const;
    // How many replies Request has (0 when the script does not hold it), and the K-th of them.
    std::size_t ReplyCount(const std::string& Request) const;
    TReplayReply Reply(const std::string& Request, std::size_t K) const;
    // All of Request's replies, in the recorded order.
    std::vector<TReplayReply> RepliesTo(const std::string& Request) const;

private:
    struct TPiece {
        std::int32_t DelayMs;
        std::uint32_t At; // in FBytes
        std::uint32_t Size;
    };
    struct TReplyPlace {
        std::uint32_t First; // in FPieces
        std::uint32_t Count;
    };
    std::map<std::string, std::vector<TReplyPlace>> FReplies;
    std::string FLastRequest; // whose reply was begun last
    // Deques grow without copying what they hold: no moment holds it twice.
    std::deque<TPiece> FPieces;
    std::deque<char> FBytes;
};

// The exchanges of a trace. nullopt with Error when the header names no device or an exchange line
// holds no hexadecimal bytes.
std::optional<TReplayScript> ReplayScriptOf(const wlink::TTrace& Trace, std::string& Error);
// The exchanges of the trace file FileName, read a piece at a time: the memory of the script, not
// of the file's text as well. nullopt with Error ("storm.trace: line 12: ...") when the file is no
// trace, names no device or holds an exchange line without hexadecimal bytes.
std::optional<TReplayScript> ReadReplayScript(const std::string& FileName, std::string& Error);

class TReplayStation final : public TSimDevice {
public:
    // The script is shared by the stations of every bus made from it; each answers from its start.
    TReplayStation(wlink::TClock& Clock, std::shared_ptr<const TReplayScript> Script,
                   std::string Path);

    // Told about a request the trace holds no reply for, with the line to show:
    // "replay: no recorded reply for Tx:2A 61 ...".
    std::function<void(const std::string& Line)> OnUnrecorded;

protected:
    void OnPayload(const std::string& Payload) override;

private:
    void Answer(const std::string& Request);

    std::shared_ptr<const TReplayScript> FScript;
    std::map<std::string, std::size_t> FNext; // per request: the recorded reply it gets next
    std::string FAssembly;                    // request bytes gathered across reports
};

// A simulated bus with the one replayed station on it; its path is "replay:" and the recorded path.
// A request the trace holds no reply for is said to OnUnrecorded and to the bus's OnTrace.
std::unique_ptr<TSimBus> MakeReplayBus(wlink::TClock& Clock,
                                       std::shared_ptr<const TReplayScript> Script,
                                       std::function<void(const std::string& Line)> OnUnrecorded);

} // namespace sim
