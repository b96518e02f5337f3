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
#include <memory>
#include <optional>

class QAction;
class QToolButton;
class QWidget;

namespace station {
class TStationSession;
struct TTarget;
} // namespace station

namespace ui::pages {

class TPageContext;

// What the File menu asks the user and shows them. The menu's own are the file dialog and message
// boxes; tests put answers of their own in their place (SetDialogs).
class TFileMenuDialogs {
public:
    virtual ~TFileMenuDialogs() = default;
    // The file to save to (Save) or to load; empty when none was chosen.
    virtual QString ChooseFile(bool Save) = 0;
    // A yes/no question before a load writes.
    virtual bool ConfirmLoad(const QString& Question) = 0;
    // The outcome of a save or load.
    virtual void ShowFileResult(bool Ok, const QString& Message) = 0;
};

class TSettingsFileMenu : public QObject {
    Q_OBJECT

public:
    // Builds the menu's button in Bar (the identity bar) and takes the remembered Quick
    // exchanges setting into the session.
    TSettingsFileMenu(station::TStationSession& Session, TPageContext& Context, QWidget* Bar);
    ~TSettingsFileMenu() override;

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

    // What the menu asks and shows from now on, in place of its own dialogs.
    void SetDialogs(std::unique_ptr<TFileMenuDialogs> Dialogs);

signals:
    // A save or load began or ended its reads and writes: the Read and Write buttons follow (the
    // settings pages). Told at the menu's own moments, not at each change of the context's
    // activity: at the end of a load only after the page in front read what the station holds
    // now, and not when a refused load gives its activity up.
    void ActivityChanged();
    // A load wrote to the station: the settings page in front reads what it holds now (the
    // settings pages).
    void StationWritten();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override; // the bar's resizes

private:
    // --- Controls (also their objectName) ---
    QToolButton* btnSettingsFile; // "File": the menu
    QAction* actSaveSettings;     // "Save settings…"
    QAction* actLoadSettings;     // "Load settings…"
    QAction* actQuickExchanges;   // "Quick exchanges", checkable

    struct TLoadFile; // a settings file read and checked, as a load keeps it for its turn
    // Why a save or a load cannot start now, before it asks the station anything: the station
    // of Target went, none is ready, or another exchange is under way; nullopt when it can.
    std::optional<QString> CannotStart(const station::TTarget& Target) const;
    bool SaveTo(const QString& FileName, const station::TTarget& Target);
    // The file part of a load; null, with the outcome shown, when the file is refused.
    std::shared_ptr<const TLoadFile> CheckFile(const QString& FileName);
    // The station part of a load: difference, confirmation, verified writes.
    bool LoadInto(const TLoadFile& File, const station::TTarget& Target);
    void ButtonState();

    station::TStationSession& FSession;
    TPageContext& FContext;
    QWidget* FBar;
    std::unique_ptr<TFileMenuDialogs> FDialogs;
};

} // namespace ui::pages
