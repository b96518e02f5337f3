// SPDX-License-Identifier: MIT
#include "station/StationSession.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <exception>

#include "station/StationJobs.h"

namespace station {

TStationSession::TStationSession()
    : FLink(std::make_shared<wlink::TLinkSession>()), FHeldBackTimer(std::make_unique<QTimer>()) {
    FHeldBackTimer->setObjectName(QStringLiteral("HeldBackTimer"));
    FHeldBackTimer->setInterval(0);
    QObject::connect(FHeldBackTimer.get(), &QTimer::timeout, FHeldBackTimer.get(),
                     [this] { RunHeldBack(); });
}

TStationSession::~TStationSession() {
    FWatch.reset();
    FHeldBackTimer.reset();
    // The hooks point into this session: no trace or event pumping after it is gone, also for an
    // exchange that holds a wrapper (and so the link session) beyond it.
    FLink->SetHooks({});
    FTrace.reset();
    // The wrappers detach from device objects that the controller owns: release them first.
    FKept.reset();
    FDevices.clear();
    if (FController != nullptr) {
        FController->OnEnumerate = nullptr;
        FController->OnTrace = nullptr;
        FController->SetOnDeviceChange(nullptr);
    }
}

void TStationSession::SetController(std::unique_ptr<platform::TJvHidDeviceController> Controller) {
    platform::TJvHidDeviceController* controller = Controller.get();
    FOwned = std::move(Controller);
    UseController(controller);
}

void TStationSession::UseController(platform::TJvHidDeviceController* Controller) {
    FWatch.reset();
    FKept.reset();
    FDevices.clear();
    if (FController != nullptr) {
        FController->OnTrace = nullptr;
    }
    FController = Controller;
    if (FController == nullptr) {
        return;
    }
    FController->OnTrace = [this](const std::string& Line) { Trace(Line); };
    FController->OnEnumerate = [this](platform::TJvHidDevice& HidDev, int Idx) {
        HidDev.NumInputBuffers = 128;
        HidDev.NumOverlappedBuffers = 128;
        FDevices.push_back(FLink->MakeDevice(&HidDev));
        // The strings come from the enumeration; only a station is opened and locked here
        // (another device when the user chooses it). A keyboard's node is never opened: reading
        // it would see its key presses. A station claimed by an earlier enumeration is refused
        // here and listed all the same.
        if (FClaimStations && IsStation(static_cast<int>(FDevices.size()) - 1)) {
            Claim(Idx);
        }
        return true;
    };
    // Fills the device list at once when devices are present.
    FController->SetOnDeviceChange([this] { DeviceChange(); });
}

bool TStationSession::Enumerate() {
    // A wrapper that an exchange still holds stays alive with it. The old list goes only once the
    // new one is made: what the link session keeps of a device that is still there (the late
    // answer its last request may still get) stays with it.
    const std::vector<const platform::TJvHidDevice*> cores = Cores(FDevices);
    std::vector<wlink::TDevicePtr> before;
    before.swap(FDevices);
    if (FController != nullptr) {
        FController->Enumerate();
    }
    for (const platform::TJvHidDevice* core : cores) {
        if (core != nullptr && IndexOf(core) < 0) {
            ++FDepartures[core];
        }
    }
    return FSelection.Follow(FDevices);
}

std::uint64_t TStationSession::Departures(const platform::TJvHidDevice* Core) const {
    const auto found = FDepartures.find(Core);
    return found == FDepartures.end() ? 0 : found->second;
}

TTarget TStationSession::Target(wlink::TDevicePtr Device) const {
    const platform::TJvHidDevice* core = Device ? Device->GetCore() : nullptr;
    return {std::move(Device), core, Departures(core)};
}

bool TStationSession::Left(const TTarget& Target) const {
    return Target.Core != nullptr && Departures(Target.Core) != Target.Departures;
}

TStationSession::TTargetState TStationSession::Check(const TTarget& Target) const {
    if (Target.Device) {
        return Left(Target) ? TTargetState::Departed : TTargetState::Usable;
    }
    return ChosenStationGone() ? TTargetState::StationGone : TTargetState::Usable;
}

TJobResult TStationSession::RunJob(const TTarget& Target, int Id, const std::string& Payload,
                                   TJobHooks Hooks) const {
    Hooks.Left = [this, Target] { return Left(Target); };
    return station::RunJob(Target.Device, Id, Payload, Hooks);
}

int TStationSession::IndexOf(const platform::TJvHidDevice* Core) const {
    if (Core == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < FDevices.size(); ++i) {
        if (FDevices[i] && FDevices[i]->GetCore() == Core) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TStationSession::IsStation(int I) const {
    if (I < 0 || I >= static_cast<int>(FDevices.size())) {
        return false;
    }
    const wlink::TDevicePtr& device = FDevices[static_cast<std::size_t>(I)];
    const platform::TJvHidDevice* core = device ? device->GetCore() : nullptr;
    return core != nullptr && IsStationStrings(core->VendorName(), core->ProductName());
}

bool TStationSession::Claim(int I) {
    platform::TJvHidDevice* claimed = nullptr;
    return FController != nullptr && FController->CheckOutByIndex(claimed, I);
}

void TStationSession::Choose(const platform::TJvHidDevice* Core) {
    FSelection.Choose(Core, FDevices);
    if (!FKeepChosen) {
        return;
    }
    // The list's own entry gives the device object to attach (the choice names it only).
    const int index = IndexOf(Core);
    platform::TJvHidDevice* core =
        index < 0 ? nullptr : FDevices[static_cast<std::size_t>(index)]->GetCore();
    if (core == nullptr) {
        FKept.reset();
    } else if (FKept) {
        FKept->SetCore(core);
    } else {
        FKept = MakeDevice(core);
    }
}

bool TStationSession::ChosenStationGone() const {
    // A device of another kind that the user chose and that went fails its commands as an
    // absent device's do; the state is the station's.
    const platform::TJvHidDevice* chosen = FSelection.Chosen();
    return FSelection.Gone() && chosen != nullptr &&
           IsStationStrings(chosen->VendorName(), chosen->ProductName());
}

void TStationSession::WatchDeviceChanges() {
    FWatch.reset();
    if (FController == nullptr) {
        return;
    }
    platform::TJvHidDeviceController* controller = FController;
    const int fd = controller->NotificationFd();
    if (fd >= 0) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [controller] { controller->CheckForChanges(); });
        FWatch = std::move(notifier);
    } else if (controller->PollIntervalMs() > 0) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(controller->PollIntervalMs());
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(),
                         [controller] { controller->CheckForChanges(); });
        timer->start();
        FWatch = std::move(timer);
    }
}

void TStationSession::DeviceChange() {
    const std::vector<const platform::TJvHidDevice*> before = Cores(FDevices);
    if (Enumerate() && ChosenStationGone()) {
        emit ChosenGone();
    }
    emit DevicesChanged(before);
}

bool TStationSession::Free() const {
    if (FPolling) {
        return false;
    }
    // The device chosen last, also when it is gone: its exchange may still be waiting.
    const platform::TJvHidDevice* chosen = FSelection.Chosen();
    return chosen == nullptr || !FLink->Busy(chosen);
}

bool TStationSession::RunWhenFree(std::function<void()> Command) {
    if (Idle()) {
        Command();
        return true;
    }
    FHeldBack.push_back(std::move(Command));
    FHeldBackTimer->start();
    return false;
}

void TStationSession::RunHeldBack() {
    // Runs inside the waits of the exchange that holds the station too; it then finds the
    // station busy and leaves the commands for a later turn.
    while (!FHeldBack.empty() && Free()) {
        const std::function<void()> command = std::move(FHeldBack.front());
        FHeldBack.pop_front();
        try {
            command();
        } catch (const std::exception& e) {
            Trace("Held-back command: " + QString::fromLocal8Bit(e.what()).toStdString());
        }
    }
    if (FHeldBack.empty()) {
        FHeldBackTimer->stop();
    }
}

void TStationSession::SetTraceSink(std::function<void(const std::string& Line)> Sink) {
    FTraceSink = std::move(Sink);
    FTrace.reset(); // the read tap is the link session's one: the old recorder lets go first
    FTrace = std::make_unique<wlink::TTraceRecorder>(FLink, [this](const std::string& Line) {
        if (FTraceSink) {
            FTraceSink(Line);
        }
    });
    FTrace->OnIdentity = [this](const wlink::TTraceIdentity& Identity) {
        emit IdentityChanged(Identity);
    };
    ApplyHooks();
}

void TStationSession::Trace(const std::string& Line) const {
    if (FTrace) {
        FTrace->Line(Line);
    }
}

void TStationSession::SetProcessEvents(std::function<void()> ProcessEvents) {
    FProcessEvents = std::move(ProcessEvents);
    ApplyHooks();
}

void TStationSession::SetQuick(bool Quick) {
    FQuick = Quick;
    ApplyHooks();
}

void TStationSession::ApplyHooks() {
    wlink::TExchangeHooks hooks;
    if (FTrace) {
        hooks.Trace = [this](const std::string& Line) { FTrace->Line(Line); };
    }
    hooks.ProcessEvents = FProcessEvents;
    hooks.EndOnWholeReply = FQuick;
    FLink->SetHooks(std::move(hooks));
}

} // namespace station
