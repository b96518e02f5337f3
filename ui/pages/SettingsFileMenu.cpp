// SPDX-License-Identifier: MIT
// Settings files in the window. The file format, the checks and the verified writes are the
// station layer's; this file asks, calls it and shows the result.

#include "ui/pages/SettingsFileMenu.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QToolButton>
#include <array>

#include "station/SettingsFile.h"
#include "station/StationIo.h"
#include "station/StationSession.h"
#include "ui/UiText.h"
#include "ui/pages/PageContext.h"
#include "ui/pages/PageControls.h"

namespace ui {

namespace {

constexpr TPair kQuick = {u"Quick exchanges", u"Rychlá komunikace"};
// Where the remembered settings are kept: the maker's and the program's name.
constexpr const char* kOrganisation = "Korvant";
constexpr const char* kApplication = "welkor-zidav-rs";
constexpr const char* kQuickKey = "QuickExchanges";

constexpr TPair kMenu = {u"File", u"Soubor"};
constexpr TPair kSave = {u"Save settings…", u"Uložit nastavení…"};
constexpr TPair kLoad = {u"Load settings…", u"Načíst nastavení…"};
constexpr TPair kFilter = {u"Settings files (*.json);;All files (*)",
                           u"Soubory nastavení (*.json);;Všechny soubory (*)"};
constexpr TPair kNoStation = {u"No station is selected.", u"Není vybrána žádná stanice."};
constexpr TPair kBusy = {u"A read or write of the settings is running; try again when it is done.",
                         u"Probíhá čtení nebo zápis nastavení; zkuste to znovu, až skončí."};
constexpr TPair kReadFailed = {u"The station's settings could not be read (%1); nothing was saved.",
                               u"Nastavení stanice se nepodařilo načíst (%1); nic nebylo uloženo."};
constexpr TPair kSaved = {u"Settings of station %1 saved to %2.",
                          u"Nastavení stanice %1 uloženo do %2."};
constexpr TPair kSavedProblems = {
    u"Settings of station %1 saved to %2. Fields out of range on the station: %3. Loading "
    u"the file will refuse them until they are corrected in it.",
    u"Nastavení stanice %1 uloženo do %2. Položky mimo rozsah ve stanici: %3. Načtení souboru "
    u"je odmítne, dokud v něm nebudou opraveny."};
constexpr TPair kSaveFailed = {u"%1 could not be written: %2. Nothing was saved; a file of that "
                               u"name stays as it was.",
                               u"%1 nelze zapsat: %2. Nic nebylo uloženo; soubor tohoto jména "
                               u"zůstal, jaký byl."};
constexpr TPair kLoadReadFailed = {
    u"The station's settings could not be read (%1); nothing was written.",
    u"Nastavení stanice se nepodařilo načíst (%1); nic nebylo zapsáno."};
constexpr TPair kNotAFile = {u"%1 is not a settings file this program reads: %2. Nothing was sent.",
                             u"%1 není soubor nastavení, který program umí číst: %2. Nic nebylo "
                             u"odesláno."};
// Why a file is no settings file (the %2 of kNotAFile).
constexpr TPair kNotJson = {u"it is no JSON text (%1)", u"není to text JSON (%1)"};
constexpr TPair kNoSettings = {u"it is JSON, but holds no settings of a station",
                               u"je to JSON, ale neobsahuje nastavení stanice"};
constexpr TPair kOtherVersion = {u"it has format version %1, this program reads version %2",
                                 u"má verzi formátu %1, program čte verzi %2"};
constexpr TPair kTooLarge = {u"it is larger than 1 MiB", u"je větší než 1 MiB"};
constexpr TPair kNotRegular = {u"it is no regular file (a named pipe, a device or a folder)",
                               u"není to běžný soubor (je to pojmenovaná roura, zařízení nebo "
                               u"složka)"};
constexpr TPair kBadFields = {u"%1 holds fields that are not valid, so nothing was sent:\n%2",
                              u"%1 obsahuje neplatné položky, proto nic nebylo odesláno:\n%2"};
constexpr TPair kOtherStation = {
    u"%1 holds the settings of station %2, but the selected station is %3. Load the settings "
    u"of the other station onto this one?",
    u"%1 obsahuje nastavení stanice %2, ale vybraná stanice je %3. Nahrát nastavení jiné "
    u"stanice do této?"};
constexpr TPair kNoDifference = {u"The station already holds the settings of %1; nothing was "
                                 u"written.",
                                 u"Stanice už má nastavení ze souboru %1; nic nebylo zapsáno."};
constexpr TPair kConfirm = {u"Write these settings of %1 to station %2?\n\n%3",
                            u"Zapsat tato nastavení ze souboru %1 do stanice %2?\n\n%3"};
constexpr TPair kNotLoaded = {u"Nothing was written.", u"Nic nebylo zapsáno."};
constexpr TPair kChanged = {u"Changed, read back and verified: %1.",
                            u"Změněno, zpětně přečteno a ověřeno: %1."};
constexpr TPair kWriteFailed = {u"Writing block %1 failed (%2). %3",
                                u"Zápis bloku %1 selhal (%2). %3"};
constexpr TPair kChangedBefore = {u"Changed before the failure: %1.", u"Před chybou změněno: %1."};
constexpr TPair kNothingChanged = {u"No block was changed.", u"Žádný blok nebyl změněn."};
constexpr TPair kUnverified = {u"Written, not verified: %1; the station may hold it.",
                               u"Zapsáno, neověřeno: %1; stanice ho možná převzala."};
constexpr TPair kReplyNone = {u"no reply", u"bez odpovědi"};
constexpr TPair kReplyLength = {u"reply of a wrong length", u"odpověď chybné délky"};
constexpr TPair kReplyRefused = {u"refused by the station", u"stanice odmítla"};
constexpr TPair kReadBackDiffers = {u"read back different: %1", u"zpět přečteno jinak: %1"};

QString Why(const station::TReply& Reply, int Lang) {
    switch (Reply.Failure) {
    case station::TFailure::WrongLength:
        return Text(kReplyLength, Lang);
    case station::TFailure::Refused:
        return Text(kReplyRefused, Lang);
    default:
        return Text(kReplyNone, Lang);
    }
}

// The reason a file is no settings file this program reads, for kNotAFile.
QString NotAFileReason(station::TFileError Kind, const QString& Detail, int Lang) {
    switch (Kind) {
    case station::TFileError::NotJson:
        return Text(kNotJson, Lang).arg(Detail);
    case station::TFileError::OtherVersion:
        return Text(kOtherVersion, Lang).arg(Detail).arg(station::kSettingsFileVersion);
    case station::TFileError::TooLarge:
        return Text(kTooLarge, Lang);
    case station::TFileError::NotRegular:
        return Text(kNotRegular, Lang);
    case station::TFileError::Unreadable:
        return Detail;
    default:
        return Text(kNoSettings, Lang);
    }
}

QString BlockNames(const std::vector<int>& Blocks) {
    QStringList names;
    for (const int id : Blocks) {
        names << station::BlockKey(id);
    }
    return names.join(QStringLiteral(", "));
}

// The menu's own dialogs: the file dialog and message boxes over the window of Anchor, in the
// language in force.
class TBoxDialogs final : public TFileMenuDialogs {
public:
    TBoxDialogs(const QWidget* Anchor, const TPageContext& Context)
        : FAnchor(Anchor), FContext(Context) {}

    QString ChooseFile(bool Save) override {
        return Save ? QFileDialog::getSaveFileName(Window(), Text(kSave, FContext.Lang), QString(),
                                                   Text(kFilter, FContext.Lang))
                    : QFileDialog::getOpenFileName(Window(), Text(kLoad, FContext.Lang), QString(),
                                                   Text(kFilter, FContext.Lang));
    }
    bool ConfirmLoad(const QString& Question) override {
        return QMessageBox::question(Window(), Window()->windowTitle(), Question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    void ShowFileResult(bool Ok, const QString& Message) override {
        if (Ok) {
            QMessageBox::information(Window(), Window()->windowTitle(), Message);
        } else {
            QMessageBox::warning(Window(), Window()->windowTitle(), Message);
        }
    }

private:
    QWidget* Window() const { return FAnchor->window(); }

    const QWidget* FAnchor;
    const TPageContext& FContext;
};

} // namespace

TSettingsFileMenu::TSettingsFileMenu(station::TStationSession& Session, TPageContext& Context,
                                     QWidget* Bar)
    : QObject(Bar), FSession(Session), FContext(Context), FBar(Bar) {
    // At the right end of the identity bar, where no control of the window stands.
    btnSettingsFile = new QToolButton(Bar);
    btnSettingsFile->setObjectName("btnSettingsFile");
    btnSettingsFile->setPopupMode(QToolButton::InstantPopup);
    btnSettingsFile->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnSettingsFile->setGeometry(530, 6, 60, 28);
    auto* menu = new QMenu(btnSettingsFile);
    actSaveSettings = menu->addAction(QString());
    actSaveSettings->setObjectName("actSaveSettings");
    actLoadSettings = menu->addAction(QString());
    actLoadSettings->setObjectName("actLoadSettings");
    menu->addSeparator();
    actQuickExchanges = menu->addAction(QString());
    actQuickExchanges->setObjectName("actQuickExchanges");
    actQuickExchanges->setCheckable(true);
    btnSettingsFile->setMenu(menu);
    connect(actSaveSettings, &QAction::triggered, this, [this] { SaveSettingsClick(); });
    connect(actLoadSettings, &QAction::triggered, this, [this] { LoadSettingsClick(); });
    // Only the user's choice is remembered; --quick sets the item without this handler.
    connect(actQuickExchanges, &QAction::triggered, this, [this](bool On) { SetQuick(On); });
    const bool quick = RememberedQuick();
    actQuickExchanges->setChecked(quick);
    FSession.SetQuick(quick);
    FDialogs = std::make_unique<TBoxDialogs>(btnSettingsFile, FContext);
    Bar->installEventFilter(this);
}

TSettingsFileMenu::~TSettingsFileMenu() = default;

void TSettingsFileMenu::SetDialogs(std::unique_ptr<TFileMenuDialogs> Dialogs) {
    FDialogs = std::move(Dialogs);
}

bool TSettingsFileMenu::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FBar && Event->type() == QEvent::Resize) {
        // Anchored as designed, should a window manager give the window another size than the
        // one it asks for: the menu's button top right.
        btnSettingsFile->move(530 + FBar->width() - kDesignWidth, 6);
    }
    return QObject::eventFilter(Watched, Event);
}

void TSettingsFileMenu::ButtonState() {
    emit ActivityChanged();
}

void TSettingsFileMenu::SetLang(int Lang) {
    btnSettingsFile->setText(Text(kMenu, Lang));
    actSaveSettings->setText(Text(kSave, Lang));
    actLoadSettings->setText(Text(kLoad, Lang));
    actQuickExchanges->setText(Text(kQuick, Lang));
}

bool TSettingsFileMenu::RememberedQuick() {
    return QSettings(kOrganisation, kApplication).value(kQuickKey, false).toBool();
}

void TSettingsFileMenu::SetQuick(bool On) {
    actQuickExchanges->setChecked(On);
    FSession.SetQuick(On);
    QSettings(kOrganisation, kApplication).setValue(kQuickKey, On);
}

void TSettingsFileMenu::QuickForThisRun() {
    actQuickExchanges->setChecked(true);
    FSession.SetQuick(true);
}

void TSettingsFileMenu::SaveSettingsClick() {
    const QString file = FDialogs->ChooseFile(true);
    if (!file.isEmpty()) {
        const station::TTarget target = FContext.Target();
        FSession.RunWhenFree([this, file, target] { SaveTo(file, target); });
    }
}

void TSettingsFileMenu::LoadSettingsClick() {
    const QString file = FDialogs->ChooseFile(false);
    if (file.isEmpty()) {
        return;
    }
    const std::shared_ptr<const TLoadFile> load = CheckFile(file);
    if (load) {
        const station::TTarget target = FContext.Target();
        FSession.RunWhenFree([this, load, target] { LoadInto(*load, target); });
    }
}

bool TSettingsFileMenu::SaveSettingsTo(const QString& FileName) {
    return SaveTo(FileName, FContext.Target());
}

bool TSettingsFileMenu::SaveTo(const QString& FileName, const station::TTarget& Target) {
    const auto done = [this](bool Ok, const QString& Message) {
        FDialogs->ShowFileResult(Ok, Message);
        return Ok;
    };
    if (FSession.Left(Target)) {
        return done(false, FContext.Message(TMessage::NotDoneUnplugged));
    }
    if (!FContext.StationReady) {
        return done(false, Text(kNoStation, FContext.Lang));
    }
    if (FContext.Activity != TActivity::Idle) {
        return done(false, Text(kBusy, FContext.Lang));
    }
    // A named pipe, a device or a folder would become a regular file: refused before the reads.
    if (!station::IsSettingsFileTarget(FileName)) {
        return done(
            false,
            Text(kSaveFailed, FContext.Lang).arg(FileName, Text(kNotRegular, FContext.Lang)));
    }
    TActivityRun reading(FContext, TActivity::Reading); // Read and Write wait for the four blocks
    ButtonState();

    // All four blocks are read before anything is written to the file.
    QStringList problems;
    station::TReadFailure failure;
    auto read = station::ReadStationSettings(Target.Device, problems, failure);
    reading.End();
    ButtonState();
    if (!read) {
        return done(false, Text(kReadFailed, FContext.Lang)
                               .arg(failure.What + QStringLiteral(": ") +
                                    Why(failure.Reply, FContext.Lang)));
    }
    read->Created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray text = station::SettingsFileText(*read);
    // Written whole or not at all: an older file of that name stays as it was on failure.
    QString why;
    if (!station::WriteSettingsFile(FileName, text, why)) {
        return done(false, Text(kSaveFailed, FContext.Lang).arg(FileName, why));
    }
    if (!problems.isEmpty()) {
        return done(true, Text(kSavedProblems, FContext.Lang)
                              .arg(read->Serial, FileName, problems.join(QStringLiteral("; "))));
    }
    return done(true, Text(kSaved, FContext.Lang).arg(read->Serial, FileName));
}

struct TSettingsFileMenu::TLoadFile {
    QString Name;
    QString Serial; // the serial number the file names
    station::TCheckedSettings Checked;
};

bool TSettingsFileMenu::LoadSettingsFrom(const QString& FileName) {
    const std::shared_ptr<const TLoadFile> load = CheckFile(FileName);
    return load && LoadInto(*load, FContext.Target());
}

std::shared_ptr<const TSettingsFileMenu::TLoadFile>
TSettingsFileMenu::CheckFile(const QString& FileName) {
    // The file first: every field checked before the station is asked anything.
    // A named pipe would hold the window until some program writes to it: regular files only.
    station::TFileError kind = station::TFileError::None;
    QString error;
    const auto text = station::ReadSettingsFileText(FileName, kind, error);
    const auto file = text ? station::ParseSettingsFile(*text, kind, error) : std::nullopt;
    if (!file) {
        FDialogs->ShowFileResult(false,
                                 Text(kNotAFile, FContext.Lang)
                                     .arg(FileName, NotAFileReason(kind, error, FContext.Lang)));
        return nullptr;
    }
    QStringList errors;
    auto checked = station::CheckSettingsFile(*file, errors);
    if (!checked) {
        FDialogs->ShowFileResult(false,
                                 Text(kBadFields, FContext.Lang).arg(FileName, errors.join(u'\n')));
        return nullptr;
    }
    return std::make_shared<const TLoadFile>(TLoadFile{FileName, file->Serial, *checked});
}

bool TSettingsFileMenu::LoadInto(const TLoadFile& File, const station::TTarget& Target) {
    const auto done = [this](bool Ok, const QString& Message) {
        FDialogs->ShowFileResult(Ok, Message);
        return Ok;
    };
    const QString& FileName = File.Name;
    if (FSession.Left(Target)) {
        return done(false, FContext.Message(TMessage::NotDoneUnplugged));
    }
    if (!FContext.StationReady) {
        return done(false, Text(kNoStation, FContext.Lang));
    }
    if (FContext.Activity != TActivity::Idle) {
        return done(false, Text(kBusy, FContext.Lang));
    }
    TActivityRun writing(FContext, TActivity::Writing); // Read and Write wait for the load
    ButtonState();

    const station::TRestorePlan plan =
        station::PlanRestore(Target.Device, File.Checked, File.Serial);
    switch (plan.Step) {
    case station::TRestorePlan::SerialFailed:
        return done(false,
                    Text(kLoadReadFailed, FContext.Lang)
                        .arg(QStringLiteral("serial: ") + Why(plan.SerialReply, FContext.Lang)));
    case station::TRestorePlan::BlocksFailed:
    case station::TRestorePlan::Stopped:
        return done(false, Text(kLoadReadFailed, FContext.Lang)
                               .arg(plan.Failure.What + QStringLiteral(": ") +
                                    Why(plan.Failure.Reply, FContext.Lang)));
    case station::TRestorePlan::Ready:
        break;
    }
    const QString& serial = plan.Serial;
    const std::vector<station::TFieldDiff>& diffs = plan.Diffs;
    const std::vector<int>& differing = plan.Differing;
    if (differing.empty()) {
        return done(true, Text(kNoDifference, FContext.Lang).arg(FileName));
    }
    // Another station's file is loaded only when the user says so for that reason alone.
    if (plan.OtherStation &&
        !FDialogs->ConfirmLoad(
            Text(kOtherStation, FContext.Lang).arg(FileName, File.Serial, serial))) {
        return done(false, Text(kNotLoaded, FContext.Lang));
    }
    QStringList lines;
    for (const station::TFieldDiff& d : diffs) {
        lines << QStringLiteral("%1.%2: %3 → %4")
                     .arg(station::BlockKey(d.Block), d.Field, station::ShowValue(d.Station),
                          station::ShowValue(d.Wanted));
    }
    if (!FDialogs->ConfirmLoad(
            Text(kConfirm, FContext.Lang).arg(FileName, serial, lines.join(u'\n')))) {
        return done(false, Text(kNotLoaded, FContext.Lang));
    }

    const station::TRestoreResult result =
        station::RestoreBlocks(Target.Device, File.Checked, differing);
    writing.End();
    // The page in front shows what the station holds now.
    emit StationWritten();
    ButtonState();
    if (!result.Ok()) {
        QString why = result.Failure.Step == station::TWriteResult::WriteFailed
                          ? Why(result.Failure.Write, FContext.Lang)
                          : Why(result.Failure.ReadBack, FContext.Lang);
        if (result.Failure.Step == station::TWriteResult::ReadBackDiffers) {
            QStringList fields;
            for (const station::TFieldDiff& d : result.Failure.Diffs) {
                fields << d.Field;
            }
            why = Text(kReadBackDiffers, FContext.Lang).arg(fields.join(QStringLiteral(", ")));
        }
        // Every block that went out is named: the one that failed may have been taken.
        QStringList outcome;
        if (!result.Changed.empty()) {
            outcome << Text(kChangedBefore, FContext.Lang).arg(BlockNames(result.Changed));
        }
        if (!result.Unverified.empty()) {
            outcome << Text(kUnverified, FContext.Lang).arg(BlockNames(result.Unverified));
        }
        if (result.NothingChanged()) {
            outcome << Text(kNothingChanged, FContext.Lang);
        }
        return done(false, Text(kWriteFailed, FContext.Lang)
                               .arg(station::BlockKey(result.FailedBlock), why,
                                    outcome.join(QLatin1Char(' '))));
    }
    return done(true, Text(kChanged, FContext.Lang).arg(BlockNames(result.Changed)));
}

} // namespace ui
