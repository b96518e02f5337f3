// SPDX-License-Identifier: MIT
// doctor: why the station cannot be used on this machine, and the exact commands that fix it.
// Linux: the station's presence, its device node (opened and locked the way the programs open
// it), the udev rule, and the programs that hold the node. Windows and other systems: the
// station's HID interface, the lock our programs take on it, and whether it opens; what cannot be
// checked there is said.

#include "ctl/CtlSession.h"

#include <QJsonArray>
#include <cerrno>
#include <cstring>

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

struct TCheck {
    QString Name;
    bool Ok = true;
    QString Detail;
    QStringList Fix; // commands, in order
};

// Prints the checks (or the one JSON object) and gives the exit code. Unchecked: what this system
// does not let the tool check, said after the checks.
int Report(const std::vector<TCheck>& Checks, const QStringList& Unchecked, const TOutput& Out) {
    bool allOk = true;
    QJsonArray json;
    for (const TCheck& c : Checks) {
        allOk = allOk && c.Ok;
        json.append(QJsonObject{{"check", c.Name},
                                {"ok", c.Ok},
                                {"detail", c.Detail},
                                {"fix", QJsonArray::fromStringList(c.Fix)}});
        if (!Out.Json()) {
            Out.Line(
                QStringLiteral("%1 %2: %3")
                    .arg(c.Ok ? QStringLiteral("ok  ") : QStringLiteral("FAIL"), c.Name, c.Detail));
            for (const QString& f : c.Fix) {
                Out.Line(QStringLiteral("       ") + f);
            }
        }
    }
    if (Out.Json()) {
        QJsonObject object{{"ok", allOk}, {"checks", json}};
        if (!Unchecked.isEmpty()) {
            object.insert("not_checked", QJsonArray::fromStringList(Unchecked));
        }
        Out.Object(object);
        return allOk ? kExitOk : kExitStation;
    }
    if (!Unchecked.isEmpty()) {
        Out.Line(QStringLiteral("Not checked here:"));
        for (const QString& u : Unchecked) {
            Out.Line(QStringLiteral("  - ") + u);
        }
    }
    if (allOk) {
        Out.Line(QStringLiteral("Everything looks right."));
    }
    return allOk ? kExitOk : kExitStation;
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
TCheck NoStation(const std::vector<platform::TJvHidDevice*>& Devices, const QString& Fix) {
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
    return {QStringLiteral("station"), false, detail, {Fix}};
}

// The "station" check of a station found: where, and its serial number.
TCheck Found(const platform::TJvHidDevice& Device, const QString& What) {
    return {QStringLiteral("station"),
            true,
            QStringLiteral("%1%2, serial %3")
                .arg(What, QString::fromStdString(Device.DevicePath()),
                     QString::fromStdWString(Device.SerialNumber())),
            {}};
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

} // namespace

#if defined(__linux__)

int CmdDoctor(TSession& S, const TCtlEnv& Env, const TOutput& Out) {
    std::vector<TCheck> checks;
    const QString ruleName = QString::fromLatin1(kRuleFileName);
    const std::vector<std::string> ruleDirs =
        Env.RuleDirs.empty() ? SystemRuleDirs() : Env.RuleDirs;
    const QString prefix = QString::fromStdString(
        Env.InstallPrefix.empty() ? std::string(WELKOR_INSTALL_PREFIX) : Env.InstallPrefix);
    const QString installedRule = prefix + QStringLiteral("/lib/udev/rules.d/") + ruleName;

    // The rule.
    TCheck rule{QStringLiteral("udev rule"), false, {}, {}};
    for (const std::string& dir : ruleDirs) {
        const QString path = QString::fromStdString(dir) + QLatin1Char('/') + ruleName;
        if (QFileInfo::exists(path)) {
            rule.Ok = true;
            rule.Detail = QStringLiteral("installed: %1").arg(path);
            break;
        }
    }
    const QString reload = QStringLiteral("sudo udevadm control --reload-rules");
    const QString trigger =
        QStringLiteral("sudo udevadm trigger --subsystem-match=hidraw --action=change");
    if (!rule.Ok) {
        if (QFileInfo::exists(installedRule)) {
            rule.Detail = QStringLiteral("%1 is installed, but udev reads rules only from %2")
                              .arg(installedRule, QStringLiteral("/etc/udev/rules.d, "
                                                                 "/run/udev/rules.d and "
                                                                 "/usr/lib/udev/rules.d"));
            rule.Fix
                << QStringLiteral("sudo install -m 644 %1 /etc/udev/rules.d/").arg(installedRule);
        } else {
            rule.Detail = QStringLiteral("no %1 in any udev rules folder").arg(ruleName);
            rule.Fix << QStringLiteral("echo '%1' | sudo tee /etc/udev/rules.d/%2")
                            .arg(QString::fromLatin1(kRuleLine), ruleName);
        }
        rule.Fix << reload << trigger
                 << QStringLiteral("(or unplug the station and plug it in again)");
    }
    checks.push_back(rule);

    if (::access("/run/udev/control", F_OK) != 0) {
        checks.push_back({QStringLiteral("udev daemon"),
                          true,
                          QStringLiteral("not running on this machine (a container?); rules "
                                         "take effect where it runs"),
                          {}});
    }

    // The station and its node.
    const std::vector<platform::TJvHidDevice*> devices = S.Devices();
    const std::vector<int> stations = Stations(devices);
    if (stations.empty()) {
        checks.push_back(NoStation(
            devices, QStringLiteral("plug the station in, then: lsusb | grep -i korvant")));
    }
    for (const int index : stations) {
        platform::TJvHidDevice& device = *devices[static_cast<std::size_t>(index)];
        const QString path = QString::fromStdString(device.DevicePath());
        checks.push_back(Found(device, QString()));
        TCheck node{QStringLiteral("device node"), true, {}, {}};
        struct stat st {};
        QString about;
        if (::stat(device.DevicePath().c_str(), &st) == 0) {
            about = QStringLiteral(" (mode %1, owner %2)")
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                        .arg(Owner(st));
        }
        if (S.Claim(index) || device.LastError().empty()) {
            node.Detail = QStringLiteral("%1 opens for reading and writing%2").arg(path, about);
        } else {
            const QString reason = QString::fromStdString(device.LastError());
            node.Ok = false;
            node.Detail = reason + about;
            if (reason.startsWith(QLatin1String(platform::kPermissionDeniedText))) {
                if (rule.Ok) {
                    // The rule is there: it was not applied to this node yet, or this session
                    // is not the active local one that uaccess serves.
                    node.Fix
                        << reload << trigger
                        << QStringLiteral("(or unplug the station and plug it in again)")
                        << QStringLiteral("getfacl %1   # your user should be listed").arg(path)
                        << QStringLiteral("# uaccess serves the user of the active local "
                                          "session only; over ssh use a group rule:")
                        << QStringLiteral("echo '%1' | sudo tee "
                                          "/etc/udev/rules.d/71-welkor-zidav-group.rules")
                               .arg(QString::fromLatin1(kGroupRuleLine))
                        << QStringLiteral("sudo usermod -aG plugdev $USER   # then log in "
                                          "again");
                } else {
                    node.Fix << QStringLiteral("install the udev rule (see above)");
                }
            } else if (reason.startsWith(QLatin1String(platform::kInUseText))) {
                const QStringList holders = Holders(device.DevicePath());
                node.Detail += holders.isEmpty() ? QString()
                                                 : QStringLiteral("; held by ") +
                                                       holders.join(QStringLiteral(", "));
                node.Fix << QStringLiteral("close the other program that uses the station "
                                           "(the configurator window, another "
                                           "welkor-zidav-ctl)");
                for (const QString& h : holders) {
                    node.Fix << QStringLiteral("kill %1").arg(h.section(QLatin1Char(' '), 0, 0));
                }
            }
        }
        checks.push_back(node);
    }

    return Report(checks, {}, Out);
}

#else

// No device nodes or udev here: the station's HID interface as the platform layer lists it, the
// lock our programs take before they open it, and the open itself.
int CmdDoctor(TSession& S, const TCtlEnv&, const TOutput& Out) {
    std::vector<TCheck> checks;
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
        platform::TJvHidDevice& device = *devices[static_cast<std::size_t>(index)];
        checks.push_back(Found(device, QStringLiteral("HID interface ")));
        const QString lockName =
            QString::fromStdString(platform::TDeviceLock::NameOf(device.DevicePath()));
        TCheck lock{QStringLiteral("lock"), true, {}, {}};
        {
            // Taken and let go at once: the open below takes it again.
            const platform::TDeviceLock::TResult probe =
                platform::TDeviceLock::Acquire(device.DevicePath());
            if (probe.Lock) {
                lock.Detail =
                    QStringLiteral("free: no other program of ours has the station open (%1)")
                        .arg(lockName);
            } else if (probe.ErrorNumber == EWOULDBLOCK) {
                lock.Ok = false;
                lock.Detail = QStringLiteral("%1: another program of ours has the station open "
                                             "(the configurator window or a welkor-zidav-ctl); "
                                             "%2 is taken")
                                  .arg(QLatin1String(platform::kInUseText), lockName);
                lock.Fix << QStringLiteral("close the configurator window and any other "
                                           "welkor-zidav-ctl");
#if defined(_WIN32)
                const QStringList programs = OurPrograms();
                if (!programs.isEmpty()) {
                    lock.Detail += QStringLiteral("; running: ") + programs.join(", ");
                }
                for (const QString& p : programs) {
                    lock.Fix << QStringLiteral("taskkill /PID %1")
                                    .arg(p.section(QLatin1Char(' '), 0, 0));
                }
#endif
            } else {
                lock.Ok = false;
                lock.Detail =
                    QStringLiteral("%1 cannot be taken: %2")
                        .arg(lockName, QString::fromLocal8Bit(std::strerror(probe.ErrorNumber)));
            }
        }
        checks.push_back(lock);
        if (!lock.Ok) {
            continue; // the open would only say the same
        }
        TCheck open{QStringLiteral("open"), true, {}, {}};
        if (S.Claim(index) || device.LastError().empty()) {
            open.Detail = QStringLiteral("the station opens for reading and writing");
        } else {
            const QString reason = QString::fromStdString(device.LastError());
            open.Ok = false;
            open.Detail = reason;
            if (reason.startsWith(QLatin1String(platform::kInUseText))) {
                // Not one of ours: they take the lock, which was free.
                open.Detail += QStringLiteral("; a program that is not ours opened it without "
                                              "sharing it");
                open.Fix << QStringLiteral("close the program that uses the station");
            } else {
                open.Fix << QStringLiteral("unplug the station and plug it in again");
            }
        }
        checks.push_back(open);
    }
    const QStringList unchecked = {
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
    return Report(checks, unchecked, Out);
}
#endif

} // namespace ctl
