// SPDX-License-Identifier: MIT
#pragma once
// Talking to a station: the commands of the link with their replies judged, and the write of a
// settings block that counts as done only when it is verified. The window and the command-line
// tool both call these; they differ only in how they wait (the link's hooks) and in how they show
// the result. User-interface thread only, as the link is.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/uWelkorCommands.h"
#include "station/ReplyChecks.h"
#include "station/SettingsFields.h"

namespace station {

// What became of a request.
enum class TFailure {
    None,
    NoReply,      // no device, or nothing came within the wait
    NotAFrame,    // bytes came, but no sound frame among them
    NotTheAnswer, // only frames that answer other requests came (late answers): dropped
    WrongLength,  // a frame shaped as the answer came with the wrong payload length: dropped
    Refused,      // the station answered with an error acknowledge (Ack says which)
};

// A judged reply. Payload is what the answer carried; with WrongLength it is the dropped frame's,
// kept so that its length can be shown, and never to be used.
struct TReply {
    TFailure Failure = TFailure::NoReply;
    std::uint8_t Ack = 0;
    std::string Payload;
    bool Sent = false; // the request went out whole: the station may have acted on it
    bool Ok() const { return Failure == TFailure::None; }
    // A frame shaped as the answer came: OK, refused, or of the wrong length.
    bool Answered() const {
        return Failure == TFailure::None || Failure == TFailure::Refused ||
               Failure == TFailure::WrongLength;
    }
};

// Payload lengths of the answers: the serial number, and the measured values of one channel
// (channel number, then three 30-byte records).
constexpr std::size_t kSerialSize = 8;
constexpr std::size_t kMeasureSize = 91;

// The info text: any length.
TReply ReadInfo(const wlink::TDevicePtr& Device);
// The serial number: WrongLength unless 8 bytes.
TReply ReadSerial(const wlink::TDevicePtr& Device);
// "1234/567" from an 8-byte serial-number payload (two big-endian numbers); nullopt for any other
// length.
std::optional<QString> SerialText(const std::string& Payload);
// Settings block Id (0..3): WrongLength unless the block's size.
TReply ReadBlock(const wlink::TDevicePtr& Device, int Id);
// Measured values of channel 1..3: WrongLength when shorter than 91 bytes.
TReply ReadMeasure(const wlink::TDevicePtr& Device, int Channel);
// Writes settings block Id as it is given; nothing is read back. Refused unless acknowledged OK.
TReply WriteBlock(const wlink::TDevicePtr& Device, int Id, const std::string& Payload);

// The result of a verified write.
struct TWriteResult {
    enum TStep {
        Done,           // written and read back equal
        WriteFailed,    // Write says why
        ReadBackFailed, // written, but ReadBack says why it could not be read back
        ReadBackDiffers // Diffs name the fields that came back different
    };
    TStep Step = WriteFailed;
    TReply Write;
    TReply ReadBack;
    std::vector<TFieldDiff> Diffs; // Station: as read back, Wanted: as written
    bool Ok() const { return Step == Done; }
    // Not verified, yet the station may hold the new block: the write went out and was not
    // refused (its acknowledge came late or not at all, or the read-back failed or differed).
    // Such a block is "written, not verified", never "not changed".
    bool Unverified() const { return !Ok() && Write.Sent && Write.Failure != TFailure::Refused; }
};

// Writes Payload as block Id, pauses 100 ms for the station to store it, reads the block back and
// compares it with what was written, field by field ("raw" when only bytes without a field
// differ). Done only when the write was acknowledged OK and the read-back equals what was sent.
// BeforeReadBack runs after the pause, just before the read-back (the window says so).
TWriteResult WriteVerified(const wlink::TDevicePtr& Device, int Id, const std::string& Payload,
                           const std::function<void()>& BeforeReadBack = {});

} // namespace station
