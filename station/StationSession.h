// SPDX-License-Identifier: MIT
#pragma once
// One conversation with one station: the device list and the device chosen in it, one exchange
// at a time, the session trace and the watch on devices plugged in and out. The window and the
// command-line tool each own one; nothing of it is shared between sessions (each has a link
// session of its own, which every wrapper in its list is bound to). Qt Core at most;
// user-interface thread only.
//
// One exchange at a time: a command that talks to the station on the user's behalf is handed to
// RunWhenFree. It runs at once when the station is free, otherwise it is held back and runs, in
// the order given, as soon as the waiting exchange or the running poll has ended. Waiting in
// place is impossible: the exchange that holds the station sits below on the stack (its wait runs
// the pending events) and can only finish once the caller returns. Timer ticks do not queue: a
// poll asks Idle() and, when the station is not idle, stays due for the next tick.
//
// A command held back keeps what it was given when it was asked for, its device included (a
// TTarget): it goes to that device whatever is chosen by its turn, and when that device was
// unplugged meanwhile it says so and does nothing.

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/TraceFile.h"
#include "link/uWelkorCommands.h"
#include "platform/HidPlatform.h"
#include "station/DeviceSelection.h"
#include "station/StationIo.h"
#include "station/StationJobs.h"

class QTimer;

namespace station {

// The device a command was asked for, taken when the user asked (TStationSession::Target).
struct TTarget {
    wlink::TDevicePtr Device;                     // null: no device was usable then
    const platform::TJvHidDevice* Core = nullptr; // its device object then
    std::uint64_t Departures = 0;                 // how often Core had left the list then
};

// What happens to the session (device changes, a lost choice, the device talked to) it tells by
// Qt signals, to as many listeners as connect; each is called at once, in the order they
// connected, also without an event loop (the command-line tool has none).
class TStationSession : public QObject {
    Q_OBJECT

public:
    TStationSession();
    ~TStationSession() override;
    TStationSession(const TStationSession&) = delete;
    TStationSession& operator=(const TStationSession&) = delete;

    // --- The controller: owned, or borrowed from the caller (who keeps it alive) ---
    void SetController(std::unique_ptr<platform::TJvHidDeviceController> Controller);
    void UseController(platform::TJvHidDeviceController* Controller);
    platform::TJvHidDeviceController* Controller() const { return FController; }

    // --- The device list, in the controller's order ---
    const std::vector<wlink::TDevicePtr>& Devices() const { return FDevices; }
    // Rebuilds the list from the controller: every device is wrapped, and a station is opened
    // and locked for this program (another device only when the user chooses it). Follows the
    // chosen device: true when that found it gone just now.
    bool Enumerate();
    // Whether Enumerate opens and locks the stations it lists (the window's discovery does); off,
    // nothing is opened until Claim (the command-line tool opens only the station it uses). Set
    // before the controller.
    void SetClaimStations(bool Claim) { FClaimStations = Claim; }
    // Index in the list of the entry that wraps Core; -1 when none does.
    int IndexOf(const platform::TJvHidDevice* Core) const;
    // List entry I passes the station test (the maker's name and both words of the station's).
    bool IsStation(int I) const;
    // Opens and locks list entry I for this program. False when the controller refused: the
    // device's LastError says why, and is empty when this program holds it already.
    bool Claim(int I);

    // --- The chosen device ---
    // Chooses Core (the scan's station, or the device of the row the user picked); null chooses
    // nothing. A device that the list lacks is chosen gone.
    void Choose(const platform::TJvHidDevice* Core);
    const TDeviceSelection& Selection() const { return FSelection; }
    // The current device: the one the session's commands go to. The chosen device's entry in the
    // list; null when nothing is chosen or it is gone. With SetKeepChosen, a wrapper of the
    // session's own instead, which stays on the chosen device while it is away.
    wlink::TDevicePtr Chosen() const { return FKeepChosen ? FKept : FSelection.In(FDevices); }
    // The current device follows the chosen one away and back (the command-line tool, which
    // keeps talking to its station through an unplug and, when it comes back as a new device
    // object, chooses that): Chosen() is one wrapper of the session's own, bound to the device
    // chosen last, also while that is away; each new choice moves it. Off (the window): a gone
    // device has no current device until a new choice. Set before the first choice.
    void SetKeepChosen(bool Keep) { FKeepChosen = Keep; }
    // The chosen device was a station and it was unplugged: commands fail as "not connected"
    // until a new choice.
    bool ChosenStationGone() const;

    // --- A command's device, kept from when it was asked for ---
    // How often Core has left the device list: each rebuild of the list that no longer holds it
    // counts once. A device plugged back is a new arrival; its count stays.
    std::uint64_t Departures(const platform::TJvHidDevice* Core) const;
    // Device (the one a command is asked for now) as the command keeps it for its turn.
    TTarget Target(wlink::TDevicePtr Device) const;
    // The current device (Chosen) as a command asked for now keeps it for its turn.
    TTarget Target() const { return Target(Chosen()); }
    // Whether a command given Target can run now. Without a device it runs and fails as a silent
    // station's commands do, unless the chosen station had gone when it was asked for.
    enum class TTargetState {
        Usable,      // its device is still the one it was asked for, or it has none
        Departed,    // its device was unplugged since it was asked for (also when it is back)
        StationGone, // it has no device because the chosen station had gone
    };
    TTargetState Check(const TTarget& Target) const;
    // The target's device left the list since the target was taken: it was unplugged, also when
    // it is back by now. False for a target without a device.
    bool Left(const TTarget& Target) const;
    // Detection or calibration (station::RunJob) on the target's device; it ends as Interrupted
    // when the device leaves the list from its write to its read-back.
    TJobResult RunJob(const TTarget& Target, int Id, const std::string& Payload,
                      TJobHooks Hooks = {}) const;

    // --- Device changes ---
    // Starts following the controller's notices through the event loop (a readable descriptor
    // where the controller has one, else a timer) and rebuilds the list on each change.
    void WatchDeviceChanges();

    // --- One exchange at a time ---
    // No poll holds the station and no exchange waits on the chosen device.
    bool Free() const;
    // Free, and nothing held back waits its turn.
    bool Idle() const { return Free() && FHeldBack.empty(); }
    // Runs Command now when the station is idle, else holds it back; true when it ran now.
    bool RunWhenFree(std::function<void()> Command);
    // A poll holds the station from its first exchange to its last, also between them.
    void SetPolling(bool Polling) { FPolling = Polling; }
    bool Polling() const { return FPolling; }
    // Held-back commands waiting their turn.
    std::size_t HeldBack() const { return FHeldBack.size(); }

    // --- The link session: the hooks, busy marks and late answers of this session's exchanges ---
    const std::shared_ptr<wlink::TLinkSession>& Link() const { return FLink; }
    // A transport wrapper of Core bound to this session (the list's wrappers are made so).
    wlink::TDevicePtr MakeDevice(platform::TJvHidDevice* Core) const {
        return FLink->MakeDevice(Core);
    }

    // --- The session trace and the exchanges' waits ---
    // Where the trace lines go (the debug window, the trace file); set before the first exchange.
    void SetTraceSink(std::function<void(const std::string& Line)> Sink);
    // A line into the session trace (nothing when no sink is set).
    void Trace(const std::string& Line) const;
    void Trace(const QString& Line) const { Trace(Line.toStdString()); }
    // Runs the pending events during an exchange's waits.
    void SetProcessEvents(std::function<void()> ProcessEvents);
    // Quick exchanges: an exchange ends as soon as the whole reply that fits its request has
    // arrived, and never later than the fixed wait. Off: every exchange waits its full time.
    void SetQuick(bool Quick);
    bool Quick() const { return FQuick; }

    // --- The commands, on the chosen device ---
    TReply ReadInfo() { return station::ReadInfo(Chosen()); }
    TReply ReadSerial() { return station::ReadSerial(Chosen()); }
    TReply ReadBlock(int Id) { return station::ReadBlock(Chosen(), Id); }
    TReply ReadMeasure(int Channel) { return station::ReadMeasure(Chosen(), Channel); }
    TReply WriteBlock(int Id, const std::string& Payload) {
        return station::WriteBlock(Chosen(), Id, Payload);
    }
    TWriteResult WriteVerified(int Id, const std::string& Payload,
                               const std::function<void()>& BeforeReadBack = {}) {
        return station::WriteVerified(Chosen(), Id, Payload, BeforeReadBack);
    }

signals:
    // The chosen station was found unplugged on a device change; said before DevicesChanged.
    void ChosenGone();
    // After the list was rebuilt on a device change. Before: the devices listed until then.
    void DevicesChanged(const std::vector<const platform::TJvHidDevice*>& Before);
    // The device talked to became known or changed.
    void IdentityChanged(const wlink::TTraceIdentity& Identity);

private:
    void DeviceChange();
    void RunHeldBack();
    void ApplyHooks();

    std::shared_ptr<wlink::TLinkSession> FLink;
    std::unique_ptr<platform::TJvHidDeviceController> FOwned;
    platform::TJvHidDeviceController* FController = nullptr;
    std::vector<wlink::TDevicePtr> FDevices;
    TDeviceSelection FSelection;
    std::map<const platform::TJvHidDevice*, std::uint64_t> FDepartures; // never dereferenced
    std::unique_ptr<QObject> FWatch;
    bool FClaimStations = true;
    bool FKeepChosen = false;
    wlink::TDevicePtr FKept; // with FKeepChosen: the current device

    bool FPolling = false;
    std::deque<std::function<void()>> FHeldBack;
    std::unique_ptr<QTimer> FHeldBackTimer; // zero interval; runs only while some wait

    std::function<void(const std::string&)> FTraceSink;
    std::unique_ptr<wlink::TTraceRecorder> FTrace;
    std::function<void()> FProcessEvents;
    bool FQuick = false;
};

} // namespace station
