// SPDX-License-Identifier: MIT
#pragma once
// Inside the command-line tool: the parsed command line, the output, and the session with the
// chosen station. Not for use outside ctl/.

#include <QByteArray>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ctl/CtlTool.h"
#include "link/uWelkorCommands.h"
#include "station/SettingsFields.h"
#include "station/StationIo.h"
#include "station/StationSession.h"

namespace sim {
class TSimBus;
}

namespace ctl {

struct TOptions {
    std::string Command;
    std::vector<std::string> Positional;
    std::map<std::string, std::string> Values; // --name value / --name=value, without the dashes
    std::set<std::string> Flags;               // --name, without the dashes
    // Options with values in the order given (write fields keep the user's order).
    std::vector<std::pair<std::string, std::string>> Ordered;

    bool Has(const std::string& Flag) const { return Flags.count(Flag) != 0; }
    std::optional<std::string> Value(const std::string& Name) const;
};

// Output to the caller's streams: lines for people, or one JSON object per line.
class TOutput {
public:
    TOutput(const TCtlEnv& Env, bool Json) : FEnv(Env), FJson(Json) {}
    bool Json() const { return FJson; }
    // A line for people; control characters in it are shown as \xHH.
    void Line(const QString& Text) const;
    // Text as it is (a settings file written to standard output).
    void Raw(const QByteArray& Text) const;
    void Object(const QJsonObject& Object) const;
    // "welkor-zidav-ctl: Text" on standard error.
    void Error(const QString& Text) const;
    std::ostream& Err() const { return *FEnv.Err; }
    // Standard output took not all that was written to it (a full disk, a pipe whose reader
    // left): nothing more is worth writing.
    bool Lost() const { return FEnv.Out->fail(); }

private:
    const TCtlEnv& FEnv;
    bool FJson;
};

// One run's connection to one station: the tool's side of a station session, which keeps the
// device list, the claims, the exchange hooks and the session trace. Here are what the tool adds:
// the choice of the station by --device (with its messages), the messages of failed commands, and
// the following of a station that was unplugged and came back during the run.
class TSession {
public:
    TSession(const TOptions& Options, const TCtlEnv& Env, const TOutput& Out);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    platform::TJvHidDeviceController* Controller() { return FStation.Controller(); }
    // Every device of the controller, in enumeration order; none is opened.
    std::vector<platform::TJvHidDevice*> Devices();
    // Chooses the station (by --device, else the only one) and claims it. kExitOk or the exit
    // code, with the message written.
    int Open();
    // The station chosen by Open: the station session's current device, which stays on it
    // through an unplug (FollowDevices).
    wlink::TDevicePtr Device() const { return FStation.Chosen(); }
    // Opens and locks device I of Devices() for this program (TStationSession::Claim).
    bool Claim(int I) { return FStation.Claim(I); }
    // The station session, for the commands of the station layer that take one.
    station::TStationSession& Station() { return FStation; }

    // The commands, each failing with a message that names what went unanswered. A reply of
    // the wrong length counts as answered here; the caller names its length.
    bool ReadInfo(QString& Info);
    bool ReadSerial(QString& Serial, std::string& Raw);
    bool ReadBlock(int Id, std::string& Payload);
    // False, with the message written, unless the station acknowledged the write OK.
    bool WriteBlock(int Id, const std::string& Payload);
    // Writes a block, pauses, reads it back and compares. kExitOk, or kExitStation with the
    // message written. Sent: whether the station may now hold the block (the request went out
    // and was not refused), verified or not.
    int WriteVerified(int Id, const std::string& Payload, bool* Sent = nullptr);
    // Follows the devices before a command of the station layer called directly.
    void BeforeCommand() { FollowDevices(); }
    // Detection or calibration of block Id on the station (TStationSession::RunJob): the station
    // followed before the write, during the wait and before the read-back; Interrupted when it
    // was unplugged meanwhile.
    station::TJobResult RunJob(int Id, const std::string& Payload, station::TJobHooks Hooks);
    // True for a reply shaped as the answer (perhaps of the wrong length; the caller names it);
    // false, with the message written, for one that did not come or was refused.
    bool Answered(const station::TReply& Reply, const QString& What);
    // The messages of a verified write that failed (none for one that was done): kExitOk or
    // kExitStation.
    int WriteOutcome(int Id, const station::TWriteResult& Write);

private:
    bool Failed(const station::TReply& Reply, const QString& What);
    // Lets the simulated bus plug and unplug its stations (its unplug fault) before a command.
    void FollowSimulatedBus();
    // Before a command: follows the simulated bus; with real devices, takes up the station
    // again when it was unplugged and is back (a new device object, found by its USB serial).
    void FollowDevices();

    const TOptions& FOptions;
    const TOutput& FOut;
    station::TStationSession FStation;
    sim::TSimBus* FSimBus = nullptr; // the controller, when it is the simulated bus
    std::wstring FSerial;            // USB serial number of the station in use
};

// A station passes when its USB strings, ASCII upper case, hold KORVANT (maker) and WELKOR and
// ZIDAV (product).
bool IsStation(const platform::TJvHidDevice& Device);
std::string Utf8(const std::wstring& Text);
// The program clock's time in ISO 8601, UTC.
QString ClockTime(bool Millis);

// True for the options of the whole program that take a value (--device, --sim-faults,
// --trace-file, --replay): never a settings field of write.
bool IsGlobalValueOption(const std::string& Name);

// Text with its control characters shown as \xHH, for a terminal.
QString Visible(const QString& Text);

// The text of a settings file (a backup or a write --file): the file Name, or standard input for
// "-", read up to the settings file's bound. Anything but a regular file is refused. nullopt with
// the message written.
std::optional<QByteArray> ReadSettingsInput(const QString& Name, const TOutput& Out);
// Name as the messages show it: "standard input" for "-".
QString InputName(const QString& Name);

// Reads block Id in readable form, adding the fields out of range to Problems; false with the
// message written when the station does not answer or sends a payload of the wrong length.
bool ReadJsonBlock(TSession& S, const TOutput& Out, int Id, QJsonObject& Block,
                   QStringList& Problems);
// The same for a block already read: false with the message written for the wrong length.
bool JsonBlock(const TOutput& Out, int Id, const std::string& Payload, QJsonObject& Block,
               QStringList& Problems);

// Subcommands. Each gives the exit code.
int CmdList(TSession& S, const TOutput& Out);
int CmdInfo(TSession& S, const TOutput& Out);
int CmdSerial(TSession& S, const TOutput& Out);
int CmdRead(TSession& S, const TOptions& O, const TOutput& Out);
int CmdValues(TSession& S, const TOptions& O, const TOutput& Out);
int CmdWrite(TSession& S, const TOptions& O, const TOutput& Out);
int CmdDetect(TSession& S, const TOptions& O, const TOutput& Out);
int CmdCalibrate(TSession& S, const TOutput& Out);
int CmdBackup(TSession& S, const TOptions& O, const TOutput& Out);
int CmdRestore(TSession& S, const TOptions& O, const TOutput& Out);
int CmdDoctor(TSession& S, const TCtlEnv& Env, const TOutput& Out);

} // namespace ctl
