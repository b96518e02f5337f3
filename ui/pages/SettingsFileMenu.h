// SPDX-License-Identifier: MIT
#pragma once
// The File menu at the right end of the identity bar: "Save settings…" writes the station's
// identity and all four settings blocks to the same JSON file as the command-line tool's backup;
// "Load settings…" checks every field of such a file, shows how the station differs from it, and
// after the user confirms writes only the blocks that differ, each read back and verified.
// "Quick exchanges" ends each exchange as soon as the whole reply has arrived; off by default,
// remembered between runs. GUI thread only.

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QToolButton;
class QWidget;

namespace station {
class TStationSession;
}

namespace ui {

struct TPageContext;

class TSettingsFileMenu : public QObject {
public:
    // Builds the menu's button in Bar (the identity bar) and takes the remembered Quick
    // exchanges setting into the session.
    TSettingsFileMenu(station::TStationSession& Session, TPageContext& Context, QWidget* Bar);

    void SaveSettingsClick(); // asks for a file, then SaveSettingsTo
    void LoadSettingsClick(); // asks for a file, then LoadSettingsFrom
    // Reads all four blocks, then writes the settings file; true when it was written.
    bool SaveSettingsTo(const QString& FileName);
    // Checks the file, shows the difference, and after confirmation writes the blocks that
    // differ, each verified; true when the station holds the file's settings afterwards.
    bool LoadSettingsFrom(const QString& FileName);

    // Quick exchanges on or off, as the user chose it in the menu: for the session, and
    // remembered for the next runs.
    void SetQuick(bool On);
    // Quick exchanges on for this run only (--quick); what is remembered stays.
    void QuickForThisRun();
    // The remembered setting (off when none is).
    static bool RememberedQuick();

    void SetLang(int Lang);

    // Asks the user a yes/no question (message box; tests answer it themselves).
    std::function<bool(const QString& Question)> ConfirmLoad;
    // Shows the outcome of a save or load (message box; tests look at it themselves).
    std::function<void(bool Ok, const QString& Message)> ShowFileResult;
    // Sets the state of the Read and Write buttons anew (the settings pages).
    std::function<void()> ShowButtonState;
    // Reads the settings page in front again and shows the outcome (the settings pages).
    std::function<void()> ShowPageRead;

    // --- Controls (also their objectName) ---
    QToolButton* btnSettingsFile; // "File": the menu
    QAction* actSaveSettings;     // "Save settings…"
    QAction* actLoadSettings;     // "Load settings…"
    QAction* actQuickExchanges;   // "Quick exchanges", checkable

private:
    void ButtonState() const;
    QWidget* Window() const;

    station::TStationSession& FSession;
    TPageContext& FContext;
};

} // namespace ui
