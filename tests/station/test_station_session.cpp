// SPDX-License-Identifier: MIT
// The station session: one exchange at a time in the order given, commands handed in while an
// exchange waits, the device-change signals, and sessions that share nothing.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/uD7toD10.h"
#include "sim/SimStation.h"
#include "station/StationSession.h"

namespace {

using namespace std::chrono_literals;

// The held-back commands run from the session's zero-interval timer: an event loop is needed.
void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_station";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// A session over a simulated bus with one station and one device of another vendor, the station
// chosen, its trace collected, and its waits running the pending events.
struct TRig {
    explicit TRig(wlink::TClock& Clock, const std::wstring& Serial = L"WZ-0001") {
        auto bus = std::make_unique<sim::TSimBus>(Clock);
        Station = &bus->AddStation(Serial);
        Other = &bus->AddDevice(L"Other Vendor", L"Keyboard", L"K1", 0x1234, 0x0001);
        Bus = bus.get();
        Session.SetTraceSink([this](const std::string& Line) { Lines.push_back(Line); });
        Session.SetProcessEvents([this] {
            ++EventSteps;
            if (DuringWait) {
                const std::function<void()> once = std::move(DuringWait);
                DuringWait = nullptr;
                once();
            }
            QCoreApplication::processEvents();
        });
        Session.SetController(std::move(bus));
        Session.Choose(Station);
    }
    std::vector<int> Instructions() const {
        std::vector<int> codes;
        for (const auto& request : Station->DecodedRequests()) {
            codes.push_back(request.INST_ACK);
        }
        return codes;
    }

    station::TStationSession Session;
    sim::TSimBus* Bus = nullptr;
    sim::TSimStation* Station = nullptr;
    sim::TSimDevice* Other = nullptr;
    std::vector<std::string> Lines;
    int EventSteps = 0;
    std::function<void()> DuringWait; // run once, at the next event step of a wait
};

class StationSession : public testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        wlink::SetProgramClock(&Clock);
        wlink::SetAnsiCodePage(1252);
    }
    void TearDown() override {
        wlink::SetAnsiCodePage(0);
        wlink::SetProgramClock(nullptr);
    }
    wlink::TManualClock Clock;
};

// Instruction codes of the commands.
constexpr int kInfo = 0xF3;
constexpr int kSerial = 0xFA;
constexpr int kBlock0 = 0xF7;
constexpr int kBlockChannel = 0x30;
constexpr int kMeasure = 0x58;

} // namespace

TEST_F(StationSession, ListsTheDevicesAndClaimsOnlyTheStation) {
    TRig rig(Clock);
    ASSERT_EQ(rig.Session.Devices().size(), 2u);
    EXPECT_TRUE(rig.Session.IsStation(rig.Session.IndexOf(rig.Station)));
    EXPECT_FALSE(rig.Session.IsStation(rig.Session.IndexOf(rig.Other)));
    EXPECT_TRUE(rig.Station->Claimed());
    EXPECT_FALSE(rig.Other->Claimed());
    ASSERT_NE(rig.Session.Chosen(), nullptr);
    EXPECT_EQ(rig.Session.Chosen()->GetCore(), rig.Station);
    // Every wrapper of the list is bound to the session's link.
    for (const wlink::TDevicePtr& device : rig.Session.Devices()) {
        EXPECT_EQ(&device->Link(), rig.Session.Link().get());
    }
    EXPECT_TRUE(rig.Session.ReadInfo().Ok());
    EXPECT_EQ(rig.Instructions(), std::vector<int>{kInfo});
}

// Commands handed in while the station is held run afterwards, one at a time, in the order given;
// one handed in while others are held back queues behind them, even when the station is free by
// then (a timer tick that asks Idle() waits too).
TEST_F(StationSession, HeldBackCommandsRunInTheOrderGivenOnceTheStationIsFree) {
    TRig rig(Clock);
    std::vector<std::string> ran;
    rig.DuringWait = [&] {
        EXPECT_FALSE(rig.Session.Free());
        EXPECT_FALSE(rig.Session.RunWhenFree([&] {
            ran.push_back("serial");
            EXPECT_TRUE(rig.Session.ReadSerial().Ok());
        }));
        EXPECT_FALSE(rig.Session.RunWhenFree([&] {
            ran.push_back("block 2");
            EXPECT_TRUE(rig.Session.ReadBlock(2).Ok());
        }));
        EXPECT_EQ(rig.Session.HeldBack(), 2u);
    };
    EXPECT_TRUE(rig.Session.RunWhenFree([&] {
        ran.push_back("info");
        EXPECT_TRUE(rig.Session.ReadInfo().Ok());
    }));
    // The exchange is over: the station is free, but the held-back commands go first.
    EXPECT_TRUE(rig.Session.Free());
    EXPECT_FALSE(rig.Session.Idle());
    EXPECT_FALSE(rig.Session.RunWhenFree([&] {
        ran.push_back("values A");
        EXPECT_TRUE(rig.Session.ReadMeasure(1).Ok());
    }));
    EXPECT_EQ(rig.Instructions(), std::vector<int>{kInfo});

    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"info", "serial", "block 2", "values A"}));
    EXPECT_EQ(rig.Instructions(), (std::vector<int>{kInfo, kSerial, kBlockChannel, kMeasure}));
    EXPECT_EQ(rig.Session.HeldBack(), 0u);
    EXPECT_TRUE(rig.Session.Idle());
    // No exchange was refused as busy: none started while another waited.
    for (const std::string& line : rig.Lines) {
        EXPECT_EQ(line.rfind("Busy:", 0), std::string::npos) << line;
    }
}

// What holds the station while a command is handed in from inside the wait of an exchange.
enum class THold {
    Exchange, // the exchange itself, waiting for its reply
    Poll,     // a poll, between its exchanges (it holds the station from first to last)
};

class HeldWhileWaiting : public StationSession, public testing::WithParamInterface<THold> {};

TEST_P(HeldWhileWaiting, ACommandHandedInDuringTheWaitRunsAfterTheHolderLetsGo) {
    TRig rig(Clock);
    const THold hold = GetParam();
    std::vector<std::string> ran;
    const auto handIn = [&] {
        EXPECT_FALSE(rig.Session.Idle());
        EXPECT_FALSE(rig.Session.RunWhenFree([&] {
            ran.push_back("read block 0");
            EXPECT_TRUE(rig.Session.ReadBlock(0).Ok());
        }));
    };
    if (hold == THold::Poll) {
        // A poll of two channels; the command comes during the first one's wait.
        rig.Session.SetPolling(true);
        rig.DuringWait = handIn;
        EXPECT_TRUE(rig.Session.ReadMeasure(1).Ok());
        // Between the poll's exchanges: the station is not free, and the timer's turn passes.
        EXPECT_FALSE(rig.Session.Free());
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(rig.Session.ReadMeasure(2).Ok());
        ran.push_back("poll done");
        rig.Session.SetPolling(false);
    } else {
        rig.DuringWait = handIn;
        EXPECT_TRUE(rig.Session.ReadInfo().Ok());
        ran.push_back("exchange done");
    }
    EXPECT_EQ(rig.Session.HeldBack(), 1u);
    EXPECT_EQ(ran.size(), 1u); // the command never ran inside a wait
    QCoreApplication::processEvents();
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], "read block 0");
    const std::vector<int> expected = hold == THold::Poll
                                          ? std::vector<int>{kMeasure, kMeasure, kBlock0}
                                          : std::vector<int>{kInfo, kBlock0};
    EXPECT_EQ(rig.Instructions(), expected);
    EXPECT_TRUE(rig.Session.Idle());
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldWhileWaiting, testing::Values(THold::Exchange, THold::Poll),
                         [](const testing::TestParamInfo<THold>& Info) {
                             return Info.param == THold::Poll ? std::string("Poll")
                                                              : std::string("Exchange");
                         });

// A held-back command that throws is traced, and the ones behind it still run.
TEST_F(StationSession, AHeldBackCommandThatThrowsDoesNotStopTheQueue) {
    TRig rig(Clock);
    bool second = false;
    rig.Session.SetPolling(true);
    rig.Session.RunWhenFree([] { throw std::runtime_error("no luck"); });
    rig.Session.RunWhenFree([&] { second = true; });
    rig.Session.SetPolling(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second);
    ASSERT_FALSE(rig.Lines.empty());
    EXPECT_EQ(rig.Lines.back(), "Held-back command: no luck");
}

// What a device change does to the list and the choice.
struct TChangeCase {
    const char* Name;
    bool UnplugStation; // else the other device is unplugged
    bool ChosenGone;    // ChosenGone is signalled
};

class DeviceChange : public StationSession, public testing::WithParamInterface<TChangeCase> {};

TEST_P(DeviceChange, TellsTheListBeforeAndALostChoice) {
    const TChangeCase& c = GetParam();
    TRig rig(Clock);
    std::vector<std::vector<const platform::TJvHidDevice*>> befores;
    std::vector<std::size_t> sizesSeen; // the list as the signal finds it
    int gone = 0;
    QObject::connect(&rig.Session, &station::TStationSession::DevicesChanged,
                     [&](const std::vector<const platform::TJvHidDevice*>& Before) {
                         befores.push_back(Before);
                         sizesSeen.push_back(rig.Session.Devices().size());
                     });
    QObject::connect(&rig.Session, &station::TStationSession::ChosenGone, [&] {
        ++gone;
        EXPECT_TRUE(befores.empty()); // said before the list change
    });
    sim::TSimDevice& unplugged =
        c.UnplugStation ? static_cast<sim::TSimDevice&>(*rig.Station) : *rig.Other;
    rig.Bus->Unplug(unplugged);

    ASSERT_EQ(befores.size(), 1u);
    EXPECT_EQ(befores[0], (std::vector<const platform::TJvHidDevice*>{rig.Station, rig.Other}));
    EXPECT_EQ(sizesSeen[0], 1u);
    EXPECT_EQ(rig.Session.IndexOf(&unplugged), -1);
    EXPECT_EQ(gone, c.ChosenGone ? 1 : 0);
    EXPECT_EQ(rig.Session.ChosenStationGone(), c.ChosenGone);
    EXPECT_EQ(rig.Session.Chosen() == nullptr, c.ChosenGone);
    // A command on a gone station fails without a word on the wire.
    const station::TReply info = rig.Session.ReadInfo();
    EXPECT_EQ(info.Ok(), !c.ChosenGone);
    EXPECT_EQ(rig.Instructions().size(), c.ChosenGone ? 0u : 1u);

    // Plugged back: the list has it again; the choice stays gone until a new one is made.
    rig.Bus->Plug(unplugged);
    ASSERT_EQ(befores.size(), 2u);
    EXPECT_EQ(befores[1].size(), 1u);
    EXPECT_NE(rig.Session.IndexOf(&unplugged), -1);
    EXPECT_EQ(gone, c.ChosenGone ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Unplugs, DeviceChange,
                         testing::Values(TChangeCase{"ChosenStation", true, true},
                                         TChangeCase{"OtherDevice", false, false}),
                         [](const testing::TestParamInfo<TChangeCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// Every listener hears each of the session's events, in the order the listeners connected, at
// once (no event loop runs between the unplug and the last call); one that disconnects hears no
// more, and the others hear on.
TEST_F(StationSession, EveryListenerHearsTheSessionsEvents) {
    TRig rig(Clock);
    std::vector<std::string> heard;
    const auto listen = [&](const std::string& Who) {
        return std::vector<QMetaObject::Connection>{
            QObject::connect(&rig.Session, &station::TStationSession::ChosenGone,
                             [&heard, Who] { heard.push_back(Who + " gone"); }),
            QObject::connect(&rig.Session, &station::TStationSession::DevicesChanged,
                             [&heard, Who](const std::vector<const platform::TJvHidDevice*>& B) {
                                 heard.push_back(Who + " changed " + std::to_string(B.size()));
                             }),
            QObject::connect(&rig.Session, &station::TStationSession::IdentityChanged,
                             [&heard, Who](const wlink::TTraceIdentity& Id) {
                                 heard.push_back(Who + " identity " +
                                                 QString::fromStdWString(Id.Serial).toStdString());
                             }),
        };
    };
    const std::vector<QMetaObject::Connection> first = listen("first");
    listen("second");

    EXPECT_TRUE(rig.Session.ReadInfo().Ok());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"first identity WZ-0001", "second identity WZ-0001"}));
    heard.clear();
    rig.Bus->Unplug(*rig.Station);
    EXPECT_EQ(heard, (std::vector<std::string>{"first gone", "second gone", "first changed 2",
                                               "second changed 2"}));
    heard.clear();
    for (const QMetaObject::Connection& c : first) {
        QObject::disconnect(c);
    }
    rig.Bus->Plug(*rig.Station);
    EXPECT_EQ(heard, std::vector<std::string>{"second changed 1"});
}

// Refresh rebuilds the device list: what the link session keeps of a station that is still there
// stays with it, so the late answer of its last request is still waited out and never taken for
// the info. A station that was unplugged is forgotten with its list entry.
TEST_F(StationSession, ARebuiltListKeepsTheLateAnswerOfAStationStillThere) {
    TRig rig(Clock);
    rig.Station->SetFaults({{sim::TFault::LateReply}, 650});
    EXPECT_EQ(rig.Session.ReadSerial().Failure, station::TFailure::NoReply);
    rig.Session.Enumerate();
    EXPECT_NE(rig.Session.Link()->LateAnswer(rig.Station), nullptr);
    const station::TReply info = rig.Session.ReadInfo();
    EXPECT_FALSE(info.Ok());
    EXPECT_TRUE(info.Payload.empty());

    ASSERT_NE(rig.Session.Link()->LateAnswer(rig.Station), nullptr); // the info's own
    rig.Bus->Unplug(*rig.Station);
    EXPECT_EQ(rig.Session.Link()->LateAnswer(rig.Station), nullptr);
}

// Two sessions share nothing: an exchange of one that waits leaves the other free, each traces
// into its own sink and runs its own events, and the quick flag is each one's own.
TEST_F(StationSession, TwoSessionsShareNeitherHooksNorBusyState) {
    TRig one(Clock, L"WZ-0001");
    TRig two(Clock, L"WZ-0002");
    two.Session.SetQuick(true);
    bool twoWasFree = false;
    std::chrono::nanoseconds twoTook{};
    one.DuringWait = [&] {
        EXPECT_FALSE(one.Session.Free());
        twoWasFree = two.Session.Free();
        const auto start = Clock.Now();
        EXPECT_TRUE(two.Session.ReadSerial().Ok());
        twoTook = Clock.Now() - start;
    };
    const auto start = Clock.Now();
    EXPECT_TRUE(one.Session.ReadInfo().Ok());
    EXPECT_TRUE(twoWasFree);
    // The fixed wait for the first, the reply's time for the quick second (40 ms on the station,
    // read within the next 2 ms step).
    EXPECT_LT(twoTook, 100ms);
    EXPECT_EQ(Clock.Now() - start - twoTook, 600ms);
    EXPECT_EQ(one.Instructions(), std::vector<int>{kInfo});
    EXPECT_EQ(two.Instructions(), std::vector<int>{kSerial});
    // Each trace has its own exchange's Tx and Rx only.
    ASSERT_EQ(one.Lines.size(), 2u);
    ASSERT_EQ(two.Lines.size(), 2u);
    EXPECT_EQ(one.Lines[0], "Tx:2A 61 00 05 FE 00 F3 7E 0D ");
    EXPECT_EQ(two.Lines[0].rfind("Tx:", 0), 0u);
    EXPECT_NE(two.Lines[0], one.Lines[0]);
    // The first session's six event steps, plus its one step during which the second exchange
    // ran; the second session has no step of its own in 40 ms.
    EXPECT_EQ(one.EventSteps, 6);
    EXPECT_EQ(two.EventSteps, 0);
}

// What the controller has to say (a replayed station's unrecorded requests) goes into the trace of
// the session that uses it, and nowhere once the session has let go of it.
TEST_F(StationSession, TheControllersLinesGoIntoTheSessionTrace) {
    TRig rig(Clock);
    ASSERT_TRUE(rig.Bus->OnTrace);
    rig.Bus->OnTrace("replay: no recorded reply for Tx:2A");
    EXPECT_EQ(rig.Lines, std::vector<std::string>{"replay: no recorded reply for Tx:2A"});
    sim::TSimBus borrowed(Clock);
    rig.Session.UseController(&borrowed);
    EXPECT_FALSE(borrowed.OnTrace == nullptr);
    rig.Session.UseController(nullptr);
    EXPECT_TRUE(borrowed.OnTrace == nullptr);
}

// A command's device is kept as it was asked for: it has left when it was unplugged since, also
// when it is back by now; another device's going leaves it as it was.
TEST_F(StationSession, ATargetLeavesWithItsDeviceOnly) {
    TRig rig(Clock);
    const station::TTarget target = rig.Session.Target(rig.Session.Chosen());
    ASSERT_EQ(target.Core, rig.Station);
    const station::TTarget none = rig.Session.Target(nullptr);
    rig.Bus->Unplug(*rig.Other);
    rig.Bus->Plug(*rig.Other);
    EXPECT_FALSE(rig.Session.Left(target));
    rig.Session.Enumerate(); // a Refresh with nothing gone
    EXPECT_FALSE(rig.Session.Left(target));
    rig.Bus->Unplug(*rig.Station);
    EXPECT_TRUE(rig.Session.Left(target));
    rig.Bus->Plug(*rig.Station);
    rig.Session.Choose(rig.Station); // chosen anew, as a scan does
    EXPECT_TRUE(rig.Session.Left(target));
    EXPECT_FALSE(rig.Session.Left(rig.Session.Target(rig.Session.Chosen())));
    EXPECT_FALSE(rig.Session.Left(none));
}

// A detection during which the station is unplugged, wherever in it, ends as interrupted, also
// when the station is back before the read-back (it lost the job with its power, and its block
// would read as if it had found no sensor). Nothing is read back after it went.
TEST_F(StationSession, AJobDuringWhichTheStationWentIsInterrupted) {
    enum TWhen { Never, OtherDevice, OutAndBackInTheWait, OutAtTheEnd, InTheWrite, InTheReadBack };
    const struct {
        const char* Name;
        TWhen When;
        station::TJobVerdict Verdict;
        std::vector<int> Requests;
    } cases[] = {
        {"undisturbed", Never, station::TJobVerdict::Done, {0x31, kBlockChannel}},
        {"another device unplugged",
         OtherDevice,
         station::TJobVerdict::Done,
         {0x31, kBlockChannel}},
        {"out at 1.5 s, back at 3.5 s",
         OutAndBackInTheWait,
         station::TJobVerdict::Interrupted,
         {0x31}},
        {"out at the end of the wait", OutAtTheEnd, station::TJobVerdict::Interrupted, {0x31}},
        {"out during the write", InTheWrite, station::TJobVerdict::Interrupted, {0x31}},
        {"out during the read-back",
         InTheReadBack,
         station::TJobVerdict::Interrupted,
         {0x31, kBlockChannel}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRig rig(Clock);
        std::string request = rig.Station->Block(1);
        request[1] = '\xFE';
        const auto unplug = [&rig] { rig.Bus->Unplug(*rig.Station); };
        int pauses = 0;
        station::TJobHooks hooks;
        hooks.DuringWait = [&] {
            ++pauses;
            if (c.When == OtherDevice && pauses == 3) {
                rig.Bus->Unplug(*rig.Other);
            } else if (c.When == OutAndBackInTheWait && pauses == 3) {
                unplug();
            } else if (c.When == OutAndBackInTheWait && pauses == 7) {
                rig.Bus->Plug(*rig.Station);
            } else if (c.When == OutAtTheEnd && pauses == station::kJobPauses) {
                unplug();
            }
        };
        hooks.BeforeReadBack = [&] {
            if (c.When == InTheReadBack) {
                rig.DuringWait = unplug;
            }
        };
        if (c.When == InTheWrite) {
            rig.DuringWait = unplug;
        }
        const station::TJobResult job =
            rig.Session.RunJob(rig.Session.Target(rig.Session.Chosen()), 1, request, hooks);
        EXPECT_EQ(job.Verdict, c.Verdict);
        EXPECT_EQ(rig.Instructions(), c.Requests);
        EXPECT_EQ(job.ReadBack.Sent, c.Requests.size() == 2);
    }
}

namespace {

using TState = station::TStationSession::TTargetState;

} // namespace

// Whether a command may run with what it was given when it was asked for: a target whose device
// left since cannot, one without a device can (it fails as a silent station's) unless the chosen
// station had gone then.
TEST_F(StationSession, ATargetIsCheckedForItsDeviceAndTheChosenStation) {
    struct Case {
        const char* Name;
        std::function<station::TTarget(TRig&)> Asked; // the target, with what came after it
        TState State;
    };
    const Case cases[] = {
        {"the chosen station, still there", [](TRig& R) { return R.Session.Target(); },
         TState::Usable},
        {"the chosen station, unplugged since",
         [](TRig& R) {
             const station::TTarget t = R.Session.Target();
             R.Bus->Unplug(*R.Station);
             return t;
         },
         TState::Departed},
        {"the chosen station, unplugged and back since",
         [](TRig& R) {
             const station::TTarget t = R.Session.Target();
             R.Bus->Unplug(*R.Station);
             R.Bus->Plug(*R.Station);
             R.Session.Choose(R.Station);
             return t;
         },
         TState::Departed},
        {"another device went since",
         [](TRig& R) {
             const station::TTarget t = R.Session.Target();
             R.Bus->Unplug(*R.Other);
             return t;
         },
         TState::Usable},
        {"asked while the chosen station was gone",
         [](TRig& R) {
             R.Bus->Unplug(*R.Station);
             return R.Session.Target();
         },
         TState::StationGone},
        {"asked while another kind of device that went was chosen",
         [](TRig& R) {
             R.Session.Choose(R.Other);
             R.Bus->Unplug(*R.Other);
             return R.Session.Target();
         },
         TState::Usable},
        {"asked with nothing chosen",
         [](TRig& R) {
             R.Session.Choose(nullptr);
             return R.Session.Target();
         },
         TState::Usable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRig rig(Clock);
        const station::TTarget target = c.Asked(rig);
        EXPECT_EQ(rig.Session.Check(target), c.State);
    }
}

// The current device: in the window's way none while the chosen device is away, in the tool's
// way (SetKeepChosen) one wrapper that stays on the chosen device through an unplug and moves
// with each new choice.
TEST_F(StationSession, TheCurrentDeviceIsTheSessionsOwnChoice) {
    {
        TRig rig(Clock);
        ASSERT_TRUE(rig.Session.Chosen());
        EXPECT_EQ(rig.Session.Chosen()->GetCore(), rig.Station);
        rig.Bus->Unplug(*rig.Station);
        EXPECT_EQ(rig.Session.Chosen(), nullptr);
        EXPECT_FALSE(rig.Session.ReadSerial().Sent);
        rig.Bus->Plug(*rig.Station);
        EXPECT_EQ(rig.Session.Chosen(), nullptr) << "back is a new arrival: chosen anew only";
        rig.Session.Choose(rig.Station);
        ASSERT_TRUE(rig.Session.Chosen());
        EXPECT_TRUE(rig.Session.ReadSerial().Ok());
    }
    {
        station::TStationSession session;
        session.SetKeepChosen(true);
        auto bus = std::make_unique<sim::TSimBus>(Clock);
        sim::TSimStation& first = bus->AddStation(L"WZ-0001");
        sim::TSimStation& second = bus->AddStation(L"WZ-0002");
        sim::TSimBus& b = *bus;
        session.SetController(std::move(bus));
        session.Enumerate();
        EXPECT_EQ(session.Chosen(), nullptr);
        session.Choose(&first);
        const wlink::TDevicePtr current = session.Chosen();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->GetCore(), &first);
        // Away: still the same device, which now fails as an unplugged one does.
        b.Unplug(first);
        EXPECT_EQ(session.Chosen(), current);
        EXPECT_EQ(current->GetCore(), &first);
        const station::TReply away = session.ReadSerial();
        EXPECT_FALSE(away.Ok());
        EXPECT_FALSE(away.Sent);
        b.Plug(first);
        EXPECT_TRUE(session.ReadSerial().Ok());
        // A new choice moves the same wrapper.
        session.Choose(&second);
        EXPECT_EQ(session.Chosen(), current);
        EXPECT_EQ(current->GetCore(), &second);
        EXPECT_EQ(station::SerialText(session.ReadSerial().Payload), "1234/567");
        EXPECT_EQ(second.DecodedRequests().size(), 1u);
        session.Choose(nullptr);
        EXPECT_EQ(session.Chosen(), nullptr);
    }
}
