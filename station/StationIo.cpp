// SPDX-License-Identifier: MIT
#include "station/StationIo.h"

#include <chrono>

#include "link/Clock.h"
#include "station/SettingsBlocks.h"

namespace station {

namespace {

using namespace std::chrono_literals;

// After a write, before its read-back: the station takes a moment to store the block.
constexpr auto kReadBackPause = 100ms;

// One exchange of Request, with the reply checks, and what came of it.
TReply Ask(const wlink::TDevicePtr& Device, const wlink::TRequest& Request) {
    wlink::TExchangeResult x = wlink::Exchange(Device, Request, FitsRequest(Request));
    TReply r;
    r.Sent = x.Sent;
    // A refusal is still an answer: it keeps its acknowledge code and whatever payload came with
    // it, so callers must check Ok() before using Payload.
    if (x.Answered) {
        r.Ack = x.Ack;
        r.Failure = x.Ack == wlink::s97_ACK_OK ? TFailure::None : TFailure::Refused;
        r.Payload = std::move(x.Data);
        return r;
    }
    // WrongLength outranks NotTheAnswer whatever the order of the frames: a wrong-length frame
    // followed by a late answer to another request stays WrongLength. With several wrong-length
    // frames the last one's payload is kept.
    for (const wlink::TDroppedFrame& d : x.Dropped) {
        if (d.Verdict == wlink::TReplyVerdict::WrongLength) {
            r.Failure = TFailure::WrongLength;
            r.Payload = d.Frame.DATA;
        } else if (r.Failure != TFailure::WrongLength) {
            r.Failure = TFailure::NotTheAnswer;
        }
    }
    // Only without dropped frames do the raw bytes decide; otherwise the loop has already set the
    // failure.
    if (x.Dropped.empty()) {
        r.Failure = x.BytesCame ? TFailure::NotAFrame : TFailure::NoReply;
    }
    return r;
}

} // namespace

TReply ReadInfo(const wlink::TDevicePtr& Device) {
    return Ask(Device, wlink::ReadInfoRequest());
}

TReply ReadSerial(const wlink::TDevicePtr& Device) {
    return Ask(Device, wlink::ReadSNRequest());
}

// For 04 D2 02 37 the text is 4 * 256 + 210 = 1234 and 2 * 256 + 55 = 567, so "1234/567". The last
// four bytes must be present but do not enter the text.
std::optional<QString> SerialText(const std::string& Payload) {
    if (Payload.size() != kSerialSize) {
        return std::nullopt;
    }
    // Where char is signed, 0xD2 would widen to -46 and spoil the sum, hence the step through
    // uint8_t.
    const auto byte = [&Payload](std::size_t I) {
        return static_cast<unsigned>(static_cast<std::uint8_t>(Payload[I]));
    };
    return QStringLiteral("%1/%2").arg(byte(0) * 256 + byte(1)).arg(byte(2) * 256 + byte(3));
}

TReply ReadBlock(const wlink::TDevicePtr& Device, int Id) {
    return Ask(Device, wlink::ReadBulkSetRequest(Id));
}

TReply ReadMeasure(const wlink::TDevicePtr& Device, int Channel) {
    return Ask(Device, wlink::ReadMeasureRequest(Channel));
}

TReply WriteBlock(const wlink::TDevicePtr& Device, int Id, const std::string& Payload) {
    return Ask(Device, wlink::WriteBulkSetRequest(Id, Payload));
}

TWriteResult WriteVerified(const wlink::TDevicePtr& Device, int Id, const std::string& Payload,
                           const std::function<void()>& BeforeReadBack) {
    TWriteResult result;
    result.Write = WriteBlock(Device, Id, Payload);
    if (!result.Write.Ok()) {
        result.Step = TWriteResult::WriteFailed;
        return result;
    }
    wlink::ProgramClock().SleepFor(kReadBackPause);
    if (BeforeReadBack) {
        BeforeReadBack();
    }
    result.ReadBack = ReadBlock(Device, Id);
    if (!result.ReadBack.Ok()) {
        result.Step = TWriteResult::ReadBackFailed;
        return result;
    }
    const auto back = BlockToJson(Id, result.ReadBack.Payload);
    const auto sent = BlockToJson(Id, Payload);
    // If either payload cannot be turned into fields, Diffs stays empty and the byte comparison
    // below decides alone.
    if (back && sent) {
        result.Diffs = DiffBlock(Id, *back, *sent);
    }
    // Catches differences that no field shows, so Done always means that the bytes read back equal
    // Payload exactly.
    if (result.Diffs.empty() && result.ReadBack.Payload != Payload) {
        result.Diffs.push_back(
            {Id, QStringLiteral("raw"), HexText(result.ReadBack.Payload), HexText(Payload)});
    }
    result.Step = result.Diffs.empty() ? TWriteResult::Done : TWriteResult::ReadBackDiffers;
    return result;
}

} // namespace station
