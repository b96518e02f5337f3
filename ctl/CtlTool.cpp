// SPDX-License-Identifier: MIT
#include "ctl/CtlTool.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <map>

#include "ctl/CtlSession.h"
#include "link/Clock.h"
#include "link/uD7toD10.h"
#include "platform/DeviceLock.h"
#include "platform/HidapiController.h"
#include "sim/ReplayStation.h"
#include "sim/SimStation.h"
#include "station/SettingsBlocks.h"
#include "station/SettingsFields.h"
#include "station/SettingsFile.h"
#include "station/StationJobs.h"

#ifndef WELKOR_CTL_VERSION
// A build that defines no version of its own gets "0", which --version then prints.
#define WELKOR_CTL_VERSION "0"
#endif

namespace ctl {

// The tool is a front end of the station layer: its names are used here as the tool's own.
using namespace station;

namespace {

// Options of the whole program.
const std::set<std::string> kGlobalFlags = {"json",       "simulate", "trace",
                                            "fixed-wait", "help",     "version"};
// Each of these takes a value and is accepted before or after the command name. Parse puts them in
// Ordered too, so code that walks Ordered for settings fields has to skip them with
// IsGlobalValueOption.
const std::set<std::string> kGlobalValues = {"device", "sim-faults", "trace-file", "replay"};

// Options each subcommand takes besides the global ones.
struct TCommandSpec {
    std::set<std::string> Flags;
    std::set<std::string> Values;
    // Both bounds are inclusive and count the words after the command name, options left out: 0
    // and 1 for read lets "read" and "read comm" through and stops "read a b".
    std::size_t MinArgs = 0;
    std::size_t MaxArgs = 0;
};

// Names only: Parse checks that a field is one of these and keeps its value as text, without
// testing the range.
const std::set<std::string> kWriteFields = {
    "address", "baudrate", "word",   "protocol", "timeout", "termination", "type-a",
    "name-a",  "type-b",   "name-b", "type-c",   "name-c",  "north"};

// The table is built on the first call and lives until the program ends, so iterators and
// references into it stay valid. It is also the list of known commands: a new one needs an entry
// here and a branch in RunCommand, whose last line takes whatever is left for backup.
const std::map<std::string, TCommandSpec>& Commands() {
    static const std::map<std::string, TCommandSpec> commands = {
        {"list", {}},
        {"info", {}},
        {"sn", {}},
        {"read", {{}, {}, 0, 1}},
        {"values", {{"watch", "csv"}, {"count", "interval"}, 0, 0}},
        {"write",
         {{},
          [] {
              // write takes the fields and --file; whether the two go together is not decided
              // here.
              auto v = kWriteFields;
              v.insert("file");
              return v;
          }(),
          0,
          0}},
        {"detect", {{}, {}, 1, 1}},
        {"calibrate-north", {}},
        {"backup", {{}, {}, 1, 1}},
        {"restore", {{"dry-run", "force"}, {}, 1, 1}},
        {"doctor", {}},
    };
    return commands;
}

// Parses Args; kExitOk, or kExitUsage with Error set.
int Parse(const std::vector<std::string>& Args, TOptions& O, std::string& Error) {
    // One pass from left to right. An option is looked up for the command seen so far, so a
    // subcommand's own options count only after its name, while the global ones may stand
    // anywhere.
    for (std::size_t i = 0; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        if (arg == "-h") {
            O.Flags.insert("help");
            continue;
        }
        // A lone "-" does not begin with two dashes and so is a plain argument, which is how
        // "backup -" names standard output. The first plain word is the command, later ones are
        // its arguments.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            if (O.Command.empty()) {
                O.Command = arg;
            } else {
                O.Positional.push_back(arg);
            }
            continue;
        }
        const std::size_t eq = arg.find('=');
        // For "--count=5" the sign is at index 7: the name is the 5 characters from index 2,
        // "count", and the value starts at index 8. Without a sign the length is npos and the name
        // runs to the end.
        const std::string name = arg.substr(2, eq == std::string::npos ? eq : eq - 2);
        const auto spec = Commands().find(O.Command);
        const bool takesValue = kGlobalValues.count(name) != 0 ||
                                (spec != Commands().end() && spec->second.Values.count(name) != 0);
        const bool isFlag = kGlobalFlags.count(name) != 0 ||
                            (spec != Commands().end() && spec->second.Flags.count(name) != 0);
        if (takesValue) {
            std::string value;
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < Args.size()) {
                // The next argument is taken whatever it looks like, so "--file -" works, and a
                // value may itself begin with dashes. Advancing i keeps it from being read again
                // as an option or a plain word.
                value = Args[++i];
            } else {
                Error = "option --" + name + " needs a value";
                return kExitUsage;
            }
            // An option given twice keeps its last value here, while Ordered keeps both entries in
            // the order given.
            O.Values[name] = value;
            O.Ordered.emplace_back(name, value);
        } else if (isFlag && eq == std::string::npos) {
            // A flag written with a value, such as --json=1, does not get here and ends in one of
            // the two errors below.
            O.Flags.insert(name);
        } else if (O.Command.empty()) {
            // Before the command is known, a misplaced option cannot be told from an unknown one,
            // so the message speaks of the order.
            Error = "option --" + name + " comes after the command it belongs to";
            return kExitUsage;
        } else {
            Error = "unknown option --" + name + " for '" + O.Command + "'";
            return kExitUsage;
        }
    }
    // Help and version need neither a command nor the right number of arguments. An option refused
    // in the loop above still wins, since it has returned already.
    if (O.Has("help") || O.Has("version")) {
        return kExitOk;
    }
    if (O.Command.empty()) {
        Error = "no command given";
        return kExitUsage;
    }
    const auto spec = Commands().find(O.Command);
    if (spec == Commands().end()) {
        Error = "unknown command '" + O.Command + "'";
        return kExitUsage;
    }
    // Later code relies on this: detect has a minimum of 1, so RunCtl reads its first positional
    // argument without testing for an empty list.
    if (O.Positional.size() < spec->second.MinArgs || O.Positional.size() > spec->second.MaxArgs) {
        Error = "wrong number of arguments for '" + O.Command + "'";
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace

// nullopt means that the option was not given. One given as "--name=" yields an empty string,
// which still counts as given where callers only test for presence.
std::optional<std::string> TOptions::Value(const std::string& Name) const {
    const auto it = Values.find(Name);
    if (it == Values.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Works on single UTF-16 units. Both halves of a surrogate pair lie above 0x9F and pass unchanged,
// so characters outside the basic plane stay whole.
QString Visible(const QString& Text) {
    QString out;
    out.reserve(Text.size());
    for (const QChar c : Text) {
        // C0 controls, DEL and the C1 controls: ESC, BEL or CSI from a station, or from a name
        // someone wrote into it, would otherwise act on the terminal.
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            // Two hex digits, padded with a zero: ESC (0x1B) becomes \x1b and a line feed \x0a. As
            // line feeds are replaced too, text from a station cannot split one output line into
            // two.
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// The line end is added after Visible, which would otherwise show it as \x0a. Flushing each line
// lets a reader of a pipe see it at once, and makes a failed write show in the stream state that
// Lost() asks.
void TOutput::Line(const QString& Text) const {
    *FEnv.Out << Visible(Text).toStdString() << '\n';
    FEnv.Out->flush();
}

// Written by length, so zero bytes pass and no line end is added. Nothing is escaped: the bytes
// must arrive as the caller made them.
void TOutput::Raw(const QByteArray& Text) const {
    FEnv.Out->write(Text.constData(), Text.size());
    FEnv.Out->flush();
}

// The compact form keeps an object on one line, and JSON escapes line breaks inside strings
// itself. Visible is left out because its \xHH is not a JSON escape and would spoil the output for
// a parser.
void TOutput::Object(const QJsonObject& Object) const {
    *FEnv.Out << QJsonDocument(Object).toJson(QJsonDocument::Compact).toStdString() << '\n';
    FEnv.Out->flush();
}

// Callers may pass text from a station or the command line as it is; the escaping happens here.
void TOutput::Error(const QString& Text) const {
    *FEnv.Err << "welkor-zidav-ctl: " << Visible(Text).toStdString() << '\n';
    FEnv.Err->flush();
}

QString InputName(const QString& Name) {
    return Name == QLatin1String("-") ? QStringLiteral("standard input") : Name;
}

// Both sources end in the same optional, with the cause of a failure in kind. Whenever the result
// is nullopt the message is out already, so a caller only has to return its exit code.
std::optional<QByteArray> ReadSettingsInput(const QString& Name, const TOutput& Out) {
    TFileError kind = TFileError::None;
    QString why;
    std::optional<QByteArray> text;
    const QString shownName = InputName(Name);
    if (Name == QLatin1String("-")) {
        // QFile only borrows the stdin handle and leaves it open when it goes out of scope.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            Out.Error(QStringLiteral("%1: %2").arg(shownName, in.errorString()));
            return std::nullopt;
        }
        text = ReadSettingsText(in, kind);
    } else {
        // A named pipe without a writer would hold the program for ever, a device could be read
        // without end: only regular files are read (through a link, too).
        text = ReadSettingsFileText(Name, kind, why);
    }
    if (text) {
        return text;
    }
    switch (kind) {
    case TFileError::NotRegular:
        Out.Error(QStringLiteral("%1: not a regular file (give a file, or - for standard input)")
                      .arg(shownName));
        break;
    case TFileError::TooLarge:
        Out.Error(QStringLiteral("%1: larger than %2 bytes, no settings file")
                      .arg(shownName)
                      .arg(kMaxSettingsFileBytes));
        break;
    default:
        Out.Error(QStringLiteral("%1: %2").arg(shownName, why));
        break;
    }
    return std::nullopt;
}

// Judged from the USB strings alone, so it can be asked of a device that nobody has opened or
// claimed. Open applies it both to a device named by --device and to its own search.
bool IsStation(const platform::TJvHidDevice& Device) {
    return station::IsStationStrings(Device.VendorName(), Device.ProductName());
}

// Goes through the program clock and not the system's, whose epoch it is taken to share. Time 0
// gives "1970-01-01T00:00:00Z", or "1970-01-01T00:00:00.000Z" with Millis.
QString ClockTime(bool Millis) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        wlink::ProgramClock().Now().time_since_epoch())
                        .count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
        .toString(Millis ? Qt::ISODateWithMs : Qt::ISODate);
}

// QString takes care of the platform's wchar_t, which holds UTF-16 on Windows and UTF-32 on Linux.
std::string Utf8(const std::wstring& Text) {
    return QString::fromStdWString(Text).toStdString();
}

// Options and Out are kept by reference and must outlive the session. The claim policy, the trace
// sink and the hooks are set before the controller is handed over, so they are in place when the
// station session first sees devices.
TSession::TSession(const TOptions& Options, const TCtlEnv& Env, const TOutput& Out)
    : FOptions(Options), FOut(Out) {
    // The tool opens only the station it uses (Open), and follows it through an unplug.
    FStation.SetClaimStations(false);
    FStation.SetKeepChosen(true);
    std::ostream* traceTo = Options.Has("trace") ? Env.Err : nullptr;
    wlink::TTraceWriter* traceFile = Env.TraceFile;
    // The sink copies the two pointers, not Env. Each may be null on its own, and a line goes to
    // both when both are set. The stream and the trace writer must therefore live longer than the
    // session; RunCtl holds the writer across RunCommand.
    FStation.SetTraceSink([traceTo, traceFile](const std::string& Line) {
        if (traceTo != nullptr) {
            *traceTo << Line << '\n';
            traceTo->flush();
        }
        if (traceFile != nullptr) {
            traceFile->Add(Line);
        }
    });
    // A direct connection runs the slot inside the emit, so the writer has the new identity
    // without an event loop having to turn. With FStation as the context object the connection
    // ends with it.
    QObject::connect(
        &FStation, &station::TStationSession::IdentityChanged, &FStation,
        [traceFile](const wlink::TTraceIdentity& Identity) {
            if (traceFile != nullptr) {
                traceFile->SetIdentity(Identity);
            }
        },
        Qt::DirectConnection);
    FStation.SetQuick(!Options.Has("fixed-wait"));
    // The simulated bus plugs and unplugs its stations (the unplug fault) when it is looked at,
    // as the window's device watch does; real devices fail their I/O when they are gone.
    FStation.SetProcessEvents([this] { FollowSimulatedBus(); });
    // Brings the controller's list up to date; each command then follows the station's unplug
    // and return (FollowDevices).
    if (Env.Controller != nullptr) {
        // A controller from the caller wins over the options; the replayed station comes in this
        // way. Only a pointer is passed, so the caller keeps ownership and must keep the
        // controller alive, unlike the two branches below, which hand theirs over.
        FStation.UseController(Env.Controller);
    } else if (Options.Has("simulate") || Options.Value("sim-faults")) {
        std::string error;
        // RunCtl has already refused a list that does not parse, so error is not looked at again
        // here. Either --simulate or --sim-faults alone is enough to choose the simulated bus.
        const auto faults = sim::ParseFaults(Options.Value("sim-faults").value_or(""), error);
        FStation.SetController(
            sim::TSimBus::MakeDemo(wlink::ProgramClock(), faults.value_or(sim::TFaults{})));
    } else {
        FStation.SetController(std::make_unique<platform::THidapiController>());
    }
    // Null for real devices. A replayed station is a TSimBus too and is followed like a simulated
    // one. Until this line FollowSimulatedBus does nothing, so the hook set above may be called
    // early.
    FSimBus = dynamic_cast<sim::TSimBus*>(FStation.Controller());
    FollowSimulatedBus();
}

TSession::~TSession() = default; // the station session lets go of the controller's handlers

// Enumerates anew on each call. An index into the result is what Claim expects, and it fits this
// enumeration only, so claim before asking for the list again. The pointers are borrowed.
std::vector<platform::TJvHidDevice*> TSession::Devices() {
    FStation.Enumerate();
    std::vector<platform::TJvHidDevice*> devices;
    for (const wlink::TDevicePtr& device : FStation.Devices()) {
        devices.push_back(device->GetCore());
    }
    return devices;
}

// First settles on an index, then claims it. A station that is missing or cannot be used gives
// kExitStation; a choice that the user has to make differently on the command line gives
// kExitUsage.
int TSession::Open() {
    const std::vector<platform::TJvHidDevice*> devices = Devices();
    int chosen = -1;
    const auto wanted = FOptions.Value("device");
    if (wanted) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // Path and serial must match exactly, case included, and the first match in
            // enumeration order wins. A device that reports no serial can be named by its path
            // only.
            if (devices[i]->DevicePath() == *wanted ||
                (!devices[i]->SerialNumber().empty() &&
                 Utf8(devices[i]->SerialNumber()) == *wanted)) {
                chosen = static_cast<int>(i);
                break;
            }
        }
        if (chosen < 0) {
            FOut.Error(QStringLiteral("no device with path or USB serial \"%1\"; see "
                                      "'welkor-zidav-ctl list'")
                           .arg(QString::fromStdString(*wanted)));
            return kExitStation;
        }
        const platform::TJvHidDevice& device = *devices[static_cast<std::size_t>(chosen)];
        // Naming a device does not override the station test: a keyboard's path given by mistake
        // is refused before anything is opened.
        if (!IsStation(device)) {
            FOut.Error(QStringLiteral("%1 (%2 / %3) is not a Welkor Zidav station")
                           .arg(QString::fromStdString(device.DevicePath()),
                                QString::fromStdWString(device.VendorName()),
                                QString::fromStdWString(device.ProductName())));
            return kExitUsage;
        }
    } else {
        std::vector<int> stations;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (IsStation(*devices[i])) {
                stations.push_back(static_cast<int>(i));
            }
        }
        if (stations.empty()) {
            FOut.Error(QStringLiteral("no Welkor Zidav station found (see 'welkor-zidav-ctl "
                                      "list' and 'welkor-zidav-ctl doctor')"));
            return kExitStation;
        }
        // The tool does not pick one of several itself, since a write could then reach the wrong
        // station. The message lists path and serial, the two things --device accepts.
        if (stations.size() > 1) {
            QStringList which;
            for (const int i : stations) {
                const platform::TJvHidDevice& d = *devices[static_cast<std::size_t>(i)];
                which << QString::fromStdString(d.DevicePath()) + QStringLiteral(" (serial ") +
                             QString::fromStdWString(d.SerialNumber()) + QLatin1Char(')');
            }
            FOut.Error(QStringLiteral("%1 stations attached; choose one with --device PATH or "
                                      "--device SERIAL: %2")
                           .arg(stations.size())
                           .arg(which.join(QStringLiteral(", "))));
            return kExitUsage;
        }
        chosen = stations.front();
    }
    platform::TJvHidDevice* core = devices[static_cast<std::size_t>(chosen)];
    // Claim runs first, so LastError is read after the attempt. Both conditions are needed: a
    // refusal that leaves an error text stops here, one without goes on.
    if (!FStation.Claim(chosen) && !core->LastError().empty()) {
        const QString reason = QString::fromStdString(core->LastError());
        QString hint;
        // Compared by prefix, so details may follow the fixed text. The hints hang on these two
        // platform constants; a reason that begins with neither is shown without a hint.
        if (reason.startsWith(QLatin1String(platform::kPermissionDeniedText))) {
            hint = QStringLiteral("; 'welkor-zidav-ctl doctor' shows how to grant access");
        } else if (reason.startsWith(QLatin1String(platform::kInUseText))) {
            hint = QStringLiteral("; close the other program (the configurator window?) first");
        }
        FOut.Error(QStringLiteral("cannot use the station: %1%2").arg(reason, hint));
        return kExitStation;
    }
    // A claim refused without a reason is one this process holds already; the device is used
    // all the same, as the window does. The session's current device follows the station across
    // an unplug (FollowDevices).
    FStation.Choose(core);
    // Remembered for FollowDevices, which knows a returning station by it once the old device
    // object is gone from the list.
    FSerial = core->SerialNumber();
    return kExitOk;
}

void TSession::FollowSimulatedBus() {
    if (FSimBus != nullptr) {
        FSimBus->CheckForChanges();
    }
}

// Called at the start of each station command here, so that the command talks to the object the
// station has now. It reports nothing: if the station is still away, the command goes to the old
// device, fails there, and the failure is worded by Failed.
void TSession::FollowDevices() {
    FollowSimulatedBus();
    // A simulated device keeps its object across an unplug; a real one plugged back is a new
    // device object of the controller, which the old one's I/O never reaches.
    const wlink::TDevicePtr device = Device();
    // There is no chosen device before Open, and then nothing to follow.
    if (FSimBus != nullptr || !device) {
        return;
    }
    const platform::TJvHidDevice* core = device->GetCore();
    // The controller has to notice the change before Devices() enumerates; otherwise the list
    // could still hold the unplugged object and the test below would find it.
    FStation.Controller()->CheckForChanges();
    const std::vector<platform::TJvHidDevice*> devices = Devices();
    // Compared by address: the same object still listed means the station did not go away, and the
    // claim stands.
    if (std::find(devices.begin(), devices.end(), core) != devices.end()) {
        return;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Being a station is not enough. The serial must match too, so that another station
        // plugged in meanwhile does not receive the rest of the run's commands.
        if (IsStation(*devices[i]) && devices[i]->SerialNumber() == FSerial) {
            // If the claim fails, the current device stays as it was. The next call finds it
            // missing from the list again and makes another attempt.
            if (FStation.Claim(static_cast<int>(i))) {
                FStation.Choose(devices[i]); // the current device moves to it
            }
            return;
        }
    }
}

// Takes the hooks by value because it wraps two of them: the session's own following runs first,
// then the caller's hook if there is one. The wrappers capture this, so the session must outlive
// the job.
station::TJobResult TSession::RunJob(int Id, const std::string& Payload, station::TJobHooks Hooks) {
    FollowDevices();
    // The wait follows the devices as the window's device watch does, so that a station
    // unplugged and back within it is seen going.
    Hooks.DuringWait = [this, during = std::move(Hooks.DuringWait)] {
        FollowDevices();
        if (during) {
            during();
        }
    };
    // Follows once more, so that a station which came back at the end of the wait is read through
    // its new device object.
    Hooks.BeforeReadBack = [this, before = std::move(Hooks.BeforeReadBack)] {
        FollowDevices();
        if (before) {
            before();
        }
    };
    // Target() is asked after FollowDevices above, so the job starts on the device just taken up
    // and not on one that has gone.
    return FStation.RunJob(FStation.Target(), Id, Payload, std::move(Hooks));
}

// Returns false in every case, so that Answered can hand its result straight on. A refusal is
// worded in Answered, before this is reached.
bool TSession::Failed(const TReply& Reply, const QString& What) {
    QString text;
    switch (Reply.Failure) {
    case TFailure::NotAFrame:
        text = QStringLiteral("the station's reply to %1 was not a valid frame").arg(What);
        break;
    case TFailure::NotTheAnswer:
        text = QStringLiteral("the station's replies during %1 answered other requests; they "
                              "were dropped")
                   .arg(What);
        break;
    default:
        text = QStringLiteral("the station did not answer %1 within 600 ms").arg(What);
        break;
    }
    const wlink::TDevicePtr device = Device();
    const platform::TJvHidDevice* core = device ? device->GetCore() : nullptr;
    // Adds the device's own error text when there is one, which helps to tell an unplugged station
    // from one that is merely silent.
    if (core != nullptr && !core->LastError().empty()) {
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(core->LastError()));
    }
    FOut.Error(text);
    return false;
}

// A refusal is handled first because a reply did arrive and its acknowledge code belongs in the
// message. For the rest, the short circuit in the return calls Failed, and so writes a message,
// only when there was no answer.
bool TSession::Answered(const TReply& Reply, const QString& What) {
    if (Reply.Failure == TFailure::Refused) {
        FOut.Error(QStringLiteral("the station refused %1 (acknowledge %2: %3)")
                       .arg(What)
                       .arg(Reply.Ack)
                       .arg(AckName(Reply.Ack)));
        return false;
    }
    return Reply.Answered() || Failed(Reply, What);
}

bool TSession::ReadInfo(QString& Info) {
    FollowDevices();
    // The station:: prefix is needed here and in the methods below: without it the call would find
    // this class's method of the same name. Info is left untouched on failure.
    const TReply r = station::ReadInfo(Device());
    if (!Answered(r, QStringLiteral("the info request"))) {
        return false;
    }
    Info = QString::fromStdU16String(wlink::Wi(r.Payload));
    return true;
}

bool TSession::ReadSerial(QString& Serial, std::string& Raw) {
    FollowDevices();
    const TReply r = station::ReadSerial(Device());
    if (!Answered(r, QStringLiteral("the serial-number request"))) {
        return false;
    }
    // Raw is set before the length is judged. With a serial of the wrong length the caller gets
    // false, the bytes in Raw, and Serial unchanged.
    Raw = r.Payload;
    const auto text = SerialText(Raw);
    if (!text) {
        // A station that cannot say who it is has failed; it is not another station.
        FOut.Error(QStringLiteral("the station sent %1 bytes as its serial number, not %2")
                       .arg(Raw.size())
                       .arg(kSerialSize));
        return false;
    }
    Serial = *text;
    return true;
}

// A true result says nothing about the payload's length. Check it before decoding, as
// ReadJsonBlock is declared to do.
bool TSession::ReadBlock(int Id, std::string& Payload) {
    FollowDevices();
    const TReply r = station::ReadBlock(Device(), Id);
    if (!Answered(r, QStringLiteral("the read of block %1").arg(BlockKey(Id)))) {
        return false;
    }
    Payload = r.Payload;
    return true;
}

// Success here is the station's acknowledgement alone; nothing is read back. Use WriteVerified
// where the stored content matters.
bool TSession::WriteBlock(int Id, const std::string& Payload) {
    FollowDevices();
    return Answered(station::WriteBlock(Device(), Id, Payload),
                    QStringLiteral("the write of block %1").arg(BlockKey(Id)));
}

int TSession::WriteVerified(int Id, const std::string& Payload, bool* Sent) {
    FollowDevices();
    const TWriteResult w = station::WriteVerified(Device(), Id, Payload);
    // Told before the outcome is judged: the return value can be kExitStation although the block
    // went out, and a caller that reports or undoes changes needs to know that.
    if (Sent != nullptr) {
        *Sent = w.Ok() || w.Unverified();
    }
    return WriteOutcome(Id, w);
}

// Sends nothing, it only turns a finished result into messages and an exit code. That also serves
// write results that did not come from WriteVerified, such as those of a command in the station
// layer.
int TSession::WriteOutcome(int Id, const TWriteResult& Write) {
    switch (Write.Step) {
    case TWriteResult::Done:
        return kExitOk;
    case TWriteResult::WriteFailed:
        // Called for its message only; the step has already settled that the write failed.
        Answered(Write.Write, QStringLiteral("the write of block %1").arg(BlockKey(Id)));
        return kExitStation;
    case TWriteResult::ReadBackFailed:
        // True here means that a reply came but did not have the block's size, hence the message
        // with both sizes. Otherwise Answered has written the reason itself. In both cases the
        // message below adds that the write had gone through.
        if (Answered(Write.ReadBack, QStringLiteral("the read of block %1").arg(BlockKey(Id)))) {
            FOut.Error(QStringLiteral("block %1: the station sent %2 bytes, not %3")
                           .arg(BlockKey(Id))
                           .arg(Write.ReadBack.Payload.size())
                           .arg(station::settings::BlockSize(Id)));
        }
        FOut.Error(
            QStringLiteral("block %1 was written but could not be read back").arg(BlockKey(Id)));
        return kExitStation;
    case TWriteResult::ReadBackDiffers:
        // The one case with details to list: it leaves the switch for the field-by-field message
        // below.
        break;
    }
    QStringList fields;
    for (const TFieldDiff& d : Write.Diffs) {
        fields << QStringLiteral("%1.%2 is %3, wanted %4")
                      .arg(BlockKey(Id), d.Field, ShowValue(d.Station), ShowValue(d.Wanted));
    }
    FOut.Error(QStringLiteral("block %1: the read-back differs from what was written: %2")
                   .arg(BlockKey(Id), fields.join(QStringLiteral("; "))));
    return kExitStation;
}

namespace {

#if defined(__linux__)
// Kept apart from the main text because preprocessor lines inside a raw string would be printed,
// not obeyed. Each variant ends with a line break, so HelpText can splice it in between restore
// and the options.
constexpr char kDoctorHelp[] =
    R"(  doctor                    checks the station, its device node, the udev rule and the lock,
                            and prints the commands that fix what it finds
)";
#else
constexpr char kDoctorHelp[] =
    R"(  doctor                    checks the station's HID interface, the lock our programs take
                            on it and whether it opens, prints the commands that fix what it
                            finds, and says what it cannot check
)";
#endif

} // namespace

std::string HelpText() {
    // The text is not derived from Commands() or kWriteFields, so a change of a command, option or
    // field there has to be made here by hand. The std::string in the middle is what makes + work,
    // since two character arrays cannot be added.
    return R"(Usage: welkor-zidav-ctl [options] COMMAND [arguments]

The Welkor Zidav RS weather station from the command line.

Commands:
  list                      HID devices; the stations are marked with *
  info                      the station's info text
  sn                        the station's serial number
  read [comm|a|b|c|all]     settings blocks (default all)
  values [--watch] [--count N] [--interval SECONDS] [--csv]
                            measured values of channels A, B and C; --watch repeats every
                            5 s (or --interval) until --count polls were made; --csv prints
                            a header line and one row per value: time,serial,channel,
                            quantity_code,quantity,value,unit,status
  write FIELDS | --file FILE
                            changes settings; each changed block is written whole, read back
                            and compared. Fields:
                              --address 1..250  --baudrate 110..230400  --word 8N1|8E1|8O1|8N2|8E2|8O2
                              --protocol quelto|modbus  --timeout 1..255 (x 10 ms)
                              --termination 4..100
                              --type-a|--type-b none|sht15|dallas|sht3x|tmp112|co2|mpl3115a2
                              --type-c none|davis  --north 0..360  --name-a|--name-b|--name-c TEXT
                            FILE: JSON {"comm": {"address": 10}, "a": {"name": "Garden"}} or a backup
  detect a|b                the station detects the sensor of channel A or B (takes 6 s)
  calibrate-north           the wind sensor's current direction becomes north (takes 6 s)
  backup FILE               info, serial number and all four blocks to a JSON file (- for stdout)
  restore FILE [--dry-run] [--force]
                            checks every field of the file, shows the difference, writes only
                            the blocks that differ, reads each back and verifies it. --dry-run
                            reads the station, shows the difference and writes nothing;
                            --force restores a backup of another station (another serial
                            number)
)" + std::string(kDoctorHelp) +
           R"(
Options:
  --json                    output as one JSON object (JSON lines with values --watch)
  --device PATH|SERIAL      the station to use when several are attached
  --simulate                the built-in simulated station instead of the real devices
  --sim-faults LIST         faults of the simulated station, comma separated: late[:ms],
                            noreply, split[:bytes], garbage, badcount, wronglength, errorack,
                            refuse[:ack], unplug[:after-ms[:back-ms]]
  --trace                   print every frame sent (Tx:) and received (Rx:) to standard error
  --trace-file FILE         write the session trace, each line with its time, to FILE (the
                            format the window's "Save trace..." writes; see the README)
  --replay FILE             talk to a station stood up from the saved trace FILE instead of
                            the real devices: it answers each request as the trace recorded
  --fixed-wait              wait the full 600 ms for every reply, as the window does (by
                            default an exchange ends as soon as a whole reply has arrived)
  -h, --help                this text
  --version                 the program's version

Exit codes:
  0  success
  1  the station failed, did not answer, or was not found
  2  usage: bad command line, unreadable file, several stations without --device,
     --device naming a device that is no station, restore onto another station
     without --force; a file, the trace file or standard output that could not be
     written whole
  3  invalid values: a field failed its test (the message names the field and its range);
     nothing was sent
)";
}

namespace {

// The command of a parsed command line, on the devices of Env.
int RunCommand(const TOptions& Options, const TCtlEnv& Env, const TOutput& Out) {
    const std::string& c = Options.Command;
    // Every command gets a session, which sets up the controller but claims nothing yet. The
    // commands dispatched before Open receive it in that state; list and doctor can thus run with
    // no station attached.
    TSession session(Options, Env, Out);
    if (c == "list") {
        return CmdList(session, Out);
    }
    if (c == "doctor") {
        return CmdDoctor(session, Env, Out);
    }
    if (c == "values") {
        return CmdValues(session, Options, Out);
    }
    if (c == "write") {
        return CmdWrite(session, Options, Out);
    }
    if (c == "restore") {
        return CmdRestore(session, Options, Out);
    }
    // From here on a command can count on a chosen station. Open has written its message when it
    // fails, so only the code is passed on.
    const int opened = session.Open();
    if (opened != kExitOk) {
        return opened;
    }
    if (c == "info") {
        return CmdInfo(session, Out);
    }
    if (c == "sn") {
        return CmdSerial(session, Out);
    }
    if (c == "read") {
        return CmdRead(session, Options, Out);
    }
    if (c == "detect") {
        return CmdDetect(session, Options, Out);
    }
    if (c == "calibrate-north") {
        return CmdCalibrate(session, Out);
    }
    // Parse lets through only names from Commands(), and the others were dispatched above, so this
    // is backup.
    return CmdBackup(session, Options, Out);
}

} // namespace

// Goes from cheap to costly: command line, help and version, argument checks, the replay script,
// the trace file, and only then the devices. Env.Out and Env.Err are used without a test and must
// be set.
int RunCtl(const std::vector<std::string>& Args, const TCtlEnv& Env) {
    TOptions options;
    std::string error;
    const int parsed = Parse(Args, options, error);
    // Bound to the caller's Env and not to the copy made further down. That is enough, because the
    // copy changes only the controller and the trace file, never the streams.
    const TOutput out(Env, options.Has("json"));
    if (parsed != kExitOk) {
        out.Error(QString::fromStdString(error) +
                  QStringLiteral(" (see 'welkor-zidav-ctl --help')"));
        return parsed;
    }
    if (options.Has("help")) {
        *Env.Out << HelpText();
        return kExitOk;
    }
    if (options.Has("version")) {
        *Env.Out << "welkor-zidav-ctl " << WELKOR_CTL_VERSION << '\n';
        return kExitOk;
    }
    if (const auto faults = options.Value("sim-faults")) {
        std::string faultError;
        // Parsed here only to refuse a bad list with a proper message; the session parses it again
        // when it builds the bus.
        if (!sim::ParseFaults(*faults, faultError)) {
            out.Error(QStringLiteral("--sim-faults: ") + QString::fromStdString(faultError));
            return kExitUsage;
        }
    }
    const std::string& c = options.Command;
    // Checks of the command line that need no station come first: a refusal sends nothing.
    if (c == "read" && !options.Positional.empty() && options.Positional[0] != "all" &&
        BlockOfKey(QString::fromStdString(options.Positional[0])) < 0) {
        out.Error(QStringLiteral("read: unknown block \"%1\" (comm, a, b, c or all)")
                      .arg(QString::fromStdString(options.Positional[0])));
        return kExitUsage;
    }
    // Parse has made sure that detect has exactly one argument. Channel c is not accepted, as only
    // a and b can be detected.
    if (c == "detect" && options.Positional[0] != "a" && options.Positional[0] != "b") {
        out.Error(QStringLiteral("detect: channel a or b, not \"%1\"")
                      .arg(QString::fromStdString(options.Positional[0])));
        return kExitUsage;
    }
    // A replayed station, from a saved trace, in place of the devices.
    TCtlEnv env = Env;
    // Owns the replayed station. It is declared out here because env gets only a plain pointer to
    // it, which the session uses throughout RunCommand.
    std::unique_ptr<sim::TSimBus> replayBus;
    if (const auto replay = options.Value("replay")) {
        if (options.Has("simulate") || options.Value("sim-faults")) {
            out.Error(QStringLiteral("--replay stands its own station up; it does not go with "
                                     "--simulate or --sim-faults"));
            return kExitUsage;
        }
        std::string replayError;
        auto script = sim::ReadReplayScript(*replay, replayError);
        if (!script) {
            out.Error(QStringLiteral("--replay: ") + QString::fromStdString(replayError));
            return kExitUsage;
        }
        // The line goes to the trace; to standard error as well, unless the trace goes there.
        const bool traced = options.Has("trace");
        // The callback refers to the caller's Env, which outlives the bus, and copies the flag.
        // The script is shared and const, so the bus can play it but not change it.
        replayBus = sim::MakeReplayBus(
            wlink::ProgramClock(), std::make_shared<const sim::TReplayScript>(std::move(*script)),
            [&Env, traced](const std::string& Line) {
                if (!traced) {
                    *Env.Err << Line << '\n';
                    Env.Err->flush();
                }
            });
        env.Controller = replayBus.get();
    }
    // Lives at this level because the session's trace sink holds a pointer to it, and because its
    // state is asked after the command has ended.
    wlink::TTraceWriter traceFile;
    if (const auto name = options.Value("trace-file")) {
        // Checked before the file is opened, which empties it.
        if (const auto replay = options.Value("replay")) {
            if (const std::string why = wlink::TraceFileOverReplay(*name, *replay); !why.empty()) {
                out.Error(QStringLiteral("--trace-file: ") + QString::fromStdString(why));
                return kExitUsage;
            }
        }
        std::string traceError;
        if (!traceFile.Open(*name, wlink::TraceProgram("welkor-zidav-ctl"), traceError)) {
            out.Error(QStringLiteral("--trace-file: ") + QString::fromStdString(traceError));
            return kExitUsage;
        }
        env.TraceFile = &traceFile;
    }
    // The session is destroyed before this returns, so the two checks below see the trace and the
    // output in their final state.
    int code = RunCommand(options, env, out);
    // A trace that ends before the session did is no trace to rely on: the command fails.
    if (!traceFile.Good()) {
        out.Error(QStringLiteral("--trace-file: %1; the trace ends there")
                      .arg(QString::fromLocal8Bit(traceFile.Error().c_str())));
        // A failure of the command itself keeps its code: 0 becomes 2 here, while 1 or 3 stays as
        // it is. The same holds for the output check below.
        code = code == kExitOk ? kExitUsage : code;
    }
    // Standard output that took not all (a full disk, a reader that went away) is no success.
    if (Env.Out->fail()) {
        out.Error(QStringLiteral("standard output: not all of the output could be written"));
        code = code == kExitOk ? kExitUsage : code;
    }
    return code;
}

// Gives other sources access to the set, which is local to this one. For "write --device X --north
// 90", Ordered holds device and north; this is true for the first and false for the second,
// leaving north as the field.
bool IsGlobalValueOption(const std::string& Name) {
    return kGlobalValues.count(Name) != 0;
}

} // namespace ctl
