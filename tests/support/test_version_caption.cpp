// SPDX-License-Identifier: MIT
// The version carried inside the executable and the window title made from it.

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

#include "support/uVersionUtils.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

class VersionCaption : public ::testing::Test {
protected:
    void SetUp() override {
        support::ResetDefaultCaption();
        Window.setWindowTitle("Welkor Zidav RS configurator");
    }
    void TearDown() override { support::ResetDefaultCaption(); }

    // A file of the given bytes in a temporary directory.
    QString FileWith(const QByteArray& Bytes) {
        const QString path = Dir.filePath("file.bin");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Bytes);
        return path;
    }

    QWidget Window;
    QTemporaryDir Dir;
};

TEST_F(VersionCaption, TheTestProgramCarriesTheBuildsVersions) {
    for (const QString& file : {QString(), support::GetSelfFileName()}) {
        support::TVersion v;
        ASSERT_TRUE(support::GetVersion(v, file));
        EXPECT_EQ(v.MajorVersion, 21);
        EXPECT_EQ(v.MinorVersion, 3);
        EXPECT_EQ(v.ReleaseVersion, 3);
        EXPECT_EQ(v.BuildVersion, 2);
        support::TVersion p;
        ASSERT_TRUE(support::GetProductVersion(p, file));
        EXPECT_EQ(p.MajorVersion, 1);
        EXPECT_EQ(p.MinorVersion, 0);
        EXPECT_EQ(p.ReleaseVersion, 0);
        EXPECT_EQ(p.BuildVersion, 0);
    }
}

TEST_F(VersionCaption, FilesWithoutTheRecordHaveNoVersion) {
    support::TVersion v{7, 7, 7, 7};
    EXPECT_FALSE(support::GetVersion(v, FileWith("no version in here")));
    EXPECT_FALSE(support::GetVersion(v, FileWith(QByteArray())));
    EXPECT_FALSE(support::GetVersion(v, Dir.filePath("missing")));
    // The mark alone, cut short, is no record either; nor half of a program's header.
    EXPECT_FALSE(support::GetVersion(v, FileWith("WelkorZidavRSVer\x15")));
    EXPECT_FALSE(support::GetVersion(v, FileWith("MZ\x90")));
    EXPECT_EQ(v.MajorVersion, 7); // untouched
}

#if defined(_WIN32)
// The version is read from the file named: a copy of the program carries it, a system library
// carries its own.
TEST_F(VersionCaption, TheNamedFilesResourceIsRead) {
    QFile self(support::GetSelfFileName());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    support::TVersion v;
    ASSERT_TRUE(support::GetVersion(v, FileWith(self.readAll())));
    EXPECT_EQ(v.MajorVersion, 21);
    EXPECT_EQ(v.BuildVersion, 2);
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    support::TVersion kernel;
    ASSERT_TRUE(support::GetVersion(kernel, QString::fromWCharArray(system) + "\\kernel32.dll"));
    EXPECT_NE(kernel.MajorVersion, 21);
}
#else
TEST_F(VersionCaption, CopiedRecordIsFoundAnywhereInAFile) {
    QFile self(support::GetSelfFileName());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray bytes = "prefix" + self.readAll();
    support::TVersion v;
    ASSERT_TRUE(support::GetVersion(v, FileWith(bytes)));
    EXPECT_EQ(v.MajorVersion, 21);
}
#endif

TEST_F(VersionCaption, Titles) {
    struct Case {
        const char* Format;
        const char* Title;
    };
    const Case cases[] = {
        {"%s v.%d.%d.%d.%d", "Welkor Zidav RS configurator v.21.3.3.2"},
        {"", "Welkor Zidav RS configurator"},
        {"Build %d-%d", "Build 21-3"},
        {"v%d.%d.%d.%d", "v21.3.3.2"},
        {"%s (100%%)", "Welkor Zidav RS configurator (100%)"},
        {"%s %x", "Welkor Zidav RS configurator %x"},
    };
    for (const Case& c : cases) {
        support::UpdateCaption(Window, c.Format);
        EXPECT_EQ(Window.windowTitle(), c.Title) << c.Format;
    }
}

TEST_F(VersionCaption, RepeatedCallsFormatFromTheFirstTitle) {
    support::UpdateCaption(Window, "%s v.%d.%d.%d.%d");
    const QString once = Window.windowTitle();
    support::UpdateCaption(Window, "%s v.%d.%d.%d.%d");
    EXPECT_EQ(Window.windowTitle(), once);
    EXPECT_EQ(once, "Welkor Zidav RS configurator v.21.3.3.2");
}

TEST_F(VersionCaption, WithoutAVersionTheTitleStays) {
    const QString none = FileWith("nothing");
    support::UpdateCaption(Window, "%s v.%d.%d.%d.%d", none);
    EXPECT_EQ(Window.windowTitle(), "Welkor Zidav RS configurator");
    support::UpdateCaption(Window, "only %d", none);
    EXPECT_EQ(Window.windowTitle(), "Welkor Zidav RS configurator");
}

TEST_F(VersionCaption, FormatsAskingForMissingArgumentsFailWithoutReadingThem) {
    for (const char* format : {"%s %d.%d.%d.%d.%d", "%s %s", "%d %d %d %d %d"}) {
        Window.setWindowTitle("Welkor Zidav RS configurator");
        EXPECT_THROW(support::UpdateCaption(Window, format), std::runtime_error) << format;
        EXPECT_EQ(Window.windowTitle(), "Welkor Zidav RS configurator") << format;
    }
}

} // namespace
