// SPDX-License-Identifier: MIT
#pragma once
// The settings blocks in readable form: one JSON object per block with named fields, the checks
// each field must pass before anything is sent (the editor's ranges), and the difference between
// two blocks. Payloads are built with the editor's own builders, so what the command-line tool
// and a settings file send is what the window would send for the same values.
//
// Fields per block (keys of the JSON object):
//   comm: address 1..250, baudrate 110..230400 (one of the station's 12 rates), word "8N1" ..
//         "8O2", protocol "quelto" | "modbus", timeout 1..255 (x 10 ms), termination 4..100
//   a, b: type (none, sht15, dallas, sht3x, tmp112, co2, mpl3115a2), speed 0..255, name (at most
//         16 characters of code 32..126: printable ASCII)
//   c:    type (none, davis), north 0..360 degrees (tenths kept), speed, name
// Every block object may also carry "raw", the payload in hexadecimal; it is shown, never used.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace station {

// Block keys in block order: "comm", "a", "b", "c".
const QStringList& BlockKeys();
QString BlockKey(int Id);
// The keys of Ids, in their order.
QStringList BlockKeysOf(const std::vector<int>& Ids);
// Block number of a key (also "0".."3"); -1 when none.
int BlockOfKey(const QString& Key);
// "Communication", "Sensor A" ...
QString BlockTitle(int Id);
// The fields of a block in display order (without "raw").
const QStringList& FieldKeys(int Id);

// Sensor type names by code (0..7); "" for a code without a name.
QString SensorTypeName(int Code);

// Checks one field. Value may be a JSON number or a text (command-line values come as text).
// Gives the value in its canonical JSON form, or nullopt with Error naming the field ("a.name")
// and its range.
std::optional<QJsonValue> CheckField(int Id, const QString& Key, const QJsonValue& Value,
                                     QString& Error);

// A station payload in readable form; fields the station holds out of range are null and named in
// Problems. nullopt when the payload has the wrong length for the block.
std::optional<QJsonObject> BlockToJson(int Id, const std::string& Payload,
                                       QStringList* Problems = nullptr);

// Checks every field of Fields (all must be present; "raw" is ignored, unknown keys are errors)
// and builds the payload with the window's builder. nullopt with one message per bad field.
std::optional<std::string> BlockFromJson(int Id, const QJsonObject& Fields, QStringList& Errors);

// One field that differs between the station and a wanted block.
struct TFieldDiff {
    int Block = 0;
    QString Field;
    QJsonValue Station;
    QJsonValue Wanted;
};
// Fields of Wanted whose value differs from Station's ("raw" is not compared).
std::vector<TFieldDiff> DiffBlock(int Id, const QJsonObject& Station, const QJsonObject& Wanted);

// A JSON value as a person reads it: numbers plain, texts in double quotes, null as "-".
QString ShowValue(const QJsonValue& Value);
// Bytes in hexadecimal, upper case, one blank between bytes.
QString HexText(const std::string& Bytes);

} // namespace station
