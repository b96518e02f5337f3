// SPDX-License-Identifier: MIT
#pragma once
// One poll of the measured values: channels A, B and C asked in turn on the session's current
// device, and when the poll stops. The window and the command-line tool both poll with it; they
// differ only in what they do between the channels and in how they show the result.

#include <functional>
#include <vector>

#include "station/MeasuredValues.h"
#include "station/StationIo.h"

namespace station {

class TStationSession;

constexpr int kPollChannels = 3; // channels A, B, C: requests 1..3

// What came of one channel's request.
enum class TChannelOutcome {
    Values,    // answered OK with a payload that holds the three records
    NoAnswer,  // no answer (TReply::Answered is false): the poll stops
    Refused,   // an error acknowledge: the poll stops
    BadValues, // answered with a payload too short for the records: the poll stops
};

struct TChannelPoll {
    int Channel = 1; // 1..3
    TReply Reply;
    TChannelOutcome Outcome = TChannelOutcome::NoAnswer;
    TChannelValues Values; // with Values
    // The station answered the request at all (OK, refused, or with the wrong length).
    bool Answered() const { return Outcome != TChannelOutcome::NoAnswer; }
};

struct TPollResult {
    // The channels asked, in order. A poll stops at the first channel without values: that is the
    // last one here, and the channels after it were not asked.
    std::vector<TChannelPoll> Channels;
    // Every channel gave its values.
    bool Complete() const;
    // Some channel answered at all / some channel's values were taken.
    bool Answered() const;
    bool AnyValues() const;
};

struct TPollHooks {
    // Before each channel's request (the window pauses there, the tool follows its station).
    std::function<void(int Channel)> BeforeChannel;
    // After each channel's request was judged, before the next one is asked.
    std::function<void(const TChannelPoll& Channel)> AfterChannel;
};

// Polls channels 1..3 on the session's current device (TStationSession::Chosen, taken anew for
// each channel), stopping at the first channel that gives no values. The poll holds the station
// (TStationSession::Polling) from its first exchange to its last.
TPollResult PollChannels(TStationSession& Session, const TPollHooks& Hooks = {});

} // namespace station
