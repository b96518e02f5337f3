// SPDX-License-Identifier: MIT
#include "platform/HidapiController.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::HidEntry;
using platform::THidapiController;
using platform::THidapiDevice;
using platform::TJvHidDevice;
using Bytes = std::vector<std::uint8_t>;

// One 64-byte input and output report without ids, and the same with report id 1.
const Bytes vendor64 = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95,
                        0x40, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
const Bytes vendor64Id1 = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08,
                           0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
// 63 bytes in under report id 1, 64 bytes out under report id 0x40.
const Bytes vendor64Out40 = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,
                             0x85, 0x01, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x85,
                             0x40, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};

// What the simulated system knows of one device node.
struct FakeNode {
    std::optional<Bytes> descriptor = vendor64;
    int openErrno = 0; // the open fails with this errno when not 0
    std::deque<Bytes> inputs;
    std::vector<Bytes> written;
    int writeErrno = 0; // writes fail with this errno when not 0
    bool readFails = false;
    int opens = 0;
    int descriptorReads = 0;
};

struct FakeBus {
    std::vector<HidEntry> entries;
    std::map<std::string, FakeNode> nodes;
};

class FakeHandle final : public platform::HidHandle {
public:
    FakeHandle(std::shared_ptr<FakeBus> bus, std::string path)
        : FBus(std::move(bus)), FPath(std::move(path)) {}
    int write(const std::uint8_t* data, std::size_t length) override {
        FakeNode& node = FBus->nodes[FPath];
        if (node.writeErrno != 0) {
            FErrno = node.writeErrno;
            return -1;
        }
        node.written.emplace_back(data, data + length);
        return static_cast<int>(length);
    }
    int read(std::uint8_t* data, std::size_t length) override {
        FakeNode& node = FBus->nodes[FPath];
        if (node.readFails) {
            return -1;
        }
        if (node.inputs.empty()) {
            return 0;
        }
        // Like hidraw: one report per read, cut to the buffer.
        const Bytes report = node.inputs.front();
        node.inputs.pop_front();
        const std::size_t n = std::min(length, report.size());
        std::copy_n(report.begin(), n, data);
        return static_cast<int>(n);
    }
    int errorNumber() const override { return FErrno; }
    std::string errorText() const override { return std::strerror(FErrno); }

private:
    std::shared_ptr<FakeBus> FBus;
    std::string FPath;
    int FErrno = 0;
};

class FakeSystem final : public platform::HidSystem {
public:
    explicit FakeSystem(std::shared_ptr<FakeBus> bus) : FBus(std::move(bus)) {}
    std::vector<HidEntry> enumerate() override { return FBus->entries; }
    platform::HidOpenResult open(const std::string& path) override {
        FakeNode& node = FBus->nodes[path];
        ++node.opens;
        if (node.openErrno != 0) {
            return {nullptr, node.openErrno, std::strerror(node.openErrno)};
        }
        return {std::make_unique<FakeHandle>(FBus, path), 0, {}};
    }
    std::optional<platform::ReportLayout> reportLayout(const std::string& path) override {
        ++FBus->nodes[path].descriptorReads;
        return platform::layoutOf(FBus->nodes[path].descriptor);
    }

private:
    std::shared_ptr<FakeBus> FBus;
};

HidEntry entry(const std::string& path, const std::wstring& product = L"Welkor Zidav RS",
               std::uint16_t productId = 0x0001) {
    return {path, 0x1234, productId, L"Korvant s.r.o.", product, L"SN" + product};
}

// A controller over one node, /dev/hidraw0, with the given report descriptor.
struct OneNode {
    explicit OneNode(std::optional<Bytes> descriptor) {
        bus->entries = {entry("/dev/hidraw0")};
        bus->nodes["/dev/hidraw0"].descriptor = std::move(descriptor);
    }
    // Lists and claims the node; none when that fails.
    TJvHidDevice* claim() {
        controller = std::make_unique<THidapiController>(std::make_unique<FakeSystem>(bus));
        TJvHidDevice* device = nullptr;
        return controller->CheckOutByIndex(device, 0) ? device : nullptr;
    }
    std::shared_ptr<FakeBus> bus = std::make_shared<FakeBus>();
    std::unique_ptr<THidapiController> controller;
};

class ControllerTest : public testing::Test {
protected:
    void SetUp() override {
        bus->entries = {entry("/dev/hidraw0"), entry("/dev/hidraw1", L"Other")};
        make();
    }
    void make() {
        controller = std::make_unique<THidapiController>(std::make_unique<FakeSystem>(bus));
        controller->SetOnDeviceChange([this] { ++changes; });
        changes = 0;
    }
    std::vector<TJvHidDevice*> listed() {
        std::vector<TJvHidDevice*> devices;
        controller->OnEnumerate = [&](TJvHidDevice& device, int idx) {
            EXPECT_EQ(idx, static_cast<int>(devices.size()));
            devices.push_back(&device);
            return true;
        };
        controller->Enumerate();
        return devices;
    }
    TJvHidDevice* claim(int index) {
        TJvHidDevice* device = nullptr;
        EXPECT_TRUE(controller->CheckOutByIndex(device, index)) << index;
        return device;
    }
    std::shared_ptr<FakeBus> bus = std::make_shared<FakeBus>();
    std::unique_ptr<THidapiController> controller;
    int changes = 0;
};

TEST_F(ControllerTest, ListsEachPathOnceInSystemOrder) {
    // hidapi lists a node once per top-level usage.
    bus->entries = {entry("/dev/hidraw5"), entry("/dev/hidraw2", L"Second"),
                    entry("/dev/hidraw5", L"Duplicate")};
    make();
    const auto devices = listed();
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices[0]->DevicePath(), "/dev/hidraw5");
    EXPECT_EQ(devices[0]->ProductName(), L"Welkor Zidav RS");
    EXPECT_EQ(devices[0]->VendorName(), L"Korvant s.r.o.");
    EXPECT_EQ(devices[0]->SerialNumber(), L"SNWelkor Zidav RS");
    EXPECT_EQ(devices[0]->Attributes().VendorID, 0x1234);
    EXPECT_EQ(devices[0]->Attributes().ProductID, 0x0001);
    EXPECT_EQ(devices[1]->DevicePath(), "/dev/hidraw2");
}

// Listing a device, and watching for changes, takes the strings of the enumeration only: no node
// is opened and no descriptor is read (elsewhere than Linux that would open the node too).
TEST_F(ControllerTest, ListingOpensNothing) {
    bus->entries.push_back(entry("/dev/hidraw2", L"Keyboard"));
    make();
    ASSERT_EQ(listed().size(), 3U);
    bus->entries.push_back(entry("/dev/hidraw3", L"Mouse"));
    controller->CheckForChanges();
    ASSERT_EQ(listed().size(), 4U);
    for (const auto& [path, node] : bus->nodes) {
        EXPECT_EQ(node.opens, 0) << path;
        EXPECT_EQ(node.descriptorReads, 0) << path;
    }
    ASSERT_NE(claim(1), nullptr);
    EXPECT_EQ(bus->nodes["/dev/hidraw1"].opens, 1);
    EXPECT_EQ(bus->nodes["/dev/hidraw1"].descriptorReads, 1);
    EXPECT_EQ(bus->nodes["/dev/hidraw0"].opens, 0);
}

TEST_F(ControllerTest, LengthsComeFromTheDescriptorOrFallBack) {
    bus->entries = {entry("/dev/hidraw0"), entry("/dev/hidraw1"), entry("/dev/hidraw2"),
                    entry("/dev/hidraw3")};
    bus->nodes["/dev/hidraw1"].descriptor =
        Bytes{0x85, 0x01, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0x95, 0x10, 0x91, 0x02};
    bus->nodes["/dev/hidraw2"].descriptor = std::nullopt;
    bus->nodes["/dev/hidraw3"].descriptor = Bytes{};
    make();
    const auto devices = listed();
    ASSERT_EQ(devices.size(), 4U);
    // The lengths are read when the device is claimed.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(claim(i), nullptr) << i;
    }
    struct Expected {
        std::uint16_t input, output;
        bool ids, note;
    };
    const Expected expected[] = {
        {65, 65, false, false}, {9, 17, true, false}, {65, 65, false, true}, {65, 65, false, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* device = static_cast<THidapiDevice*>(devices[i]);
        EXPECT_EQ(device->Caps().InputReportByteLength, expected[i].input) << i;
        EXPECT_EQ(device->Caps().OutputReportByteLength, expected[i].output) << i;
        EXPECT_EQ(device->usesInputReportIds(), expected[i].ids) << i;
        EXPECT_EQ(device->usesOutputReportIds(), expected[i].ids) << i;
        EXPECT_EQ(!device->lengthsNote().empty(), expected[i].note) << i;
    }
}

TEST_F(ControllerTest, ClaimHandsBackTheDeviceOnce) {
    TJvHidDevice* first = claim(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, listed()[1]);

    TJvHidDevice* second = first;
    EXPECT_FALSE(controller->CheckOutByIndex(second, 1));
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first->LastError(), "already claimed (/dev/hidraw1)");
    EXPECT_EQ(bus->nodes["/dev/hidraw1"].opens, 1);

    for (int index : {-1, 2}) {
        TJvHidDevice* none = first;
        EXPECT_FALSE(controller->CheckOutByIndex(none, index));
        EXPECT_EQ(none, nullptr);
    }
}

TEST_F(ControllerTest, RefusedOpenLeavesTheDeviceListedAndSaysWhy) {
    struct Case {
        int errnum;
        std::string error;
    };
    const Case cases[] = {
        {EACCES, "permission denied (/dev/hidraw0)"},
        {EPERM, "permission denied (/dev/hidraw0)"},
        {EWOULDBLOCK, "in use by another program (/dev/hidraw0)"},
        {EBUSY, std::string("cannot open (/dev/hidraw0): ") + std::strerror(EBUSY)}};
    for (const Case& c : cases) {
        bus->nodes["/dev/hidraw0"].openErrno = c.errnum;
        make();
        TJvHidDevice* device = nullptr;
        EXPECT_FALSE(controller->CheckOutByIndex(device, 0));
        EXPECT_EQ(device, nullptr);
        const auto devices = listed();
        ASSERT_EQ(devices.size(), 2U);
        EXPECT_EQ(devices[0]->LastError(), c.error);
        EXPECT_EQ(devices[0]->ProductName(), L"Welkor Zidav RS");
        // Its commands fail as a silent station's do.
        const Bytes report(65, 0);
        std::uint32_t written = 7;
        EXPECT_FALSE(devices[0]->WriteFile(report.data(), 65, written));
        EXPECT_EQ(written, 0U);
        EXPECT_TRUE(bus->nodes["/dev/hidraw0"].written.empty());
        // The failed I/O still names the reason of the refused claim, for the debug trace.
        EXPECT_EQ(devices[0]->LastError(), c.error);
    }
}

struct WriteCase {
    const char* name;
    std::optional<Bytes> descriptor;
    std::uint8_t wireByte0; // byte 0 as handed to hidapi; the other bytes go as given
};

void PrintTo(const WriteCase& Case, std::ostream* Os) {
    *Os << Case.name;
}

class WireLayoutTest : public testing::TestWithParam<WriteCase> {};

// The wire carries what Windows sends: without an output report id, byte 0 goes to hidapi as 0,
// which hidraw leaves off the wire, so the station receives the count byte first; with one,
// byte 0 is the id and goes out.
TEST_P(WireLayoutTest, ByteZeroIsZeroUnlessTheOutputReportCarriesAnId) {
    const WriteCase& c = GetParam();
    OneNode node(c.descriptor);
    TJvHidDevice* device = node.claim();
    ASSERT_NE(device, nullptr);
    const auto length = device->Caps().OutputReportByteLength;
    ASSERT_EQ(length, 65);

    // The transport's report: L - 1, the count, the payload, zeros.
    Bytes report(length, 0);
    report[0] = 0x40;
    report[1] = 3;
    report[2] = 0x2A;
    report[3] = 0xFE;
    report[4] = 0x0D;
    report[64] = 0x77; // the last byte goes out too
    const Bytes given = report;
    for (int i = 0; i < 2; ++i) { // the same on a second write
        std::uint32_t written = 0;
        EXPECT_TRUE(device->WriteFile(report.data(), length, written));
        EXPECT_EQ(written, length);
    }
    EXPECT_EQ(report, given); // the caller's buffer is left alone
    Bytes wire = given;
    wire[0] = c.wireByte0;
    ASSERT_EQ(node.bus->nodes["/dev/hidraw0"].written.size(), 2U);
    EXPECT_EQ(node.bus->nodes["/dev/hidraw0"].written[0], wire);
    EXPECT_EQ(node.bus->nodes["/dev/hidraw0"].written[1], wire);
    EXPECT_EQ(device->LastError(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, WireLayoutTest,
    testing::Values(
        WriteCase{"NoIds", vendor64, 0x00},
        WriteCase{"UnreadableDescriptorTakenAsNoIds", std::nullopt, 0x00},
        WriteCase{"OutputReportId40", vendor64Out40, 0x40},
        // Ids are told per kind of report: an id on the input report leaves the output without.
        WriteCase{"IdOnTheInputOnly",
                  Bytes{0x75, 0x08, 0x95, 0x40, 0x91, 0x02, 0x85, 0x01, 0x81, 0x02}, 0x00}),
    [](const testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

struct ReadCase {
    const char* name;
    Bytes descriptor;
    Bytes fromDevice; // what hidraw hands over
    std::uint32_t toRead;
    Bytes expected; // what the caller's buffer begins with
    std::uint32_t delivered;
};

void PrintTo(const ReadCase& Case, std::ostream* Os) {
    *Os << Case.name;
}

class ReadLayoutTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLayoutTest, CallerSeesReportIdThenCountByte) {
    const ReadCase& c = GetParam();
    OneNode node(c.descriptor);
    node.bus->nodes["/dev/hidraw0"].inputs = {c.fromDevice};
    TJvHidDevice* device = node.claim();
    ASSERT_NE(device, nullptr);

    Bytes buffer(c.toRead, 0xEE);
    ASSERT_TRUE(device->ReadFileEx(buffer.data(), c.toRead, [] {}));
    EXPECT_EQ(device->GetOverlappedReadResult(), c.delivered);
    EXPECT_EQ(
        Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
        c.expected);

    // The queue is empty now: the next read is started and delivers nothing.
    ASSERT_TRUE(device->ReadFileEx(buffer.data(), c.toRead, [] {}));
    EXPECT_EQ(device->GetOverlappedReadResult(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReadLayoutTest,
    testing::Values(
        // Without ids hidraw gives 64 bytes; a 0 id byte goes in front.
        ReadCase{"NoIdsGetsZeroIdInFront", vendor64, Bytes{3, 'a', 'b', 'c'}, 65,
                 Bytes{0, 3, 'a', 'b', 'c'}, 5},
        ReadCase{"WithIdsPassedAsGiven", vendor64Id1, Bytes{1, 3, 'a', 'b', 'c'}, 65,
                 Bytes{1, 3, 'a', 'b', 'c'}, 5},
        // A report longer than the buffer is cut to it, id byte included.
        ReadCase{"CutToTheBuffer", vendor64, Bytes{9, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4,
                 Bytes{0, 9, 1, 2}, 4},
        ReadCase{"OneByteBufferHoldsTheIdOnly", vendor64, Bytes{9, 1}, 1, Bytes{0}, 1}),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

TEST_F(ControllerTest, CancelForgetsTheLastRead) {
    bus->nodes["/dev/hidraw0"].inputs = {Bytes{1, 'x'}};
    TJvHidDevice* device = claim(0);
    ASSERT_NE(device, nullptr);
    Bytes buffer(65, 0);
    ASSERT_TRUE(device->ReadFileEx(buffer.data(), 65, [] {}));
    EXPECT_EQ(device->GetOverlappedReadResult(), 3U);
    device->CancelIo();
    EXPECT_EQ(device->GetOverlappedReadResult(), 0U);
}

TEST_F(ControllerTest, FailedReadMeansUnplugged) {
    TJvHidDevice* device = claim(0);
    ASSERT_NE(device, nullptr);
    bus->nodes["/dev/hidraw0"].readFails = true;
    Bytes buffer(65, 0);
    EXPECT_FALSE(device->ReadFileEx(buffer.data(), 65, [] {}));
    EXPECT_EQ(device->GetOverlappedReadResult(), 0U);
    EXPECT_EQ(device->LastError(), "device unplugged (/dev/hidraw0)");
    std::uint32_t written = 0;
    EXPECT_FALSE(device->WriteFile(buffer.data(), 65, written));
    EXPECT_TRUE(bus->nodes["/dev/hidraw0"].written.empty());

    // The node is still listed, so the next look at the system puts a new object in its place.
    controller->CheckForChanges();
    EXPECT_EQ(changes, 1);
    const auto devices = listed();
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_NE(devices[0], device);
    EXPECT_EQ(devices[0]->DevicePath(), "/dev/hidraw0");
}

TEST_F(ControllerTest, WriteErrorsOnlyAnUnplugEndsTheDevice) {
    TJvHidDevice* device = claim(0);
    ASSERT_NE(device, nullptr);
    const Bytes report(65, 0x40);
    std::uint32_t written = 0;

    bus->nodes["/dev/hidraw0"].writeErrno = EPIPE;
    EXPECT_FALSE(device->WriteFile(report.data(), 65, written));
    EXPECT_EQ(device->LastError(),
              std::string("write failed (/dev/hidraw0): ") + std::strerror(EPIPE));
    bus->nodes["/dev/hidraw0"].writeErrno = 0;
    EXPECT_TRUE(device->WriteFile(report.data(), 65, written));

    bus->nodes["/dev/hidraw0"].writeErrno = ENODEV;
    EXPECT_FALSE(device->WriteFile(report.data(), 65, written));
    EXPECT_EQ(device->LastError(), "device unplugged (/dev/hidraw0)");
    bus->nodes["/dev/hidraw0"].writeErrno = 0;
    EXPECT_FALSE(device->WriteFile(report.data(), 65, written));
    EXPECT_EQ(bus->nodes["/dev/hidraw0"].written.size(), 1U);
}

TEST_F(ControllerTest, UnpluggedDeviceObjectStaysAliveAndFails) {
    TJvHidDevice* device = claim(0);
    ASSERT_NE(device, nullptr);
    bus->entries = {entry("/dev/hidraw1", L"Other")};
    controller->CheckForChanges();
    EXPECT_EQ(changes, 1);
    const auto devices = listed();
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0]->ProductName(), L"Other");

    // Still a valid object (ASan would see a use after free): strings kept, I/O refused.
    EXPECT_EQ(device->ProductName(), L"Welkor Zidav RS");
    const Bytes report(65, 0x40);
    std::uint32_t written = 0;
    EXPECT_FALSE(device->WriteFile(report.data(), 65, written));
    EXPECT_EQ(device->LastError(), "device unplugged (/dev/hidraw0)");
    Bytes buffer(65, 0);
    EXPECT_FALSE(device->ReadFileEx(buffer.data(), 65, [] {}));
    EXPECT_TRUE(bus->nodes["/dev/hidraw0"].written.empty());
}

TEST_F(ControllerTest, DeviceBackAtItsPathIsANewObject) {
    TJvHidDevice* old = claim(0);
    ASSERT_NE(old, nullptr);
    const auto before = bus->entries;
    bus->entries = {before[1]};
    controller->CheckForChanges();
    bus->entries = before;
    controller->CheckForChanges();
    EXPECT_EQ(changes, 2);

    const auto devices = listed();
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_NE(devices[0], old);
    EXPECT_EQ(devices[0]->DevicePath(), "/dev/hidraw0");
    // The new object is unclaimed; the old one stays gone.
    EXPECT_NE(claim(0), nullptr);
    std::uint32_t written = 0;
    const Bytes report(65, 0x40);
    EXPECT_FALSE(old->WriteFile(report.data(), 65, written));
}

TEST_F(ControllerTest, OtherDeviceAtTheSamePathBetweenPollsIsNoticed) {
    TJvHidDevice* old = claim(0);
    ASSERT_NE(old, nullptr);
    bus->entries[0] = entry("/dev/hidraw0", L"Something else", 0x0099);
    controller->CheckForChanges();
    EXPECT_EQ(changes, 1);
    const auto devices = listed();
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_NE(devices[0], old);
    EXPECT_EQ(devices[0]->Attributes().ProductID, 0x0099);
}

TEST_F(ControllerTest, NoChangeNoNoticeAndClaimsKept) {
    TJvHidDevice* device = claim(0);
    ASSERT_NE(device, nullptr);
    controller->CheckForChanges();
    controller->CheckForChanges();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(listed()[0], device);

    // A change elsewhere keeps the object and its claim.
    bus->entries.push_back(entry("/dev/hidraw7", L"New"));
    controller->CheckForChanges();
    EXPECT_EQ(changes, 1);
    const auto devices = listed();
    ASSERT_EQ(devices.size(), 3U);
    EXPECT_EQ(devices[0], device);
    std::uint32_t written = 0;
    const Bytes report(65, 0x40);
    EXPECT_TRUE(device->WriteFile(report.data(), 65, written));
}

TEST_F(ControllerTest, SettingTheHandlerReportsPresentDevicesOnly) {
    int calls = 0;
    controller->SetOnDeviceChange([&] { ++calls; });
    EXPECT_EQ(calls, 1);

    bus->entries.clear();
    make();
    calls = 0;
    controller->SetOnDeviceChange([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(listed().empty());
}

TEST_F(ControllerTest, InjectedSystemIsPolled) {
    EXPECT_EQ(controller->NotificationFd(), -1);
    EXPECT_GT(controller->PollIntervalMs(), 0);
}

// The real backend on this machine: whatever HID devices there are, only listed, never claimed.
TEST(HidapiControllerSystem, EnumeratesWhatIsThere) {
    THidapiController controller;
    // Either a udev monitor to watch or an interval to poll at, never neither or both.
    EXPECT_NE(controller.NotificationFd() >= 0, controller.PollIntervalMs() > 0);

    int changes = 0;
    controller.SetOnDeviceChange([&] { ++changes; });
    std::vector<TJvHidDevice*> devices;
    controller.OnEnumerate = [&](TJvHidDevice& device, int) {
        devices.push_back(&device);
        return true;
    };
    controller.Enumerate();
    if (devices.empty()) {
        GTEST_SKIP() << "no HID devices on this machine";
    }
    EXPECT_EQ(changes, 1);
    for (TJvHidDevice* device : devices) {
#if defined(__linux__)
        EXPECT_FALSE(platform::reportDescriptorPath(device->DevicePath()).empty())
            << device->DevicePath();
#else
        EXPECT_FALSE(device->DevicePath().empty());
#endif
        EXPECT_GT(device->Caps().InputReportByteLength + device->Caps().OutputReportByteLength, 0)
            << device->DevicePath();
    }
    // The layout is had without claiming: from sysfs on Linux, from the HID class driver through
    // a handle without access rights on Windows.
    const std::unique_ptr<platform::HidSystem> system = platform::makeSystemHid();
    for (const platform::HidEntry& entry : system->enumerate()) {
        const std::optional<platform::ReportLayout> layout = system->reportLayout(entry.path);
        ASSERT_TRUE(layout.has_value()) << entry.path;
        EXPECT_GT(layout->inputReportByteLength + layout->outputReportByteLength, 0) << entry.path;
    }
}

} // namespace
