// SPDX-License-Identifier: MIT
#include "station/ReplyChecks.h"

#include "station/MeasuredValues.h"
#include "station/SettingsBlocks.h"
#include "station/StationIo.h"

namespace station {

namespace {

using wlink::TReplyVerdict;

// The requested channel, 1..3, from a channel request's DATA; 0 when there is none.
int RequestedChannel(const wlink::TRequest& Request) {
    // The 0 cannot match a reply that begins with a channel from 1 to 3.
    return Request.Data.size() == 1 ? static_cast<std::uint8_t>(Request.Data[0]) : 0;
}

// The cast keeps bytes from 0x80 up from comparing as negative where char is signed.
bool StartsWithChannel(const std::string& Data, int Channel) {
    return !Data.empty() && static_cast<std::uint8_t>(Data[0]) == Channel;
}

// Used where the length is the last test left, so a misfit is reported as WrongLength and not as
// NotTheAnswer.
TReplyVerdict Length(bool Fits) {
    return Fits ? TReplyVerdict::Answer : TReplyVerdict::WrongLength;
}

} // namespace

// Judges the acknowledge first, then the requests that have no length rule, then the rest by
// length. The channel is compared before the length: for a measure request on channel 2, 90 bytes
// beginning with 2 are WrongLength, while 95 bytes beginning with 1 are NotTheAnswer.
TReplyVerdict JudgeReply(const wlink::TRequest& Request, const wlink::TQueltoFormat97& Reply) {
    const std::string& data = Reply.DATA;
    if (Reply.INST_ACK != wlink::s97_ACK_OK) {
        // OK was ruled out above, so an upper bound is enough here. An error code that comes with
        // DATA is no refusal and is dropped, whatever its length.
        const bool refusal = Reply.INST_ACK <= wlink::s97_set_ACK_reply.High && data.empty();
        return refusal ? TReplyVerdict::Answer : TReplyVerdict::NotTheAnswer;
    }
    switch (Request.Inst) {
    case wlink::INST_ReadInfo:
        return TReplyVerdict::Answer;
    case wlink::INST_WriteBulkSet0:
    case wlink::INST_WriteBulkSetChannel:
        // The echo is compared byte for byte with what was sent; one that is a byte short is
        // NotTheAnswer, not WrongLength.
        return data.empty() || data == Request.Data ? TReplyVerdict::Answer
                                                    : TReplyVerdict::NotTheAnswer;
    default:
        break;
    }
    switch (Request.Inst) {
    case wlink::INST_ReadSN:
        return Length(data.size() == kSerialSize);
    case wlink::INST_ReadBulkSet0:
        return Length(data.size() == settings::kCommBlockSize);
    case wlink::INST_ReadBulkSetChannel:
        if (!StartsWithChannel(data, RequestedChannel(Request))) {
            return TReplyVerdict::NotTheAnswer;
        }
        return Length(data.size() == settings::kSensorBlockSize);
    case wlink::INST_ReadMeasure:
        if (!StartsWithChannel(data, RequestedChannel(Request))) {
            return TReplyVerdict::NotTheAnswer;
        }
        // A minimum, unlike the exact sizes above, because DecodeMeasure ignores what follows the
        // third record.
        return Length(data.size() >= kMeasureSize);
    default:
        // A request of no command: only a refusal answers it.
        return TReplyVerdict::NotTheAnswer;
    }
}

wlink::TReplyFits FitsRequest(const wlink::TRequest& Request) {
    // The request is captured by value, so the returned function stays usable after the caller's
    // request is gone.
    return [Request](const wlink::TQueltoFormat97& Reply) { return JudgeReply(Request, Reply); };
}

QString AckName(std::uint8_t Ack) {
    switch (Ack) {
    case wlink::s97_ACK_OK:
        return QStringLiteral("OK");
    case wlink::s97_ACK_Error:
        return QStringLiteral("error");
    case wlink::s97_ACK_Invalid_INST:
        return QStringLiteral("invalid instruction");
    case wlink::s97_ACK_Invalid_DATA:
        return QStringLiteral("invalid data");
    case wlink::s97_ACK_Acces_denied:
        return QStringLiteral("access denied");
    case wlink::s97_ACK_Device_failure:
        return QStringLiteral("device failure");
    default:
        return QStringLiteral("code %1").arg(Ack);
    }
}

} // namespace station
