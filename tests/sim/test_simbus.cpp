// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/SimRig.h"

using namespace simtest;
using namespace std::chrono_literals;
using sim::TFault;
using sim::TSimBus;

namespace {

// ---- the command-line form of the faults ----------------------------------------------------

struct GoodFaults {
    const char* Text;
    std::vector<TFault> Active;
    int LatencyMs, SplitBytes, UnplugAfterMs, ReplugAfterMs;
};

TEST(ParseFaultsTest, ReadsNamesAndNumbers) {
    const GoodFaults cases[] = {
        {"", {}, 900, 5, 10000, 3000},
        {"late", {TFault::LateReply}, 900, 5, 10000, 3000},
        {"late:1200", {TFault::LateReply}, 1200, 5, 10000, 3000},
        {"late:900,split:5,noreply,unplug:10000:3000",
         {TFault::LateReply, TFault::SplitReply, TFault::NoReply, TFault::Unplug},
         900,
         5,
         10000,
         3000},
        {"split:1", {TFault::SplitReply}, 900, 1, 10000, 3000},
        {"unplug:2500", {TFault::Unplug}, 900, 5, 2500, 3000},
        {"unplug:0:1", {TFault::Unplug}, 900, 5, 0, 1},
        {"garbage,badcount,wronglength,errorack",
         {TFault::Garbage, TFault::BadCountByte, TFault::WrongLength, TFault::ErrorAck},
         900,
         5,
         10000,
         3000},
        {"late:100,late:200", {TFault::LateReply}, 200, 5, 10000, 3000},
    };
    for (const GoodFaults& c : cases) {
        SCOPED_TRACE(c.Text);
        std::string error;
        const auto faults = sim::ParseFaults(c.Text, error);
        ASSERT_TRUE(faults) << error;
        EXPECT_EQ(faults->Active, c.Active);
        EXPECT_EQ(faults->LatencyMs, c.LatencyMs);
        EXPECT_EQ(faults->SplitBytes, c.SplitBytes);
        EXPECT_EQ(faults->UnplugAfterMs, c.UnplugAfterMs);
        EXPECT_EQ(faults->ReplugAfterMs, c.ReplugAfterMs);
    }
}

TEST(ParseFaultsTest, RefusesUnknownNamesAndBadNumbers) {
    const char* cases[] = {
        "slow",    "late:",     "late:abc",         "late:-5",      "late:9x",
        "split:0", "noreply:3", "late:1:2",         "unplug:1:2:3", "late,,split",
        ",",       "LATE",      "late:99999999999", " late",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(sim::ParseFaults(text, error));
        EXPECT_NE(error, "");
    }
}

// ---- the bus --------------------------------------------------------------------------------

class BusTest : public ::testing::Test {
protected:
    wlink::TManualClock Clock;
    TSimBus Bus{Clock};
    int Notices = 0;
    std::vector<platform::TJvHidDevice*> Listed;

    void Watch() {
        Bus.OnEnumerate = [this](platform::TJvHidDevice& D, int Idx) {
            EXPECT_EQ(Idx, static_cast<int>(Listed.size()));
            Listed.push_back(&D);
            return true;
        };
        Bus.SetOnDeviceChange([this] { ++Notices; });
    }
    std::vector<platform::TJvHidDevice*> Enumerated() {
        Listed.clear();
        Bus.Enumerate();
        return Listed;
    }
};

TEST_F(BusTest, ListsPluggedDevicesInTheOrderTheyWereAdded) {
    sim::TSimDevice& keyboard = Bus.AddDevice(L"Logitech", L"USB Keyboard", L"", 0x046D, 0xC31C);
    sim::TSimStation& station = Bus.AddStation();
    Watch();
    EXPECT_EQ(Notices, 1); // setting the handler found devices
    EXPECT_EQ(Enumerated(), (std::vector<platform::TJvHidDevice*>{&keyboard, &station}));
    EXPECT_EQ(keyboard.DevicePath(), "sim:/hidraw0");
    EXPECT_EQ(station.DevicePath(), "sim:/hidraw1");
    EXPECT_EQ(station.SerialNumber(), L"WZ-0001");
    EXPECT_EQ(Bus.FirstStation(), &station);
}

TEST_F(BusTest, SettingTheHandlerOnAnEmptyBusDoesNotCallIt) {
    Watch();
    EXPECT_EQ(Notices, 0);
    EXPECT_TRUE(Enumerated().empty());
}

TEST_F(BusTest, PlugAndUnplugNotifyAndChangeTheList) {
    sim::TSimDevice& keyboard = Bus.AddDevice(L"Logitech", L"USB Keyboard", L"", 0x046D, 0xC31C);
    sim::TSimStation& station = Bus.AddStation();
    Watch();
    Bus.Unplug(station);
    EXPECT_EQ(Notices, 2);
    EXPECT_EQ(Enumerated(), std::vector<platform::TJvHidDevice*>{&keyboard});
    Bus.Unplug(station); // already out: no notice
    EXPECT_EQ(Notices, 2);
    Bus.Plug(station);
    EXPECT_EQ(Notices, 3);
    EXPECT_EQ(Enumerated(), (std::vector<platform::TJvHidDevice*>{&keyboard, &station}));
}

TEST_F(BusTest, ClaimsADeviceOnce) {
    Bus.AddDevice(L"Logitech", L"USB Keyboard", L"", 0x046D, 0xC31C);
    sim::TSimStation& station = Bus.AddStation();
    Watch();
    platform::TJvHidDevice* got = nullptr;
    ASSERT_TRUE(Bus.CheckOutByIndex(got, 1));
    EXPECT_EQ(got, &station);
    EXPECT_FALSE(Bus.CheckOutByIndex(got, 1));
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(Bus.CheckOutByIndex(got, 2));
    EXPECT_FALSE(Bus.CheckOutByIndex(got, -1));
    ASSERT_TRUE(Bus.CheckOutByIndex(got, 0));
    // A device plugged back is a new arrival and can be claimed again.
    Bus.Unplug(station);
    Bus.Plug(station);
    EXPECT_TRUE(Bus.CheckOutByIndex(got, 1));
}

TEST_F(BusTest, UnplugFaultTakesTheStationAwayAndBringsItBack) {
    sim::TSimStation& station = Bus.AddStation();
    station.SetFaults({{TFault::Unplug}, 900, 5, 10000, 3000});
    Watch();
    ASSERT_EQ(Notices, 1);
    Clock.Advance(9999ms);
    Bus.CheckForChanges();
    EXPECT_TRUE(station.Plugged());
    EXPECT_EQ(Notices, 1);
    Clock.Advance(1ms);
    Bus.CheckForChanges();
    EXPECT_FALSE(station.Plugged());
    EXPECT_EQ(Notices, 2);
    EXPECT_TRUE(Enumerated().empty());
    EXPECT_FALSE(Exchange(Clock, station, 0xF3)); // the write fails; no time passes
    Clock.Advance(2999ms);
    Bus.CheckForChanges();
    EXPECT_FALSE(station.Plugged());
    Clock.Advance(1ms);
    Bus.CheckForChanges();
    EXPECT_TRUE(station.Plugged());
    EXPECT_EQ(Notices, 3);
    EXPECT_TRUE(Exchange(Clock, station, 0xF3));
    Clock.Advance(60s); // once only
    Bus.CheckForChanges();
    EXPECT_TRUE(station.Plugged());
    EXPECT_EQ(Notices, 3);
}

TEST(BusDemoTest, HoldsTheStationTheMakersOtherDeviceAndOtherVendors) {
    wlink::TManualClock clock;
    sim::TFaults faults;
    faults.Active = {TFault::SplitReply};
    const auto bus = TSimBus::MakeDemo(clock, faults);
    const std::vector<sim::TSimDevice*> devices = bus->Devices();
    ASSERT_EQ(devices.size(), 4u);
    int stations = 0, makers = 0;
    for (const sim::TSimDevice* d : devices) {
        const bool maker = d->VendorName() == L"Korvant s.r.o.";
        makers += maker ? 1 : 0;
        const bool station = maker && d->ProductName().find(L"Welkor Zidav") != std::wstring::npos;
        stations += station ? 1 : 0;
        EXPECT_EQ(d->DevicePath().rfind("sim:/hidraw", 0), 0u);
        EXPECT_TRUE(d->Plugged());
    }
    EXPECT_EQ(stations, 1);
    EXPECT_EQ(makers, 2);
    sim::TSimStation* station = bus->FirstStation();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->SerialNumber(), L"WZ-0001");
    EXPECT_EQ(station->Attributes().VendorID, sim::TSimStation::VendorId);
    EXPECT_TRUE(station->Faults().Has(TFault::SplitReply));
    EXPECT_TRUE(Exchange(clock, *station, 0xF3));
}

} // namespace
