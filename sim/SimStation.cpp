// SPDX-License-Identifier: MIT
#include "sim/SimStation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

#include "link/uQueltoCore.h"

namespace sim {

namespace {

// Keeps a log at TSimDevice::kLogLimit entries: when it is full, the older half goes.
void AppendToLog(std::vector<std::string>& Log, const std::string& Entry) {
    // At 4096 entries the first 2048 go and the new one makes 2049, so the cost of shifting the
    // vector falls on few appends.
    if (Log.size() >= TSimDevice::kLogLimit) {
        Log.erase(Log.begin(), Log.begin() + static_cast<std::ptrdiff_t>(Log.size() / 2));
    }
    Log.push_back(Entry);
}

constexpr std::size_t kBlock0Bytes = 6;
constexpr std::size_t kSensorBlockBytes = 23;
constexpr std::size_t kRecordBytes = 30;
constexpr std::size_t kTextBytes = 10;
constexpr std::uint8_t kDetectType = 254;
constexpr std::uint16_t kCalibrateNorth = 0xFFFF;
constexpr int kFullCircleTenths = 3600;
// The station's receive buffer: a frame announcing more bytes than this is no request.
constexpr std::size_t kMaxRequestBytes = 256;
// Bytes that are no frame, sent ahead of a reply by the Garbage fault. No "*" among them.
const std::string kGarbage("\xA5\x5A\x00\x13\x37", 5);

constexpr std::uint8_t kInstReadSerial = 0xFA;
constexpr std::uint8_t kInstReadBlock0 = 0xF7;
constexpr std::uint8_t kInstWriteBlock0 = 0xE7;
constexpr std::uint8_t kInstReadBlock = 0x30;
constexpr std::uint8_t kInstWriteBlock = 0x31;
constexpr std::uint8_t kInstReadMeasure = 0x58;

std::uint8_t ByteAt(const std::string& S, std::size_t I) {
    // The cast matters where char is signed: 0xD2 would otherwise turn negative in the shifts and
    // range checks that use this.
    return static_cast<std::uint8_t>(S[I]);
}

std::string SensorBlock(std::uint8_t Channel, std::uint8_t Type, const std::string& Name) {
    std::string block;
    block += static_cast<char>(Channel);
    block += static_cast<char>(Type);
    block += '\x01';
    // Bytes 3 and 4 hold the stored north on channel 3, and 0 means no offset. The string is built
    // by count because a literal of zero bytes would come out empty.
    block += Channel == 3 ? std::string(2, '\0') : std::string("\x01\x01");
    block += '\x05'; // measurement speed
    block += '\x01';
    block += Name;
    // Seven bytes precede the name, which leaves it 16 of the 23; resize fills a shorter name with
    // zeros and would cut a longer one.
    block.resize(kSensorBlockBytes, '\0');
    return block;
}

// Text right-aligned in the station's 10-byte text field.
std::string RightAligned(const std::string& Text) {
    // The result has exactly 10 bytes in either case, which keeps the value record's layout fixed:
    // "%" becomes nine spaces and "%", and longer text loses its end.
    if (Text.size() >= kTextBytes) {
        return Text.substr(0, kTextBytes);
    }
    return std::string(kTextBytes - Text.size(), ' ') + Text;
}

// Fixed-point text with a "." whatever the C library's locale says.
std::string Fixed(double Value, int Decimals) {
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, Decimals);
    // A number that does not fit the 32 bytes gives "?" instead of a partly written buffer.
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

double Wave(double Seconds, double PeriodSeconds) {
    return std::sin(2.0 * std::numbers::pi * Seconds / PeriodSeconds);
}

} // namespace

// Each pass either returns or removes at least one byte, so the loop ends. Bytes that may still
// grow into a frame stay in Assembly for the next call.
std::optional<std::string> TakeRequestFrame(std::string& Assembly) {
    for (;;) {
        const std::size_t start = Assembly.find(wlink::PRE);
        if (start == std::string::npos) {
            Assembly.clear();
            return std::nullopt;
        }
        Assembly.erase(0, start);
        // The length field sits in bytes 2 and 3, so nothing can be judged before four bytes are
        // there.
        if (Assembly.size() < 4) {
            return std::nullopt;
        }
        // The length counts what follows the field itself, high byte first: 00 05 announces 5 more
        // bytes, a frame of 9 in all, and 252 is the most that fits the 256-byte buffer.
        const std::size_t num =
            static_cast<std::size_t>(ByteAt(Assembly, 2) << 8) | ByteAt(Assembly, 3);
        if (num < 5 || num + 4 > kMaxRequestBytes) {
            // Just the one byte goes, because a real frame may begin among the bytes that the
            // false length would have covered.
            Assembly.erase(0, 1); // no frame starts here; look for the next "*"
            continue;
        }
        if (Assembly.size() < num + 4) {
            return std::nullopt;
        }
        std::string frame = Assembly.substr(0, num + 4);
        // Whatever follows the frame is kept, as it may be the start of the next one.
        Assembly.erase(0, num + 4);
        return frame;
    }
}

bool TFaults::Has(TFault F) const {
    return std::find(Active.begin(), Active.end(), F) != Active.end();
}

std::optional<TFaults> ParseFaults(const std::string& Text, std::string& Error) {
    TFaults faults;
    auto add = [&faults](TFault F) {
        // A fault named twice is listed once, and the last number given for it counts:
        // "late:500,late" keeps 500.
        if (!faults.Has(F)) {
            faults.Active.push_back(F);
        }
    };
    // Splits "name:a:b" at the colons.
    auto split = [](const std::string& S, char Sep) {
        // There is one part more than there are separators, so parts[0] below always exists. A
        // trailing comma therefore gives an empty item, which ends as an unknown fault.
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = S.find(Sep, from);
            parts.push_back(
                S.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) {
                return parts;
            }
            from = at + 1;
        }
    };
    // Without this return, split would yield one empty item and the empty text would be refused.
    if (Text.empty()) {
        return faults;
    }
    for (const std::string& item : split(Text, ',')) {
        const std::vector<std::string> parts = split(item, ':');
        const std::string& name = parts[0];
        std::vector<int> numbers;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            int value = 0;
            const char* first = parts[i].data();
            const char* last = first + parts[i].size();
            const auto [end, ec] = std::from_chars(first, last, value);
            // The whole part must be a number: "9x" stops short of last, "late:" leaves an empty
            // part, and a value beyond int sets ec. from_chars takes no leading space or plus sign
            // either.
            if (parts[i].empty() || ec != std::errc{} || end != last || value < 0) {
                Error = "bad number '" + parts[i] + "' in fault '" + item + "'";
                return std::nullopt;
            }
            numbers.push_back(value);
        }
        // Faults that take no number leave this at 0, so the check after the chain refuses
        // "noreply:5".
        std::size_t maxNumbers = 0;
        if (name == "late") {
            add(TFault::LateReply);
            maxNumbers = 1;
            if (!numbers.empty()) {
                faults.LatencyMs = numbers[0];
            }
        } else if (name == "noreply") {
            add(TFault::NoReply);
        } else if (name == "split") {
            add(TFault::SplitReply);
            maxNumbers = 1;
            if (!numbers.empty()) {
                if (numbers[0] < 1) {
                    Error = "fault '" + item + "' needs at least 1 byte per report";
                    return std::nullopt;
                }
                faults.SplitBytes = numbers[0];
            }
        } else if (name == "garbage") {
            add(TFault::Garbage);
        } else if (name == "badcount") {
            add(TFault::BadCountByte);
        } else if (name == "wronglength") {
            add(TFault::WrongLength);
        } else if (name == "errorack") {
            add(TFault::ErrorAck);
        } else if (name == "refuse") {
            add(TFault::RefuseWrite);
            maxNumbers = 1;
            if (!numbers.empty()) {
                // 0 is the acknowledge code of a request carried out, so a refusal with it would
                // read as success.
                if (numbers[0] < 1 || numbers[0] > 0x0F) {
                    Error = "fault '" + item + "' needs an error acknowledge code from 1 to 15";
                    return std::nullopt;
                }
                faults.RefuseAck = numbers[0];
            }
        } else if (name == "unplug") {
            add(TFault::Unplug);
            maxNumbers = 2;
            if (!numbers.empty()) {
                faults.UnplugAfterMs = numbers[0];
            }
            // "unplug:5000" changes the first time alone and leaves ReplugAfterMs at its default
            // of 3000.
            if (numbers.size() > 1) {
                faults.ReplugAfterMs = numbers[1];
            }
        } else {
            Error = "unknown fault '" + item + "'";
            return std::nullopt;
        }
        if (numbers.size() > maxNumbers) {
            Error = "too many numbers in fault '" + item + "'";
            return std::nullopt;
        }
    }
    return faults;
}

// ---- TSimDevice ----------------------------------------------------------------------------

TSimDevice::TSimDevice(wlink::TClock& Clock, std::wstring Vendor, std::wstring Product,
                       std::wstring Serial, std::uint16_t Vid, std::uint16_t Pid, std::string Path)
    : FClock(Clock), FVendor(std::move(Vendor)), FProduct(std::move(Product)),
      FSerial(std::move(Serial)), FVid(Vid), FPid(Pid), FPath(std::move(Path)) {}

bool TSimDevice::WriteFile(const std::uint8_t* Report, std::uint32_t ToWrite,
                           std::uint32_t& BytesWritten) {
    // Cleared before any check, so a failed write reports 0 bytes.
    BytesWritten = 0;
    if (!FPlugged) {
        FLastError = "device unplugged";
        return false;
    }
    // The minimum of 2 leaves a count byte once the report id's place is cut off, even if SetCaps
    // sets a shorter length.
    if (Report == nullptr || ToWrite != FCaps.OutputReportByteLength || ToWrite < 2) {
        FLastError = "wrong output report length";
        return false;
    }
    FLastError.clear();
    const std::string report(reinterpret_cast<const char*>(Report), ToWrite);
    // Logged before delivery, so WrittenReports also holds reports that the device then ignores.
    // Delivery happens within this call: a station has already queued its reply when WriteFile
    // returns.
    AppendToLog(FWritten, report);
    BytesWritten = ToWrite;
    // The HID layer keeps byte 0, the report id's place, off the wire.
    ReceiveOutputReport(report.substr(1));
    return true;
}

bool TSimDevice::ReceiveOutputReport(const std::string& Received) {
    // With the default 65-byte reports 64 bytes arrive here, so a count up to 63 fits. The empty
    // case must be tested first, since there is no byte 0 to read and size() - 1 would wrap
    // around.
    if (Received.empty() || ByteAt(Received, 0) > Received.size() - 1) {
        ++FIgnored;
        return false;
    }
    // The count cuts off the zero fill. A count of 0 is accepted and delivers an empty payload.
    OnPayload(Received.substr(1, ByteAt(Received, 0)));
    return true;
}

bool TSimDevice::ReadFileEx(std::uint8_t* Report, std::uint32_t ToRead,
                            platform::TReadCompletion CallBack) {
    // Returning true means that the read was accepted, not that data came. With no report due,
    // CallBack is not called, GetOverlappedReadResult gives 0 and no read stays pending, so the
    // caller has to ask again.
    FLastRead = 0;
    if (!FPlugged) {
        FLastError = "device unplugged";
        return false;
    }
    if (Report == nullptr && ToRead > 0) {
        FLastError = "no read buffer";
        return false;
    }
    FLastError.clear();
    // The queue is ordered by due time, so the front alone decides whether something is readable.
    if (!FInput.empty() && FInput.front().Due <= FClock.Now()) {
        const std::string report = std::move(FInput.front().Report);
        // The report leaves the queue and FLastRead is set before CallBack runs, so the callback
        // can ask for the size or start another read. One read uses up one report: bytes beyond
        // ToRead are lost.
        FInput.erase(FInput.begin());
        FLastRead = static_cast<std::uint32_t>(std::min<std::size_t>(ToRead, report.size()));
        if (FLastRead > 0) {
            std::memcpy(Report, report.data(), FLastRead);
        }
        if (CallBack) {
            CallBack();
        }
    }
    return true;
}

std::uint32_t TSimDevice::GetOverlappedReadResult() {
    return FLastRead;
}

void TSimDevice::CancelIo() {
    // ReadFileEx finishes within its own call, so no transfer is left to stop. Queued reports stay
    // readable.
    FLastRead = 0;
}

void TSimDevice::SetPlugged(bool Plugged) {
    // The early return keeps the unplug handlers from running twice for one event.
    if (Plugged == FPlugged) {
        return;
    }
    FPlugged = Plugged;
    if (!Plugged) {
        // The device's own state is cleared before OnUnplugged and then OnUnplug are called, so
        // both see an empty queue and no claim.
        FInput.clear();
        FLastRead = 0;
        FClaimed = false;
        OnUnplugged();
        if (OnUnplug) {
            OnUnplug();
        }
    }
}

void TSimDevice::QueueInputReport(const std::string& Report, int DelayMs) {
    const auto due = FClock.Now() + std::chrono::milliseconds(DelayMs);
    // upper_bound inserts behind reports with an equal due time: among 40, 40 and 900 ms a new one
    // at 40 goes third. The pieces of a reply share one latency and would be scrambled otherwise.
    const auto at = std::upper_bound(FInput.begin(), FInput.end(), due,
                                     [](const auto& Due, const TQueued& Q) { return Due < Q.Due; });
    FInput.insert(at, TQueued{due, Report});
}

void TSimDevice::OnPayload(const std::string& /*Payload*/) {}

std::string TSimDevice::InputReport(const std::string& Chunk, std::uint8_t Count) const {
    std::string r;
    r += '\0'; // report id, as the platform presents it
    r += static_cast<char>(Count);
    r += Chunk;
    // resize also cuts: with 65 bytes, whatever exceeds 63 bytes of Chunk is dropped while the
    // count byte stays as given.
    r.resize(FCaps.InputReportByteLength, '\0');
    return r;
}

// ---- TSimStation ---------------------------------------------------------------------------

TSimStation::TSimStation(wlink::TClock& Clock, std::wstring Serial, std::string Path)
    : TSimDevice(Clock, L"Korvant s.r.o.", L"Welkor Zidav RS", std::move(Serial), VendorId,
                 ProductId, std::move(Path)),
      FStart(Clock.Now()), FLastPayload(Clock.Now()) {
    // Address 10, 9600 Bd, 8N1, Quelto, timeout 100 ms, termination 4.
    FBlocks[0] = std::string("\x0A\x06\x00\x01\x0A\x04", kBlock0Bytes);
    // Types 3 and 7 equal the defaults of AttachedSensor, so detection on an untouched station
    // finds the sensors already set here.
    FBlocks[1] = SensorBlock(1, 3, "Outdoor");
    FBlocks[2] = SensorBlock(2, 7, "Barometer");
    FBlocks[3] = SensorBlock(3, 6, "Wind");
}

std::vector<wlink::TQueltoFormat97> TSimStation::DecodedRequests() const {
    std::vector<wlink::TQueltoFormat97> decoded;
    // A frame that fails to decode still gets its entry and its error text is dropped, so the
    // indexes match those of Requests().
    for (const std::string& frame : FRequests) {
        std::string err;
        decoded.push_back(wlink::sDecode_S97_e(err, frame));
    }
    return decoded;
}

std::string TSimStation::Finished(const TJob& Job, std::uint8_t Sensor, int North) {
    // The block has passed BlockValid in WriteBlock, so it has 23 bytes and the indexes below
    // exist. Calibration replaces the 0xFFFF mark with the direction, high byte first: 2250
    // becomes 08 CA. Detection replaces type 254 with the sensor found.
    std::string block = Job.Bytes;
    if (Job.Calibrate) {
        block[3] = static_cast<char>(North >> 8);
        block[4] = static_cast<char>(North & 0xFF);
    } else {
        block[1] = static_cast<char>(Sensor);
    }
    return block;
}

std::string TSimStation::Block(int Id) const {
    if (Id < 0 || Id > 3) {
        return {};
    }
    std::string block = FBlocks[Id];
    const auto now = FClock.Now();
    // This method is const, so a job that is due is applied to the copy alone; FinishPendingJobs
    // stores it at the next request. Both use the direction at job.Due rather than now, so they
    // agree however late they run.
    for (const TJob& job : FJobs) {
        if (job.Id == Id && job.Due <= now) {
            // WriteBlock creates jobs for blocks 1 to 3 only, so Id - 1 stays within
            // AttachedSensor.
            block = Finished(job, Id <= 2 ? AttachedSensor[Id - 1] : 0, WindDirectionAt(job.Due));
        }
    }
    return block;
}

void TSimStation::SetBlock(int Id, const std::string& Bytes) {
    if (Id < 0 || Id > 3) {
        return;
    }
    // A pending job would otherwise overwrite these bytes when it falls due. They are stored
    // without BlockValid, so the caller must pass a full block: OnPayload reads byte 4 of block 0,
    // and Values reads bytes 3 and 4 of block 3.
    std::erase_if(FJobs, [Id](const TJob& J) { return J.Id == Id; });
    FBlocks[Id] = Bytes;
}

bool TSimStation::BlockValid(int Id, const std::string& Bytes) {
    if (Id == 0) {
        if (Bytes.size() != kBlock0Bytes) {
            return false;
        }
        const auto in = [&Bytes](std::size_t I, int Low, int High) {
            return ByteAt(Bytes, I) >= Low && ByteAt(Bytes, I) <= High;
        };
        // The address stops at 250, which keeps 0xFE and 0xFF free for the universal and broadcast
        // addresses. Byte 4 is the timeout in units of 10 ms, so 1 to 255 gives 10 to 2550 ms.
        return in(0, 1, 250) && in(1, 0, 11) && in(2, 0, 5) && in(3, 1, 2) && in(4, 1, 255) &&
               in(5, 4, 100);
    }
    // Byte 0 has to repeat the block's number. The Id of -1 that Execute passes for empty DATA
    // ends here too.
    if (Id < 1 || Id > 3 || Bytes.size() != kSensorBlockBytes || ByteAt(Bytes, 0) != Id) {
        return false;
    }
    const std::uint8_t type = ByteAt(Bytes, 1);
    if (Id == 3) {
        const int north = ByteAt(Bytes, 3) << 8 | ByteAt(Bytes, 4);
        // Both 0 and 3600 pass as north, 3601 does not; 0xFFFF lies outside the circle and asks
        // for calibration.
        return (type == 0 || type == 6) && (north <= kFullCircleTenths || north == kCalibrateNorth);
    }
    // Type 6 belongs to the wind channel and is refused on channels 1 and 2, where 254 asks for
    // detection.
    return type <= 5 || type == 7 || type == kDetectType;
}

double TSimStation::Seconds(wlink::TClock::time_point T) const {
    return std::chrono::duration<double>(T - FStart).count();
}

int TSimStation::WindDirectionAt(wlink::TClock::time_point T) const {
    const double s = Seconds(T);
    // The two waves add at most 360 tenths to either side of 2250, so the direction stays between
    // 189.0 and 261.0 degrees. It depends on T alone, which lets a calibration be worked out after
    // the moment it fell due.
    const double tenths = 2250.0 + 300.0 * Wave(s, 300.0) + 60.0 * Wave(s, 37.0);
    const int whole = static_cast<int>(std::lround(tenths)) % kFullCircleTenths;
    return whole < 0 ? whole + kFullCircleTenths : whole;
}

int TSimStation::WindDirectionTenths() const {
    return WindDirectionAt(FClock.Now());
}

std::vector<TSimValue> TSimStation::Values(int Channel) const {
    if (Channel < 1 || Channel > 3) {
        return {};
    }
    const auto now = FClock.Now();
    const double s = Seconds(now);
    // A valid channel gives three records in every case, with empties filling the unused places,
    // so the reply to a measurement has a constant length.
    const TSimValue empty{0, 0x00, "", ""};
    if (!ChannelConnected[Channel - 1]) {
        return {empty, empty, empty};
    }
    std::vector<TSimValue> values;
    if (Channel == 1) {
        const double t = 18.0 + 6.0 * Wave(s, 900.0) + 0.5 * Wave(s, 97.0);
        // The waves keep humidity between 42 and 78 %; the clamp makes sure that the logarithm
        // below gets a positive argument even if the amplitudes are changed.
        const double rh =
            std::clamp(60.0 - 15.0 * Wave(s, 900.0) + 3.0 * Wave(s, 131.0), 1.0, 100.0);
        // Dew point by the Magnus formula over water.
        const double gamma = std::log(rh / 100.0) + 17.62 * t / (243.12 + t);
        // At the start t is 18 and rh is 60, so gamma is about 0.704 and the dew point about 10.11
        // degrees.
        const double dew = 243.12 * gamma / (17.62 - gamma);
        // The unit is written as two literals because C is a hex digit and would be read as part
        // of the escape.
        values = {{1, 0x80,
                   "\xB0"
                   "C",
                   Fixed(t, 2)},
                  {2, 0x80, "%", Fixed(rh, 1)},
                  {3, 0x80,
                   "\xB0"
                   "C",
                   Fixed(dew, 2)}};
    } else if (Channel == 2) {
        const double p = 1013.2 + 4.0 * Wave(s, 1800.0) + 0.3 * Wave(s, 113.0);
        values = {{5, 0x80, "hPa", Fixed(p, 1)}, empty, empty};
    } else {
        // Block(3) is used rather than FBlocks[3], so a calibration that is due counts even before
        // a request has stored it.
        const std::string north = Block(3);
        const int calibration = ByteAt(north, 3) << 8 | ByteAt(north, 4);
        // The remainder in C++ keeps the sign of the dividend, hence the added circle: wind at
        // 1900 with north at 2250 gives -350, then 3250, shown as 325.0.
        const int shown =
            ((WindDirectionAt(now) - calibration) % kFullCircleTenths + kFullCircleTenths) %
            kFullCircleTenths;
        const double speed = std::max(0.0, 4.0 + 2.5 * Wave(s, 240.0) + 0.8 * Wave(s, 29.0));
        values = {
            {6, 0x80, "\xB0", Fixed(shown / 10.0, 1)}, {7, 0x80, "m/s", Fixed(speed, 1)}, empty};
    }
    if (SensorFault) {
        // One value in four spells of 5 s carries the fault bit.
        const auto spell = static_cast<long long>(s / 5.0);
        // The spell, the record index and the channel add up to a multiple of 4: on channel 1 the
        // third record is hit from 5 to 10 s, the second from 10 to 15 s, the first from 15 to 20
        // s and none from 20 to 25 s. Empty records keep status 0x00.
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (values[k].Typ != 0 && (spell + static_cast<long long>(k) + Channel) % 4 == 0) {
                values[k].Status = 0x81;
            }
        }
    }
    return values;
}

void TSimStation::OnPayload(const std::string& Payload) {
    const auto now = FClock.Now();
    // The station drops a frame whose bytes stopped coming for longer than its Quelto timeout.
    const auto timeout = std::chrono::milliseconds(10 * ByteAt(FBlocks[0], 4));
    // The pause is measured from the previous payload, not from the frame's first byte: with the
    // default 100 ms, pieces that come 90 ms apart still build a frame.
    if (!FAssembly.empty() && now - FLastPayload > timeout) {
        FAssembly.clear();
    }
    FLastPayload = now;
    FAssembly += Payload;
    // One payload may complete a frame and bring others with it, so frames are taken and answered
    // in turn until only a partial one is left.
    while (const auto frame = TakeRequestFrame(FAssembly)) {
        AppendToLog(FRequests, *frame);
        std::string err;
        const wlink::TQueltoFormat97 request = wlink::sDecode_S97_e(err, *frame);
        // The checksum covers everything but the last two bytes, itself and the end byte.
        // TakeRequestFrame returns at least 9 bytes, so the subtraction cannot wrap.
        const bool sound = err.empty() &&
                           request.FRM == static_cast<std::uint8_t>(wlink::s97_FRM) &&
                           request.CR == wlink::CR &&
                           request.SUMA == wlink::sCountCRC(frame->substr(0, frame->size() - 2));
        if (sound) {
            Answer(request);
        }
    }
}

void TSimStation::OnUnplugged() {
    // Losing power ends a partial frame and any detection or calibration under way.
    FAssembly.clear();
    // WriteBlock stores nothing while a job runs, so after a lost job the block still holds what
    // it held before that write.
    FJobs.clear();
}

void TSimStation::FinishPendingJobs() {
    const auto now = FClock.Now();
    std::vector<TJob> pending;
    for (TJob& job : FJobs) {
        if (job.Due <= now) {
            // The direction is taken at the moment the job fell due, so a late request does not
            // shift the calibrated north.
            FBlocks[job.Id] = Finished(job, job.Id <= 2 ? AttachedSensor[job.Id - 1] : 0,
                                       WindDirectionAt(job.Due));
        } else {
            pending.push_back(std::move(job));
        }
    }
    FJobs = std::move(pending);
}

void TSimStation::Answer(const wlink::TQueltoFormat97& Request) {
    // This must come first: Execute reads FBlocks directly and would otherwise return a block from
    // before a finished detection or calibration.
    FinishPendingJobs();
    const char own = FBlocks[0][0];
    const bool replies = Request.ADR == wlink::s97_ADR_Universal || Request.ADR == own;
    if (!replies && Request.ADR != wlink::s97_ADR_Broadcast) {
        return;
    }
    // The address is taken before the request is carried out, so a write that changes it is still
    // answered from the old one. SendReply relies on both fields being set here.
    FReplyAdr = own;
    FReplySig = Request.SIG;
    // This fault is tested first and so wins over RefuseWrite and ReplyOverride.
    if (FFaults.Has(TFault::ErrorAck)) {
        // The station fails every request: nothing is carried out.
        if (replies) {
            SendReply(static_cast<std::uint8_t>(wlink::s97_ACK_Error), "");
        }
        return;
    }
    const bool write = Request.INST_ACK == kInstWriteBlock0 || Request.INST_ACK == kInstWriteBlock;
    if (write && FFaults.Has(TFault::RefuseWrite)) {
        // The write is refused: nothing is stored, no job starts.
        if (replies) {
            SendReply(static_cast<std::uint8_t>(FFaults.RefuseAck), "");
        }
        return;
    }
    std::optional<TReply> reply;
    // An override takes the place of Execute: a write that it answers is not stored unless the
    // override does so itself.
    if (ReplyOverride) {
        reply = ReplyOverride(Request);
    }
    if (!reply) {
        reply = Execute(Request);
    }
    // A broadcast has been carried out by now and just gets no answer.
    if (replies) {
        SendReply(reply->Ack, reply->Data);
    }
}

TSimStation::TReply TSimStation::Execute(const wlink::TQueltoFormat97& Request) {
    const auto invalidData = TReply{static_cast<std::uint8_t>(wlink::s97_ACK_Invalid_DATA), ""};
    const std::string& data = Request.DATA;
    // The channel byte of a channel request, 0 when the DATA is no single byte 1..3.
    const int channel =
        data.size() == 1 && ByteAt(data, 0) >= 1 && ByteAt(data, 0) <= 3 ? ByteAt(data, 0) : 0;
    switch (Request.INST_ACK) {
    case wlink::INST_ReadInfo:
        return {0, InfoText};
    case kInstReadSerial:
        return {0, SerialBytes};
    case kInstReadBlock0:
        return {0, FBlocks[0]};
    case kInstReadBlock:
        // While a job is pending this gives the block as it was before the write, since the new
        // bytes wait in the job.
        return channel == 0 ? invalidData : TReply{0, FBlocks[channel]};
    case kInstWriteBlock0:
        return WriteBlock(0, data);
    case kInstWriteBlock:
        // The first DATA byte selects the block. A 0 there leads to the check for block 0, which
        // refuses it because an address of 0 is out of range.
        return WriteBlock(data.empty() ? -1 : ByteAt(data, 0), data);
    case kInstReadMeasure: {
        if (channel == 0) {
            return invalidData;
        }
        // The reply is the channel byte and three records of 30 bytes, 91 in all. That exceeds the
        // 63 payload bytes of a default report, so SendReply spreads it over several.
        std::string reply(1, static_cast<char>(channel));
        for (const TSimValue& value : Values(channel)) {
            std::string record(kRecordBytes, '\0');
            record[1] = static_cast<char>(value.Typ);
            record[2] = static_cast<char>(value.Status);
            // In a record byte 1 is the type, byte 2 the status, 4 to 13 the unit and 20 to 29 the
            // value; the rest stays zero. Both texts are exactly 10 bytes, so replace does not
            // change the length.
            record.replace(4, kTextBytes, RightAligned(value.Unit));
            record.replace(20, kTextBytes, RightAligned(value.Value));
            reply += record;
        }
        return {0, reply};
    }
    default:
        return {static_cast<std::uint8_t>(wlink::s97_ACK_Invalid_INST), ""};
    }
}

TSimStation::TReply TSimStation::WriteBlock(int Id, const std::string& Bytes) {
    // Checked before anything is touched: a refused write leaves the stored block and a running
    // job alone.
    if (!BlockValid(Id, Bytes)) {
        return {static_cast<std::uint8_t>(wlink::s97_ACK_Invalid_DATA), ""};
    }
    // A newer write cancels the block's earlier job, whose result would otherwise replace it
    // later.
    std::erase_if(FJobs, [Id](const TJob& J) { return J.Id == Id; });
    const auto now = FClock.Now();
    // The request marks 254 and 0xFFFF are not stored; they wait in a job while the write is
    // acknowledged at once. The delay is read now, so changing DetectDelayMs later does not move a
    // job already started.
    if (Id >= 1 && Id <= 2 && ByteAt(Bytes, 1) == kDetectType) {
        FJobs.push_back({now + std::chrono::milliseconds(DetectDelayMs), Id, false, Bytes});
    } else if (Id == 3 && (ByteAt(Bytes, 3) << 8 | ByteAt(Bytes, 4)) == kCalibrateNorth) {
        FJobs.push_back({now + std::chrono::milliseconds(CalibrateDelayMs), Id, true, Bytes});
    } else {
        FBlocks[Id] = Bytes;
    }
    return {0, ""};
}

void TSimStation::SendReply(std::uint8_t Ack, const std::string& Data) {
    if (FFaults.Has(TFault::NoReply)) {
        return;
    }
    std::string data = Data;
    // The byte goes before encoding, so the frame is built around the shortened DATA. Empty DATA
    // has nothing to lose and stays as it is.
    if (FFaults.Has(TFault::WrongLength) && !data.empty()) {
        data.pop_back();
    }
    const std::string frame = wlink::sEncode_S97(FReplyAdr, FReplySig, Ack, data);
    // The fault's latency replaces the ordinary one and is not added to it: 900 ms by default, not
    // 940.
    const int latency = FFaults.Has(TFault::LateReply) ? FFaults.LatencyMs : ReplyLatencyMs;
    const std::size_t reportBytes = Caps().InputReportByteLength;
    if (reportBytes < 3) {
        return; // input reports that hold no payload byte carry no reply
    }
    const auto report = [this](const std::string& Chunk, std::uint8_t Count) {
        return InputReport(Chunk, Count);
    };
    if (FFaults.Has(TFault::Garbage)) {
        // The garbage travels in a report of its own with the reply's latency. Being queued first,
        // it is also read first.
        QueueInputReport(report(kGarbage, static_cast<std::uint8_t>(kGarbage.size())), latency);
    }
    // The count byte holds at most 255, whatever the report length.
    std::size_t chunk = std::min<std::size_t>(reportBytes - 2, 255);
    if (FFaults.Has(TFault::SplitReply)) {
        // A 12-byte frame with SplitBytes at 5 goes out as 5, 5 and 2. The limits are needed
        // although ParseFaults checks the number, since SetFaults takes any value: 0 would keep
        // the loop below from advancing, and too large a piece would not fit the report.
        chunk = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(FFaults.SplitBytes, 1)),
                                        1, chunk);
    }
    for (std::size_t at = 0; at < frame.size(); at += chunk) {
        const std::string piece = frame.substr(at, chunk);
        // The first piece's bytes are still in the report, but its count of 0 declares none of
        // them; later pieces carry their true count.
        const bool badCount = at == 0 && FFaults.Has(TFault::BadCountByte);
        QueueInputReport(report(piece, badCount ? 0 : static_cast<std::uint8_t>(piece.size())),
                         latency);
    }
}

} // namespace sim
