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
#include <memory>

class QAction;
class QToolButton;
class QWidget;

namespace station {
class TStationSession;
struct TTarget;
} // namespace station

namespace ui {

struct TPageContext;

class TSettingsFileMenu : public QObject {
    Q_OBJECT

public:
    // Builds the menu's button in Bar (the identity bar) and takes the remembered Quick
    // exchanges setting into the session.
    TSettingsFileMenu(station::TStationSession& Session, TPageContext& Context, QWidget* Bar);

    // Ask for a file, then save or load as below. The device selected then is the one used, also
    // when the station is busy and the command waits its turn; Load reads and checks the file
    // at once, and its turn writes what the file held then.
    void SaveSettingsClick();
    void LoadSettingsClick();
    // Reads all four blocks of the selected device, then writes the settings file; true when it
    // was written.
    bool SaveSettingsTo(const QString& FileName);
    // Checks the file, shows the difference, and after confirmation writes the blocks that
    // differ to the selected device, each verified; true when the station holds the file's
    // settings afterwards.
    bool LoadSettingsFrom(const QString& FileName);

    // Quick exchanges on or off, as the user chose it in the menu: for the session, and
    // remembered for the next runs.
    void SetQuick(bool On);
    // Quick exchanges on for this run only (--quick); what is remembered stays.
    void QuickForThisRun();
    // The remembered setting (off when none is).
    static bool RememberedQuick();

    // The menu's texts in the language in force.
    void Retranslate();

    // Asks the user for the file to save to (Save) or to load (file dialog; tests answer it
    // themselves); empty when none was chosen.
    std::function<QString(bool Save)> ChooseFile;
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
    struct TLoadFile; // a settings file read and checked, as a load keeps it for its turn
    bool SaveTo(const QString& FileName, const station::TTarget& Target);
    // The file part of a load; null, with the outcome shown, when the file is refused.
    std::shared_ptr<const TLoadFile> CheckFile(const QString& FileName);
    // The station part of a load: difference, confirmation, verified writes.
    bool LoadInto(const TLoadFile& File, const station::TTarget& Target);
    void ButtonState() const;
    QWidget* Window() const;

    station::TStationSession& FSession;
    TPageContext& FContext;
};

} // namespace ui
