// SPDX-License-Identifier: MIT
#pragma once
// What the exchanges of one conversation with the devices share: the hooks its owner hands in,
// the devices with an exchange waiting for its reply, the requests whose answers may still
// arrive late (and until when), and the tap that sees what the transport reads. Each transport
// wrapper is bound to one link session, and the exchanges find it there; two sessions share
// nothing, and nothing of it is process-wide. Busy marks and late answers are kept per platform
// device, not per wrapper: two wrappers of one device (after a rebuild of the device list) made by
// one session share them. User-interface thread only.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uQuelto97.h"
#include "platform/HidPlatform.h"

namespace wlink {

class THidDevice;

// What the owner hands the link: a sink for trace lines ("Tx:", "Rx:" and the reasons of refused
// or failed exchanges) and a hook that runs the owner's pending events during a wait.
struct TExchangeHooks {
    std::function<void(const std::string& Line)> Trace;
    std::function<void()> ProcessEvents;
    // Ends the wait as soon as the bytes read so far decode as a whole reply frame, and never
    // later than the fixed 600 ms. The window keeps the fixed wait (false) unless the user asks
    // for quick exchanges; the command-line tool sets it, so that a station that answers in 40 ms
    // costs 40 ms, not 600.
    bool EndOnWholeReply = false;
};

// What a sound frame that arrived is to the request that was sent.
enum class TReplyVerdict {
    Answer,       // the answer: the exchange takes it
    WrongLength,  // shaped as the answer, but its DATA has a length the command does not send
    NotTheAnswer, // the answer to another request, or a frame the station sent on its own
};
// Judges a sound frame against the request. An empty function takes every sound frame.
using TReplyFits = std::function<TReplyVerdict(const TQueltoFormat97& Reply)>;

// The answer still awaited for a device's last request, which got none within its wait: how to
// know it, and until when it may come. The next exchange on the device sends its request only once
// that answer came or its time is over, so that a late answer never falls into its wait.
struct TLateAnswer {
    TReplyFits Fits;
    TClock::time_point Until;
};

// Sees every Read of the session's devices with the report payloads it took, none when nothing
// had come: the session trace learns from it which device is talked to and how its replies came.
using TReadTap = std::function<void(const platform::TJvHidDevice& Device,
                                    const std::vector<std::string>& Pieces)>;

// Always held by a shared_ptr (std::make_shared): the wrappers it makes keep it alive.
class TLinkSession : public std::enable_shared_from_this<TLinkSession> {
public:
    TLinkSession() = default;
    TLinkSession(const TLinkSession&) = delete;
    TLinkSession& operator=(const TLinkSession&) = delete;

    // A transport wrapper bound to this session, attached to Core (may be null).
    std::shared_ptr<THidDevice> MakeDevice(platform::TJvHidDevice* Core = nullptr);

    // Taken by each exchange when it starts; a change reaches the next exchange.
    void SetHooks(TExchangeHooks Hooks) { FHooks = std::move(Hooks); }
    const TExchangeHooks& Hooks() const { return FHooks; }

    // Unset, Read does nothing more.
    void SetReadTap(TReadTap Tap) { FReadTap = std::move(Tap); }
    const TReadTap& ReadTap() const { return FReadTap; }

    // True while an exchange of this session on Core is waiting for its reply.
    bool Busy(const platform::TJvHidDevice* Core) const { return FBusy.count(Core) != 0; }
    // Stops waiting for the late answer of an earlier request on Core.
    void ForgetLateAnswer(const platform::TJvHidDevice* Core) { FLateAnswers.erase(Core); }

    // For the wrappers: one of them attaches Core, or lets go of it. When the session's last
    // wrapper of Core lets go, its late answer is forgotten: the device may be freed, and another
    // take its address. A wrapper that a rebuilt list replaces while another wrapper of the
    // session (the command-line tool's, an exchange's copy) still holds the device forgets nothing.
    void Attach(const platform::TJvHidDevice* Core);
    void Detach(const platform::TJvHidDevice* Core);

    // For the exchange: marks Core busy for the life of one exchange, or no more.
    void SetBusy(const platform::TJvHidDevice* Core, bool Busy);
    // For the exchange: the late answer awaited for Core's last request; null when none.
    const TLateAnswer* LateAnswer(const platform::TJvHidDevice* Core) const;
    // For the exchange: the answer to Core's last request, judged by Fits, may still arrive
    // until Until.
    void AwaitLateAnswer(const platform::TJvHidDevice* Core, TReplyFits Fits,
                         TClock::time_point Until) {
        FLateAnswers[Core] = {std::move(Fits), Until};
    }

private:
    std::set<const platform::TJvHidDevice*> FBusy;
    std::map<const platform::TJvHidDevice*, int> FAttached; // wrappers per device
    // Per platform device whose last exchange ended without its answer: that answer.
    std::map<const platform::TJvHidDevice*, TLateAnswer> FLateAnswers;
    TExchangeHooks FHooks;
    TReadTap FReadTap;
};

} // namespace wlink
