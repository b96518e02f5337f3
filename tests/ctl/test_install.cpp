// SPDX-License-Identifier: MIT
// The installed files (udev rule, menu entry, icon) and the real program started as a user would
// start it, on the simulated station.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

#include "ctl/CtlRule.h"
#include "ctl/CtlTool.h"

#if !defined(_WIN32)
#include <fnmatch.h>
#endif

namespace {

QString Source(const char* Path) {
    return QStringLiteral(WELKOR_SOURCE_DIR "/") + QString::fromLatin1(Path);
}

QStringList ActiveLines(const QString& File) {
    QFile f(File);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << File.toStdString();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#'))) {
            lines << line;
        }
    }
    return lines;
}

// The rule's keys: KEY{attr}OP"value" pairs separated by commas, udev's syntax.
QMap<QString, QPair<QString, QString>> RuleKeys(const QString& Line) {
    const QRegularExpression pair(QString::fromUtf8(
        R"re(^\s*([A-Z]+(?:\{[a-z_]+\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*$)re"));
    QMap<QString, QPair<QString, QString>> keys;
    for (const QString& part : Line.split(QLatin1Char(','))) {
        const auto m = pair.match(part);
        EXPECT_TRUE(m.hasMatch()) << part.toStdString();
        keys[m.captured(1)] = {m.captured(2), m.captured(3)};
    }
    return keys;
}

// A glob as udev matches it (fnmatch without flags: "*" and "?" match any character, "/" too;
// "[...]" a set, "[!...]" or "[^...]" its complement, "]" first in a set is a member; "\" takes
// the next character as it is), as a regular expression of the whole value. The C library's
// fnmatch is POSIX's; Windows has none.
QRegularExpression GlobExpression(const QString& Glob) {
    QString re;
    for (qsizetype i = 0; i < Glob.size(); ++i) {
        const QChar c = Glob.at(i);
        qsizetype first = i + 1; // of a set's members
        if (c == u'[' && first < Glob.size() &&
            (Glob.at(first) == u'!' || Glob.at(first) == u'^')) {
            ++first;
        }
        const qsizetype end = c == u'[' ? Glob.indexOf(u']', first + 1) : -1;
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'\\' && i + 1 < Glob.size()) {
            re += QRegularExpression::escape(QString(Glob.at(++i))); // the next one as it is
        } else if (end > 0) {
            QString members = Glob.mid(first, end - first);
            members.replace(u'\\', QStringLiteral("\\\\")).replace(u'[', QStringLiteral("\\["));
            re += (first > i + 1 ? QStringLiteral("[^") : QStringLiteral("[")) + members + u']';
            i = end;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption);
}

// udev's match of one value: globs, case-sensitive, "|" between alternatives.
bool UdevMatch(const QString& Patterns, const std::string& Value) {
    for (const QString& p : Patterns.split(QLatin1Char('|'))) {
        if (GlobExpression(p).match(QString::fromStdString(Value)).hasMatch()) {
            return true;
        }
    }
    return false;
}

TEST(UdevRule, GlobsMatchAsUdevMatchesThem) {
    const struct {
        const char* Glob;
        const char* Value;
        bool Matches;
    } cases[] = {
        {"*[Kk]orvant*", "Korvant s.r.o.", true},
        {"*[Kk]orvant*", "korvant", true},
        {"*[Kk]orvant*", "KORVANT", false},      // case-sensitive
        {"[Kk]orvant", "Korvant s.r.o.", false}, // the whole value
        {"a*b", "a/x/b", true},                  // "*" crosses "/"
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"[!K]orvant", "Korvant", false},
        {"[!K]orvant", "korvant", true},
        {"[]x]", "]", true},
        {"a.b", "axb", false}, // no regular-expression meaning of its own
        {"a+(b)", "a+(b)", true},
        {"[a", "[a", true}, // an unclosed set is a plain "["
        {"\\*x", "*x", true},
        {"\\*x", "ax", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UdevMatch(QString::fromLatin1(c.Glob), c.Value), c.Matches)
            << c.Glob << " " << c.Value;
#if !defined(_WIN32)
        EXPECT_EQ(fnmatch(c.Glob, c.Value, 0) == 0, c.Matches) << c.Glob << " " << c.Value;
#endif
    }
}

TEST(UdevRule, OneRuleGivingTheSessionUserTheStationsHidrawNodes) {
    const QStringList lines = ActiveLines(Source("install/70-welkor-zidav.rules"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toStdString(), ctl::kRuleLine); // doctor prints the same line
    const auto keys = RuleKeys(lines[0]);
    EXPECT_EQ(keys["SUBSYSTEM"], qMakePair(QStringLiteral("=="), QStringLiteral("hidraw")));
    EXPECT_EQ(keys["TAG"], qMakePair(QStringLiteral("+="), QStringLiteral("uaccess")));
    // It must run before the seat rules that turn the tag into an ACL.
    EXPECT_LT(QStringLiteral("70-welkor-zidav.rules"), QStringLiteral("73-seat-late.rules"));
    // The group rule doctor offers matches the same devices.
    const auto group = RuleKeys(QString::fromLatin1(ctl::kGroupRuleLine));
    for (const char* key : {"SUBSYSTEM", "SUBSYSTEMS", "ATTRS{manufacturer}", "ATTRS{product}"}) {
        EXPECT_EQ(group[key], keys[key]) << key;
    }
}

// udev's rule for the parent keys (SUBSYSTEMS, ATTRS{...}): all of them must match on one and
// the same device up the chain from the hidraw node. Chains as the kernel builds them, nearest
// parent first: HID device, USB interface, USB device, hub.
TEST(UdevRule, GrantsStationsOnlyAndNotWhatSitsBehindAMakersHub) {
    const auto keys = RuleKeys(ActiveLines(Source("install/70-welkor-zidav.rules")).value(0));
    struct TParent {
        std::string Subsystem;
        std::map<std::string, std::string> Attrs;
    };
    const auto matches = [&keys](const std::vector<TParent>& Chain) {
        for (const TParent& parent : Chain) {
            bool all = true;
            for (auto it = keys.begin(); it != keys.end(); ++it) {
                const std::string key = it.key().toStdString();
                if (key == "SUBSYSTEMS") {
                    all = all && UdevMatch(it.value().second, parent.Subsystem);
                } else if (key.rfind("ATTRS{", 0) == 0) {
                    const auto attr = parent.Attrs.find(key.substr(6, key.size() - 7));
                    all = all && attr != parent.Attrs.end() &&
                          UdevMatch(it.value().second, attr->second);
                }
            }
            if (all) {
                return true;
            }
        }
        return false;
    };
    const auto usb = [](std::string Maker, std::string Product) {
        return TParent{"usb",
                       {{"manufacturer", std::move(Maker)}, {"product", std::move(Product)}}};
    };
    const TParent hid{"hid", {}};
    const TParent iface{"usb", {{"bInterfaceClass", "03"}}};
    const TParent hub = usb("Korvant s.r.o.", "USB 2.0 hub");
    struct TCase {
        const char* Name;
        std::vector<TParent> Chain;
        bool Granted;
    } cases[] = {
        {"station", {hid, iface, usb("Korvant s.r.o.", "Welkor Zidav RS")}, true},
        {"station in small letters", {hid, iface, usb("korvant", "welkor zidav rs")}, true},
        {"words in the other order", {hid, iface, usb("KORVANT", "Zidav station Welkor")}, true},
        {"station behind a hub", {hid, iface, usb("Korvant", "Welkor Zidav RS"), hub}, true},
        {"keyboard behind the maker's hub",
         {hid, iface, usb("Logitech", "USB Keyboard"), hub},
         false},
        {"maker's programmer", {hid, iface, usb("Korvant s.r.o.", "Programmer")}, false},
        {"product without Zidav", {hid, iface, usb("Korvant s.r.o.", "Welkor RS")}, false},
        {"other maker's Welkor Zidav", {hid, iface, usb("Acme", "Welkor Zidav")}, false},
        {"strings on two devices",
         {hid, iface, usb("Korvant s.r.o.", "Keyboard"), usb("Acme", "Welkor Zidav hub")},
         false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(matches(c.Chain), c.Granted) << c.Name;
    }
}

#if defined(__linux__)
// udev is Linux's.
TEST(UdevRule, UdevadmVerifyAcceptsTheRule) {
    const QString udevadm = QStandardPaths::findExecutable(QStringLiteral("udevadm"));
    if (udevadm.isEmpty()) {
        GTEST_SKIP() << "udevadm is not installed here";
    }
    QProcess p;
    p.start(udevadm, {QStringLiteral("verify"), Source("install/70-welkor-zidav.rules")});
    ASSERT_TRUE(p.waitForFinished(10000));
    if (p.readAllStandardError().contains("Unknown command")) {
        GTEST_SKIP() << "this udevadm has no verify command";
    }
    EXPECT_EQ(p.exitCode(), 0);
}
#endif

TEST(DesktopEntry, StartsTheConfiguratorWithItsIcon) {
    QMap<QString, QString> entry;
    const QStringList lines = ActiveLines(Source("install/welkor-zidav-rs.desktop"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "[Desktop Entry]");
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ASSERT_GT(eq, 0) << line.toStdString();
        entry[line.left(eq)] = line.mid(eq + 1);
    }
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Exec"], "welkor-zidav-rs");
    EXPECT_EQ(entry["Icon"], "welkor-zidav-rs");
    EXPECT_EQ(entry["Terminal"], "false");
    // One main category (Settings), as the desktop menu rules allow.
    EXPECT_EQ(entry["Categories"], "Settings;HardwareSettings;");
    for (const char* key : {"Name", "Name[cs]", "Comment", "Comment[cs]"}) {
        EXPECT_FALSE(entry[key].isEmpty()) << key;
    }
}

#if defined(__linux__)
// The menu entry's and the software centres' checkers, and the metainfo file the build makes for
// them: Linux's desktop alone has them.
// A file checker of the desktop: its exit code and what it said.
struct TCheckRun {
    bool Ran = false;
    int Code = -1;
    QString Said;
};

TCheckRun RunChecker(const char* Program, const QStringList& Args) {
    TCheckRun run;
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(Program));
    if (exe.isEmpty()) {
        return run;
    }
    QProcess p;
    p.start(exe, Args);
    EXPECT_TRUE(p.waitForFinished(60000));
    run.Ran = true;
    run.Code = p.exitCode();
    run.Said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return run;
}

TEST(DesktopEntry, DesktopFileValidateAcceptsIt) {
    const TCheckRun run =
        RunChecker("desktop-file-validate", {Source("install/welkor-zidav-rs.desktop")});
    if (!run.Ran) {
        GTEST_SKIP() << "desktop-file-validate is not installed here";
    }
    EXPECT_EQ(run.Code, 0) << run.Said.toStdString();
    EXPECT_TRUE(run.Said.trimmed().isEmpty()) << run.Said.toStdString(); // not even a hint
}

// The metainfo file of this build (its id, addresses and release filled in).
TEST(AppStreamMetainfo, AppstreamcliAcceptsItWithScreenshotAndBothPrograms) {
    QFile f(QStringLiteral(WELKOR_METAINFO));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << WELKOR_METAINFO;
    QXmlStreamReader xml(&f);
    QStringList binaries;
    QString launchable;
    QString screenshot;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QStringLiteral("binary")) {
            binaries << xml.readElementText();
        } else if (xml.name() == QStringLiteral("launchable")) {
            launchable = xml.readElementText();
        } else if (xml.name() == QStringLiteral("image")) {
            screenshot = xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(binaries, QStringList({"welkor-zidav-rs", "welkor-zidav-ctl"}));
    EXPECT_EQ(launchable, "welkor-zidav-rs.desktop");
    EXPECT_TRUE(screenshot.startsWith("https://")) << screenshot.toStdString();

    const TCheckRun run =
        RunChecker("appstreamcli", {"validate", "--no-net", QStringLiteral(WELKOR_METAINFO)});
    if (!run.Ran) {
        GTEST_SKIP() << "appstreamcli is not installed here";
    }
    EXPECT_EQ(run.Code, 0) << run.Said.toStdString();
}
#endif

TEST(ApplicationIcon, IsWellFormedScalableSvg) {
    QFile f(Source("install/welkor-zidav-rs.svg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("svg"));
    EXPECT_EQ(xml.attributes().value(QStringLiteral("viewBox")), QStringLiteral("0 0 64 64"));
    while (!xml.atEnd()) {
        xml.readNext();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// A program's text output, its lines ending in "\n": on Windows the C library ends each line of a
// standard stream with "\r\n", as text files are written there.
QByteArray Lines(QByteArray Output) {
#if defined(_WIN32)
    Output.replace("\r\n", "\n");
#endif
    return Output;
}

struct TProgramRun {
    int Code;
    QByteArray Out;
    QByteArray Err;
};

TProgramRun RunProgram(const QStringList& Args) {
    QProcess p;
    p.start(QStringLiteral(WELKOR_CTL_EXE), Args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), Lines(p.readAllStandardOutput()), Lines(p.readAllStandardError())};
}

// The window program answers --help and --version where there is no display at all (as help2man
// runs it while building), and without them says how to get a display. (Windows always has its
// display.)
TEST(Program, WindowProgramAnswersHelpAndVersionWithoutADisplay) {
    const struct {
        QStringList Args;
        int Code;
        const char* Out;
        const char* Err;
    } cases[] = {
        {{"--help"}, 0, "Usage: welkor-zidav-rs [options]\n", ""},
        {{"--version"}, 0, "welkor-zidav-rs 21.3.3.2\n", ""},
#if !defined(_WIN32)
        {{"--simulate"}, 2, "", "welkor-zidav-rs: no display found"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(WELKOR_RS_EXE), c.Args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.Code);
        const QByteArray out = Lines(p.readAllStandardOutput());
        const QByteArray err = Lines(p.readAllStandardError());
        EXPECT_TRUE(out.startsWith(c.Out)) << out.toStdString();
        EXPECT_TRUE(err.startsWith(c.Err)) << err.toStdString();
    }
}

// Standard output that takes not all: the tool says so and exits with 2, instead of reporting
// success (a full device), being ended by SIGPIPE or polling on for ever (a reader that left).
TEST(Program, OutputThatCannotBeWrittenEndsTheToolWithAMessage) {
    const QByteArray says = "welkor-zidav-ctl: standard output: not all of the output could be "
                            "written\n";
    QProcess reader; // reads nothing and is gone at once
    QProcess watch;
    watch.setStandardOutputProcess(&reader);
    reader.start(QStringLiteral(WELKOR_CTL_EXE), {"--version"});
    watch.start(QStringLiteral(WELKOR_CTL_EXE),
                {"--simulate", "values", "--watch", "--interval", "0.5"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_TRUE(watch.waitForFinished(30000));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 2);
    EXPECT_EQ(Lines(watch.readAllStandardError()), says);

#if !defined(_WIN32) // Windows has no device that refuses what is written to it
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
        return;
    }
    QProcess full;
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(WELKOR_CTL_EXE), {"--simulate", "backup", "-"});
    ASSERT_TRUE(full.waitForFinished(30000));
    EXPECT_EQ(full.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(full.exitCode(), 2);
    EXPECT_EQ(full.readAllStandardError(), says);
#endif
}

TEST(Program, BackupAndRestoreFromAShell) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("station.json"));
    const TProgramRun backup = RunProgram({"--simulate", "backup", file});
    ASSERT_EQ(backup.Code, 0) << backup.Err.toStdString();
    // A fresh simulated station holds the same settings: nothing to write.
    const TProgramRun restore = RunProgram({"--simulate", "--json", "restore", file});
    EXPECT_EQ(restore.Code, 0) << restore.Err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(restore.Out).object();
    EXPECT_EQ(result["station_serial"].toString(), "1234/567");
    EXPECT_TRUE(result["changed"].toArray().isEmpty());
}

TEST(Program, SilentStationEndsWithCode1AndAMessage) {
    const TProgramRun run = RunProgram({"--simulate", "--sim-faults=noreply", "sn"});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Err.contains("did not answer the serial-number request within 600 ms"))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
}

#if defined(__linux__)
// bash-completion, installed for Linux alone.
// What bash completion offers for the command line Line (the word being completed last).
QStringList Complete(const QString& Line) {
    // Fills COMP_WORDS as bash does for a line typed up to the cursor, then calls the function.
    static const char* const kHarness = R"sh(
source /usr/share/bash-completion/bash_completion
source "$1"
line=$2
COMP_LINE=$line
COMP_POINT=${#line}
read -ra COMP_WORDS <<<"$line"
[[ $line == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_welkor_zidav_ctl welkor-zidav-ctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
)sh";
    QProcess p;
    p.start(QStringLiteral("bash"), {"-c", QString::fromLatin1(kHarness), "bash",
                                     Source("install/welkor-zidav-ctl.bash"), Line});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList words =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    words.sort();
    return words;
}

bool HaveBashCompletion() {
    return QFile::exists(QStringLiteral("/usr/share/bash-completion/bash_completion")) &&
           !QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty();
}

TEST(ShellCompletion, OffersCommandsBlocksAndValues) {
    if (!HaveBashCompletion()) {
        GTEST_SKIP() << "bash-completion is not installed here";
    }
    const struct {
        const char* Line;
        QStringList Offered;
    } cases[] = {
        {"welkor-zidav-ctl re", {"read", "restore"}},
        {"welkor-zidav-ctl read ", {"a", "all", "b", "c", "comm"}},
        {"welkor-zidav-ctl read a ", {}},
        {"welkor-zidav-ctl --simulate --sim-faults late detect ", {"a", "b"}},
        {"welkor-zidav-ctl --device WZ-0001 write --type-c ", {"davis", "none"}},
        {"welkor-zidav-ctl write --protocol ", {"modbus", "quelto"}},
        {"welkor-zidav-ctl write --word 8N", {"8N1", "8N2"}},
        {"welkor-zidav-ctl write --type-b s", {"sht15", "sht3x"}},
        {"welkor-zidav-ctl values --c", {"--count", "--csv"}},
        {"welkor-zidav-ctl restore --d", {"--device", "--dry-run"}},
        {"welkor-zidav-ctl read --d", {"--device"}}, // no --dry-run outside restore
        {"welkor-zidav-ctl --sim-faults no", {"noreply"}},
        {"welkor-zidav-ctl write --address ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Complete(QString::fromLatin1(c.Line)), c.Offered) << c.Line;
    }
}

// Whatever --help names, completion offers: every command, and every option of the command it
// belongs to.
TEST(ShellCompletion, OffersEveryCommandAndOptionTheHelpNames) {
    if (!HaveBashCompletion()) {
        GTEST_SKIP() << "bash-completion is not installed here";
    }
    const QString help = QString::fromStdString(ctl::HelpText());
    const QString commandsPart = help.section("\nCommands:\n", 1).section("\n\n", 0, 0);
    QStringList commands;
    for (const QString& line : commandsPart.split('\n')) {
        if (line.startsWith("  ") && line.at(2) != ' ') {
            commands << line.trimmed().section(' ', 0, 0);
        }
    }
    commands.sort();
    ASSERT_GE(commands.size(), 10) << commandsPart.toStdString();
    EXPECT_EQ(Complete("welkor-zidav-ctl "), commands);

    QStringList offered;
    for (const QString& command : commands) {
        offered << Complete("welkor-zidav-ctl " + command + " --");
    }
    const QRegularExpression option(QStringLiteral(R"((?<![\w-])--[a-z][a-z-]*[a-z]\b)"));
    for (auto m = option.globalMatch(help); m.hasNext();) {
        const QString name = m.next().captured();
        EXPECT_TRUE(offered.contains(name)) << name.toStdString();
    }
}
#endif

} // namespace
