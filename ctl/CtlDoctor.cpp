// SPDX-License-Identifier: MIT
// doctor: why the station cannot be used on this machine, and the exact commands that fix it.
// Linux: the station's presence, its device node (opened and locked the way the programs open
// it), the udev rule, and the programs that hold the node. Windows and other systems: the
// station's HID interface, the lock our programs take on it, and whether it opens; what cannot be
// checked there is said.

#include "ctl/CtlDoctor.h"

#include <QJsonArray>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/DeviceLock.h"
#include "station/StationJobs.h"

#if defined(__linux__)
#include <QDir>
#include <QFileInfo>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ctl/CtlRule.h"

#ifndef WELKOR_INSTALL_PREFIX
#define WELKOR_INSTALL_PREFIX "/usr/local"
#endif
#elif defined(_WIN32)
#include <windows.h>

#include <tlhelp32.h>
#endif

namespace ctl {

// The tool is a front end of the station layer: its names are used here as the tool's own.
using namespace station;

namespace {

TCheckResult Ok(const QString& Name, const QString& Detail) {
    return {Name, TCheckState::Ok, Detail, {}};
}

TCheckResult Problem(const QString& Name, const QString& Detail, const QStringList& Fix = {}) {
    return {Name, TCheckState::Problem, Detail, Fix};
}

// The indexes of the stations among Devices.
std::vector<int> Stations(const std::vector<platform::TJvHidDevice*>& Devices) {
    std::vector<int> stations;
    for (std::size_t i = 0; i < Devices.size(); ++i) {
        if (IsStation(*Devices[i])) {
            stations.push_back(static_cast<int>(i));
        }
    }
    return stations;
}

// The failed "station" check when no device is a station: how many devices there are, and those
// that come near (the maker's other devices; devices that give no strings, which the programs
// cannot tell from a station).
TCheckResult NoStation(const std::vector<platform::TJvHidDevice*>& Devices, const QString& Fix) {
    QString detail =
        QStringLiteral("no Welkor Zidav station among %1 HID devices").arg(Devices.size());
    QStringList maker;
    int nameless = 0;
    for (const platform::TJvHidDevice* d : Devices) {
        if (IsMakerString(d->VendorName())) {
            maker << QStringLiteral("%1 (%2)").arg(QString::fromStdWString(d->ProductName()),
                                                   QString::fromStdString(d->DevicePath()));
        } else if (d->VendorName().empty() && d->ProductName().empty()) {
            ++nameless;
        }
    }
    if (!maker.isEmpty()) {
        detail += QStringLiteral("; of its maker: ") + maker.join(QStringLiteral(", "));
    }
    if (nameless > 0) {
        detail += QStringLiteral("; %1 without maker and product names, by which the station is "
                                 "recognised")
                      .arg(nameless);
    }
    return Problem(QStringLiteral("station"), detail, {Fix});
}

// The "station" check of a station found: where, and its serial number.
TCheckResult Found(const platform::TJvHidDevice& Device, const QString& What) {
    return Ok(QStringLiteral("station"), QStringLiteral("%1%2, serial %3")
                                             .arg(What, QString::fromStdString(Device.DevicePath()),
                                                  QString::fromStdWString(Device.SerialNumber())));
}

// Why the station Device, at Index in the device list, does not open as the programs open it;
// nullopt when it opens (or tells no reason).
struct TOpenFailure {
    QString Reason; // the device's last error
    bool InUse = false;
};
std::optional<TOpenFailure> OpenFailure(TSession& S, const platform::TJvHidDevice& Device,
                                        int Index) {
    if (S.Claim(Index) || Device.LastError().empty()) {
        return std::nullopt;
    }
    const QString reason = QString::fromStdString(Device.LastError());
    return TOpenFailure{reason, reason.startsWith(QLatin1String(platform::kInUseText))};
}

#if defined(__linux__)

// The folders udev reads rules from.
std::vector<std::string> SystemRuleDirs() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

QString Owner(const struct stat& St) {
    const passwd* user = ::getpwuid(St.st_uid);
    const group* grp = ::getgrgid(St.st_gid);
    return QStringLiteral("%1:%2").arg(
        user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QString::number(St.st_uid),
        grp != nullptr ? QString::fromLocal8Bit(grp->gr_name) : QString::number(St.st_gid));
}

// The processes with Path open, as "PID (name)", as far as /proc lets this user see.
QStringList Holders(const std::string& Path) {
    QStringList holders;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return holders;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        const QString pid = QString::fromLocal8Bit(entry->d_name);
        bool numeric = false;
        const int pidNumber = pid.toInt(&numeric);
        if (!numeric || pidNumber == self) {
            continue;
        }
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System)) {
            if (fd.symLinkTarget().toStdString() == Path) {
                QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
                QString name;
                if (comm.open(QIODevice::ReadOnly)) {
                    name = QString::fromLocal8Bit(comm.readAll()).trimmed();
                }
                holders << QStringLiteral("%1 (%2)").arg(pid, name);
                break;
            }
        }
    }
    ::closedir(proc);
    return holders;
}

// The steps after a rule changed that make udev apply it to a node already there.
constexpr QLatin1String kReload("sudo udevadm control --reload-rules");
constexpr QLatin1String kTrigger("sudo udevadm trigger --subsystem-match=hidraw --action=change");
constexpr QLatin1String kReplug("(or unplug the station and plug it in again)");

// The "udev rule" check: the rule in one of RuleDirs, else where it is (InstalledRule, left in
// the install prefix) or what it says, and how it gets where udev reads it.
TCheckResult CheckRule(const std::vector<std::string>& RuleDirs, const QString& InstalledRule) {
    const QString ruleName = QString::fromLatin1(kRuleFileName);
    for (const std::string& dir : RuleDirs) {
        const QString path = QString::fromStdString(dir) + QLatin1Char('/') + ruleName;
        if (QFileInfo::exists(path)) {
            return Ok(QStringLiteral("udev rule"), QStringLiteral("installed: %1").arg(path));
        }
    }
    TCheckResult rule = Problem(QStringLiteral("udev rule"), {});
    if (QFileInfo::exists(InstalledRule)) {
        rule.Detail = QStringLiteral("%1 is installed, but udev reads rules only from %2")
                          .arg(InstalledRule, QStringLiteral("/etc/udev/rules.d, "
                                                             "/run/udev/rules.d and "
                                                             "/usr/lib/udev/rules.d"));
        rule.Fix << QStringLiteral("sudo install -m 644 %1 /etc/udev/rules.d/").arg(InstalledRule);
    } else {
        rule.Detail = QStringLiteral("no %1 in any udev rules folder").arg(ruleName);
        rule.Fix << QStringLiteral("echo '%1' | sudo tee /etc/udev/rules.d/%2")
                        .arg(QString::fromLatin1(kRuleLine), ruleName);
    }
    rule.Fix << kReload << kTrigger << kReplug;
    return rule;
}

// The "udev daemon" note, only where it does not run.
std::optional<TCheckResult> CheckUdevDaemon() {
    if (::access("/run/udev/control", F_OK) == 0) {
        return std::nullopt;
    }
    return Ok(QStringLiteral("udev daemon"),
              QStringLiteral("not running on this machine (a container?); rules take effect "
                             "where it runs"));
}

// The fix of a node the user may not open. With the rule in place (RuleOk) it was not applied to
// this node yet, or this session is not the active local one that uaccess serves.
QStringList PermissionFix(const QString& Path, bool RuleOk) {
    if (!RuleOk) {
        return {QStringLiteral("install the udev rule (see above)")};
    }
    return {kReload,
            kTrigger,
            kReplug,
            QStringLiteral("getfacl %1   # your user should be listed").arg(Path),
            QStringLiteral("# uaccess serves the user of the active local session only; over "
                           "ssh use a group rule:"),
            QStringLiteral("echo '%1' | sudo tee /etc/udev/rules.d/71-welkor-zidav-group.rules")
                .arg(QString::fromLatin1(kGroupRuleLine)),
            QStringLiteral("sudo usermod -aG plugdev $USER   # then log in again")};
}

// The fix of a node another program holds: the programs that hold it, and how to end them.
void AddHolders(TCheckResult& Node, const std::string& Path) {
    const QStringList holders = Holders(Path);
    Node.Detail += holders.isEmpty()
                       ? QString()
                       : QStringLiteral("; held by ") + holders.join(QStringLiteral(", "));
    Node.Fix << QStringLiteral("close the other program that uses the station (the configurator "
                               "window, another welkor-zidav-ctl)");
    for (const QString& h : holders) {
        Node.Fix << QStringLiteral("kill %1").arg(h.section(QLatin1Char(' '), 0, 0));
    }
}

// The "device node" check of the station Device, at Index in the device list: its mode and
// owner, and whether it opens and locks the way the programs open it; RuleOk: the rule check
// passed.
TCheckResult CheckNode(TSession& S, const platform::TJvHidDevice& Device, int Index, bool RuleOk) {
    const QString path = QString::fromStdString(Device.DevicePath());
    struct stat st {};
    QString about;
    if (::stat(Device.DevicePath().c_str(), &st) == 0) {
        about = QStringLiteral(" (mode %1, owner %2)")
                    .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                    .arg(Owner(st));
    }
    const std::optional<TOpenFailure> failure = OpenFailure(S, Device, Index);
    if (!failure) {
        return Ok(QStringLiteral("device node"),
                  QStringLiteral("%1 opens for reading and writing%2").arg(path, about));
    }
    TCheckResult node = Problem(QStringLiteral("device node"), failure->Reason + about);
    if (failure->Reason.startsWith(QLatin1String(platform::kPermissionDeniedText))) {
        node.Fix = PermissionFix(path, RuleOk);
    } else if (failure->InUse) {
        AddHolders(node, Device.DevicePath());
    }
    return node;
}

#elif defined(_WIN32)

// The programs of ours running in this session but this one, as "PID (name)": one of them holds
// the lock when it is taken. Windows does not tell which.
QStringList OurPrograms() {
    QStringList programs;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return programs;
    }
    const DWORD self = GetCurrentProcessId();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        const QString name = QString::fromWCharArray(entry.szExeFile);
        if (entry.th32ProcessID != self &&
            (name.compare(QLatin1String("welkor-zidav-rs.exe"), Qt::CaseInsensitive) == 0 ||
             name.compare(QLatin1String("welkor-zidav-ctl.exe"), Qt::CaseInsensitive) == 0)) {
            programs << QStringLiteral("%1 (%2)").arg(entry.th32ProcessID).arg(name);
        }
    }
    CloseHandle(snapshot);
    return programs;
}
#endif

#if !defined(__linux__)

// The "lock" check of the station Device: the lock our programs take before they open it, taken
// and let go at once (the open check takes it again).
TCheckResult CheckLock(const platform::TJvHidDevice& Device) {
    const QString lockName =
        QString::fromStdString(platform::TDeviceLock::NameOf(Device.DevicePath()));
    const platform::TDeviceLock::TResult probe =
        platform::TDeviceLock::Acquire(Device.DevicePath());
    if (probe.Lock) {
        return Ok(QStringLiteral("lock"),
                  QStringLiteral("free: no other program of ours has the station open (%1)")
                      .arg(lockName));
    }
    if (probe.ErrorNumber != EWOULDBLOCK) {
        return Problem(
            QStringLiteral("lock"),
            QStringLiteral("%1 cannot be taken: %2")
                .arg(lockName, QString::fromLocal8Bit(std::strerror(probe.ErrorNumber))));
    }
    TCheckResult lock =
        Problem(QStringLiteral("lock"),
                QStringLiteral("%1: another program of ours has the station open (the configurator "
                               "window or a welkor-zidav-ctl); %2 is taken")
                    .arg(QLatin1String(platform::kInUseText), lockName),
                {QStringLiteral("close the configurator window and any other welkor-zidav-ctl")});
#if defined(_WIN32)
    const QStringList programs = OurPrograms();
    if (!programs.isEmpty()) {
        lock.Detail += QStringLiteral("; running: ") + programs.join(", ");
    }
    for (const QString& p : programs) {
        lock.Fix << QStringLiteral("taskkill /PID %1").arg(p.section(QLatin1Char(' '), 0, 0));
    }
#endif
    return lock;
}

// The "open" check of the station Device, at Index in the device list, once its lock was free.
TCheckResult CheckOpen(TSession& S, const platform::TJvHidDevice& Device, int Index) {
    const std::optional<TOpenFailure> failure = OpenFailure(S, Device, Index);
    if (!failure) {
        return Ok(QStringLiteral("open"),
                  QStringLiteral("the station opens for reading and writing"));
    }
    if (failure->InUse) {
        // Not one of ours: they take the lock, which was free.
        return Problem(QStringLiteral("open"),
                       failure->Reason +
                           QStringLiteral("; a program that is not ours opened it without "
                                          "sharing it"),
                       {QStringLiteral("close the program that uses the station")});
    }
    return Problem(QStringLiteral("open"), failure->Reason,
                   {QStringLiteral("unplug the station and plug it in again")});
}

// What doctor cannot check on this system.
std::vector<TCheckResult> NotCheckedHere() {
    const QStringList what = {
        QStringLiteral("programs that are not ours: they take no lock, and may use the station "
                       "together with ours"),
#if defined(_WIN32)
        QStringLiteral("programs of ours in another user's session: the lock is the session's "
                       "own"),
        QStringLiteral("which of our programs holds the lock (Windows does not tell)"),
        QStringLiteral("the USB driver below the HID class (Device Manager, devmgmt.msc, shows "
                       "it)"),
#else
        QStringLiteral("which of our programs holds the lock"),
        QStringLiteral("the system's permissions on the device, other than by opening it"),
#endif
    };
    std::vector<TCheckResult> unchecked;
    for (const QString& w : what) {
        unchecked.push_back({w, TCheckState::NotChecked, {}, {}});
    }
    return unchecked;
}
#endif

} // namespace

int PrintChecks(const std::vector<TCheckResult>& Checks, const TOutput& Out) {
    bool allOk = true;
    QJsonArray json;
    QStringList unchecked;
    for (const TCheckResult& c : Checks) {
        if (c.State == TCheckState::NotChecked) {
            unchecked << c.Name;
            continue;
        }
        const bool ok = c.State == TCheckState::Ok;
        allOk = allOk && ok;
        json.append(QJsonObject{{"check", c.Name},
                                {"ok", ok},
                                {"detail", c.Detail},
                                {"fix", QJsonArray::fromStringList(c.Fix)}});
        if (!Out.Json()) {
            Out.Line(
                QStringLiteral("%1 %2: %3")
                    .arg(ok ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), c.Name, c.Detail));
            for (const QString& f : c.Fix) {
                Out.Line(QStringLiteral("       ") + f);
            }
        }
    }
    const int code = allOk ? kExitOk : kExitStation;
    if (Out.Json()) {
        QJsonObject object{{"ok", allOk}, {"checks", json}};
        if (!unchecked.isEmpty()) {
            object.insert("not_checked", QJsonArray::fromStringList(unchecked));
        }
        Out.Object(object);
        return code;
    }
    if (!unchecked.isEmpty()) {
        Out.Line(QStringLiteral("Not checked here:"));
        for (const QString& u : unchecked) {
            Out.Line(QStringLiteral("  - ") + u);
        }
    }
    if (allOk) {
        Out.Line(QStringLiteral("Everything looks right."));
    }
    return code;
}

#if defined(__linux__)

int CmdDoctor(TSession& S, const TCtlEnv& Env, const TOutput& Out) {
    const QString prefix = QString::fromStdString(
        Env.InstallPrefix.empty() ? std::string(WELKOR_INSTALL_PREFIX) : Env.InstallPrefix);
    std::vector<TCheckResult> checks;
    checks.push_back(CheckRule(Env.RuleDirs.empty() ? SystemRuleDirs() : Env.RuleDirs,
                               prefix + QStringLiteral("/lib/udev/rules.d/") +
                                   QString::fromLatin1(kRuleFileName)));
    const bool ruleOk = checks.back().State == TCheckState::Ok;
    if (const std::optional<TCheckResult> daemon = CheckUdevDaemon()) {
        checks.push_back(*daemon);
    }
    const std::vector<platform::TJvHidDevice*> devices = S.Devices();
    const std::vector<int> stations = Stations(devices);
    if (stations.empty()) {
        checks.push_back(NoStation(
            devices, QStringLiteral("plug the station in, then: lsusb | grep -i korvant")));
    }
    for (const int index : stations) {
        checks.push_back(Found(*devices[static_cast<std::size_t>(index)], QString()));
        checks.push_back(CheckNode(S, *devices[static_cast<std::size_t>(index)], index, ruleOk));
    }
    return PrintChecks(checks, Out);
}

#else

// No device nodes or udev here: the station's HID interface as the platform layer lists it, the
// lock our programs take before they open it, and the open itself.
int CmdDoctor(TSession& S, const TCtlEnv&, const TOutput& Out) {
    std::vector<TCheckResult> checks;
    const std::vector<platform::TJvHidDevice*> devices = S.Devices();
    const std::vector<int> stations = Stations(devices);
    if (stations.empty()) {
#if defined(_WIN32)
        checks.push_back(NoStation(
            devices, QStringLiteral("plug the station in; Device Manager (devmgmt.msc) then "
                                    "lists it under Human Interface Devices")));
#else
        checks.push_back(NoStation(devices, QStringLiteral("plug the station in")));
#endif
    }
    for (const int index : stations) {
        const platform::TJvHidDevice& device = *devices[static_cast<std::size_t>(index)];
        checks.push_back(Found(device, QStringLiteral("HID interface ")));
        checks.push_back(CheckLock(device));
        if (checks.back().State == TCheckState::Ok) {
            checks.push_back(CheckOpen(S, device, index)); // else the open would only say the same
        }
    }
    const std::vector<TCheckResult> unchecked = NotCheckedHere();
    checks.insert(checks.end(), unchecked.begin(), unchecked.end());
    return PrintChecks(checks, Out);
}
#endif

} // namespace ctl
