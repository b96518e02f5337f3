// The installed files (udev rule, menu entry, icon) and the real program started as a user would
// start it, on the simulated station.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <fnmatch.h>

#include "ctl/CtlRule.h"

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

TEST(UdevRule, OneRuleGivingTheSessionUserTheMakersHidrawNodes) {
    const QStringList lines = ActiveLines(Source("install/70-welkor-zidav.rules"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toStdString(), ctl::kRuleLine); // doctor prints the same line

    // KEY{attr}OP"value" pairs separated by commas: udev's syntax.
    const QRegularExpression pair(QString::fromUtf8(
        R"re(^\s*([A-Z]+(?:\{[a-z_]+\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*$)re"));
    QMap<QString, QPair<QString, QString>> keys;
    for (const QString& part : lines[0].split(QLatin1Char(','))) {
        const auto m = pair.match(part);
        ASSERT_TRUE(m.hasMatch()) << part.toStdString();
        keys[m.captured(1)] = {m.captured(2), m.captured(3)};
    }
    EXPECT_EQ(keys["SUBSYSTEM"], qMakePair(QStringLiteral("=="), QStringLiteral("hidraw")));
    EXPECT_EQ(keys["TAG"], qMakePair(QStringLiteral("+="), QStringLiteral("uaccess")));
    ASSERT_TRUE(keys.contains("ATTRS{manufacturer}"));
    EXPECT_EQ(keys["ATTRS{manufacturer}"].first, "==");

    // udev matches with fnmatch-style globs, case-sensitively.
    const std::string glob = keys["ATTRS{manufacturer}"].second.toStdString();
    for (const char* vendor : {"Korvant s.r.o.", "KORVANT", "korvant", "The kOrVaNt Company"}) {
        EXPECT_EQ(fnmatch(glob.c_str(), vendor, 0), 0) << vendor;
    }
    for (const char* vendor : {"Logitech", "Korvan t", ""}) {
        EXPECT_NE(fnmatch(glob.c_str(), vendor, 0), 0) << vendor;
    }
    // It must run before the seat rules that turn the tag into an ACL.
    EXPECT_LT(QStringLiteral("70-welkor-zidav.rules"), QStringLiteral("73-seat-late.rules"));
}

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
    EXPECT_TRUE(entry["Categories"].endsWith(QLatin1Char(';')));
    EXPECT_FALSE(entry["Name"].isEmpty());
}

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

struct TProgramRun {
    int Code;
    QByteArray Out;
    QByteArray Err;
};

TProgramRun RunProgram(const QStringList& Args) {
    QProcess p;
    p.start(QStringLiteral(WELKOR_CTL_EXE), Args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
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

} // namespace
