#include "station/StationIo.h"

#include <chrono>

#include "link/Clock.h"
#include "station/SettingsBlocks.h"

namespace station {

namespace {

using namespace std::chrono_literals;

// After a write, before its read-back: the station takes a moment to store the block.
constexpr auto kReadBackPause = 100ms;

TReply Judge(bool Answered, std::string Payload, bool LengthFits) {
    TReply r;
    if (!Answered) {
        return r;
    }
    r.Payload = std::move(Payload);
    r.Failure = LengthFits ? TFailure::None : TFailure::WrongLength;
    return r;
}

} // namespace

TReply ReadInfo(const wlink::TDevicePtr& Device) {
    std::string s;
    const bool ok = wlink::WelkorReadInfo(Device, s);
    return Judge(ok, std::move(s), true);
}

TReply ReadSerial(const wlink::TDevicePtr& Device) {
    std::string s;
    const bool ok = wlink::WelkorReadSN(Device, s);
    const bool fits = s.size() == kSerialSize;
    return Judge(ok, std::move(s), fits);
}

std::optional<QString> SerialText(const std::string& Payload) {
    if (Payload.size() != kSerialSize) {
        return std::nullopt;
    }
    const auto byte = [&Payload](std::size_t I) {
        return static_cast<unsigned>(static_cast<std::uint8_t>(Payload[I]));
    };
    return QStringLiteral("%1/%2").arg(byte(0) * 256 + byte(1)).arg(byte(2) * 256 + byte(3));
}

TReply ReadBlock(const wlink::TDevicePtr& Device, int Id) {
    std::string s;
    const bool ok = wlink::WelkorReadBulkSet(Id, Device, s);
    const bool fits = s.size() == settings::BlockSize(Id) && settings::BlockSize(Id) != 0;
    return Judge(ok, std::move(s), fits);
}

TReply ReadMeasure(const wlink::TDevicePtr& Device, int Channel) {
    std::string s;
    const bool ok = wlink::WelkorReadMeasure(Device, Channel, s);
    const bool fits = s.size() >= kMeasureSize;
    return Judge(ok, std::move(s), fits);
}

TReply WriteBlock(const wlink::TDevicePtr& Device, int Id, const std::string& Payload) {
    std::string back;
    const bool ok = wlink::WelkorWriteBulkSet(Id, Device, Payload, back);
    return Judge(ok, std::move(back), true);
}

TWriteResult WriteVerified(const wlink::TDevicePtr& Device, int Id, const std::string& Payload) {
    TWriteResult result;
    result.Write = WriteBlock(Device, Id, Payload);
    if (!result.Write.Ok()) {
        result.Step = TWriteResult::WriteFailed;
        return result;
    }
    wlink::ProgramClock().SleepFor(kReadBackPause);
    result.ReadBack = ReadBlock(Device, Id);
    if (!result.ReadBack.Ok()) {
        result.Step = TWriteResult::ReadBackFailed;
        return result;
    }
    const auto back = BlockToJson(Id, result.ReadBack.Payload);
    const auto sent = BlockToJson(Id, Payload);
    if (back && sent) {
        result.Diffs = DiffBlock(Id, *back, *sent);
    }
    if (result.Diffs.empty() && result.ReadBack.Payload != Payload) {
        result.Diffs.push_back(
            {Id, QStringLiteral("raw"), HexText(result.ReadBack.Payload), HexText(Payload)});
    }
    result.Step = result.Diffs.empty() ? TWriteResult::Done : TWriteResult::ReadBackDiffers;
    return result;
}

} // namespace station
