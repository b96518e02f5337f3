// SPDX-License-Identifier: MIT
#pragma once
// The station's settings blocks, taken apart and built without any widget.
//
// Block 0, communication, 6 bytes:
//   [0] device address 1..250   [1] baud-rate code 0..11 (= cbb1 item)
//   [2] communication word 0..5 (= cbb2 item)   [3] protocol 1 Quelto, 2 Modbus RTU (cbb3 item + 1)
//   [4] Quelto timeout 1..255 (x 10 ms)   [5] Modbus RTU termination 4..100
// Blocks 1..3, sensor channels A, B, C, 23 bytes:
//   [0] channel 1..3   [1] sensor-type code   [2] 0x01   [3..4] block 3: north calibration in
//   tenths of a degree, big-endian (0..3600; 0xFFFF in a write = take the current direction),
//   blocks 1 and 2: 0x01 0x01   [5] measurement speed 0..255, sent back as read   [6] 0x01
//   [7..22] name, ANSI code page, zero filled on the right
//
// A bad field adds a short fragment ("1,", "2(12),", "rm," ...) to the error text; the caller
// puts the language's message in front of them.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace station::settings {

constexpr std::size_t kCommBlockSize = 6;
constexpr std::size_t kSensorBlockSize = 23;
constexpr std::size_t kNameSize = 16;
constexpr std::uint8_t kDetectSensorCode = 254;      // write only: the station detects the sensor
constexpr std::uint16_t kCalibrateNowValue = 0xFFFF; // write only: current direction is north

// The block a settings page carries: page 0..3 -> block 0..3; any other page has none (-1).
int BlockOfPage(int PageIndex);
// Payload length of a block: 6 for block 0, 23 for blocks 1..3, 0 for anything else.
std::size_t BlockSize(int Id);

// Sensor-type code <-> combo item. Channels A and B (blocks 1, 2): codes 0..5 are items 0..5,
// code 7 (pressure) is item 6. Channel C (block 3): code 0 is item 0, code 6 (Davis) item 1.
// -1 when the code has no item on that channel (or the item no code).
int SensorItemOfCode(int Id, int Code);
int SensorCodeOfItem(int Id, int Item);

// The sensor-name test of the editor: at most 16 UTF-16 units, every code 0..128.
bool NameTextOk(const QString& S);
// A decimal integer as the editor reads one from an edit; -1 when the text is none.
int ParseInt(const QString& Text);
// A decimal number with Locale's decimal separator (no group separators); nullopt when the text
// is none.
std::optional<double> ParseDecimal(const QString& Text, const QLocale& Locale = QLocale());
// The north calibration as the edit shows it: Tenths / 10 in its shortest form, with Locale's
// decimal separator (1234 -> "123.4", 3600 -> "360", 0 -> "0").
QString CalibrationText(std::uint16_t Tenths, const QLocale& Locale = QLocale());

// ---- Reading ----

// A communication block taken apart. Address, timeout and termination are shown whatever they
// hold; a combo item is -1 when its code is bad (the combo then keeps its selection).
struct TCommRead {
    std::uint8_t Address = 0;
    int BaudItem = -1;
    int WordItem = -1;
    int ProtocolItem = -1;
    std::uint8_t Timeout = 0;
    std::uint8_t Termination = 0;
    QString Fragments; // "" when every field is in range
};
// nullopt when S is not exactly 6 bytes.
std::optional<TCommRead> ParseCommBlock(const std::string& S);

// A sensor block taken apart.
struct TSensorRead {
    std::uint8_t Channel = 0;
    int TypeItem = -1;             // -1: code bad or not valid on this channel
    std::uint16_t Calibration = 0; // block 3 only: tenths of a degree, no range test
    std::uint8_t Speed = 0;        // measurement speed
    QString Name;                  // trailing bytes below 0x20 removed, converted from ANSI
    QString Fragments;
};
// Id 1..3; nullopt when S is not exactly 23 bytes or Id names no sensor block.
std::optional<TSensorRead> ParseSensorBlock(int Id, const std::string& S);

// ---- Writing ----

// The result of building a block: the payload, sent only when Fragments is empty.
struct TBuilt {
    std::string Payload;
    QString Fragments;
};

// What the Communication page shows.
struct TCommControls {
    QString Address;       // edt1
    int BaudItem = -1;     // cbb1
    int WordItem = -1;     // cbb2
    int ProtocolItem = -1; // cbb3
    QString Timeout;       // edt5
    QString Termination;   // edt6
};
// Fragments: "1," address, "2," / "3," / "4," no baud rate / word / protocol selected, "5,"
// timeout, "6," termination; "L(n b)" for a payload of the wrong length when nothing else failed.
TBuilt BuildCommBlock(const TCommControls& C);

// What a sensor page shows.
struct TSensorControls {
    int Id = 1;          // block 1..3
    int TypeItem = -1;   // cbb4 / cbb5 / cbb6
    QString Calibration; // edt2 (block 3), locale decimal separator
    QString Speed;       // edt4 / edt8 / edt11
    QString Name;        // edt7 / edt9 / edt12
};
// Fragments: "1," no valid type, "2," calibration not 0..360, "rm," speed not 0..255, "2," name
// with a code above 128; a name longer than 16 characters is cut to 16.
TBuilt BuildSensorBlock(const TSensorControls& C, const QLocale& Locale = QLocale());

} // namespace station::settings
