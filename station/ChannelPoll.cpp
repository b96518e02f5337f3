// SPDX-License-Identifier: MIT
#include "station/ChannelPoll.h"

#include <algorithm>

#include "station/StationSession.h"

namespace station {

// Asks the channels one after another through the session, judges each reply and collects the
// outcomes in a TPollResult, whose queries tell how far the poll got. The loop stores every
// channel it asked, the failing one included, and stops right after the first without values.
// Complete can therefore look at the count and the last outcome alone; testing the count first
// also keeps back() off an empty list.
bool TPollResult::Complete() const {
    return Channels.size() == static_cast<std::size_t>(kPollChannels) &&
           Channels.back().Outcome == TChannelOutcome::Values;
}

bool TPollResult::Answered() const {
    return std::any_of(Channels.begin(), Channels.end(),
                       [](const TChannelPoll& C) { return C.Answered(); });
}

bool TPollResult::AnyValues() const {
    return std::any_of(Channels.begin(), Channels.end(),
                       [](const TChannelPoll& C) { return C.Outcome == TChannelOutcome::Values; });
}

TPollResult PollChannels(TStationSession& Session, const TPollHooks& Hooks) {
    // Held from the first exchange to the last, on every way out.
    struct THold {
        TStationSession& S;
        bool Before;
        ~THold() { S.SetPolling(Before); }
    } hold{Session, Session.Polling()};
    // hold has already read the earlier state, so a poll started while the flag was set leaves it
    // set afterwards.
    Session.SetPolling(true);

    TPollResult result;
    for (int channel = 1; channel <= kPollChannels; ++channel) {
        if (Hooks.BeforeChannel) {
            Hooks.BeforeChannel(channel);
        }
        TChannelPoll polled;
        polled.Channel = channel;
        polled.Reply = Session.ReadMeasure(channel);
        std::optional<TChannelValues> values;
        if (!polled.Reply.Answered()) {
            polled.Outcome = TChannelOutcome::NoAnswer;
        } else if (polled.Reply.Failure == TFailure::Refused) {
            // The decoding runs in the init part of this condition, for any reply that was
            // answered and not refused. A payload long enough to decode still counts as BadValues
            // when Ok() is false.
            polled.Outcome = TChannelOutcome::Refused;
        } else if (values = DecodeMeasure(polled.Reply.Payload); !polled.Reply.Ok() || !values) {
            polled.Outcome = TChannelOutcome::BadValues;
        } else {
            polled.Outcome = TChannelOutcome::Values;
            polled.Values = *values;
        }
        result.Channels.push_back(polled);
        if (Hooks.AfterChannel) {
            // The hook gets a reference into the vector, which the next push_back may invalidate;
            // a hook that keeps the channel must copy it.
            Hooks.AfterChannel(result.Channels.back());
        }
        if (result.Channels.back().Outcome != TChannelOutcome::Values) {
            break;
        }
    }
    return result;
}

} // namespace station
