// SPDX-License-Identifier: MIT
// doctor: why the station cannot be used on this machine, and the exact commands that fix it.
// Checks the station's presence, its device node (opened and locked the way the programs open
// it), the udev rule, and the programs that hold the node.

#include "ctl/CtlSession.h"

#if defined(__linux__)

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ctl/CtlRule.h"
#include "platform/DeviceLock.h"

#ifndef WELKOR_INSTALL_PREFIX
#define WELKOR_INSTALL_PREFIX "/usr/local"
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

} // namespace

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
    std::vector<platform::TJvHidDevice*> devices = S.Devices();
    std::vector<int> stations;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (IsStation(*devices[i])) {
            stations.push_back(static_cast<int>(i));
        }
    }
    if (stations.empty()) {
        checks.push_back(
            {QStringLiteral("station"),
             false,
             QStringLiteral("no Welkor Zidav station among %1 HID devices").arg(devices.size()),
             {QStringLiteral("plug the station in, then: lsusb | grep -i "
                             "korvant")}});
    }
    for (const int index : stations) {
        platform::TJvHidDevice& device = *devices[static_cast<std::size_t>(index)];
        const QString path = QString::fromStdString(device.DevicePath());
        checks.push_back({QStringLiteral("station"),
                          true,
                          QStringLiteral("%1, serial %2")
                              .arg(path, QString::fromStdWString(device.SerialNumber())),
                          {}});
        TCheck node{QStringLiteral("device node"), true, {}, {}};
        struct stat st {};
        QString about;
        if (::stat(device.DevicePath().c_str(), &st) == 0) {
            about = QStringLiteral(" (mode %1, owner %2)")
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                        .arg(Owner(st));
        }
        platform::TJvHidDevice* claimed = nullptr;
        if (S.Controller()->CheckOutByIndex(claimed, index) || device.LastError().empty()) {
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

    bool allOk = true;
    QJsonArray json;
    for (const TCheck& c : checks) {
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
        Out.Object({{"ok", allOk}, {"checks", json}});
    } else if (allOk) {
        Out.Line(QStringLiteral("Everything looks right."));
    }
    return allOk ? kExitOk : kExitStation;
}

} // namespace ctl

#else

namespace ctl {

// Device nodes, udev rules and their fixes are Linux's; elsewhere only whether the station opens.
int CmdDoctor(TSession& S, const TCtlEnv&, const TOutput& Out) {
    const int opened = S.Open();
    if (Out.Json()) {
        Out.Object({{"ok", opened == kExitOk}});
    } else if (opened == kExitOk) {
        Out.Line(QStringLiteral("The station opens; nothing to fix."));
    }
    return opened;
}

} // namespace ctl

#endif
