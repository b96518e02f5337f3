// SPDX-License-Identifier: MIT
// Settings files in the window: "Save settings…" writes the station's identity and all four
// settings blocks to the same JSON file as the command-line tool's backup; "Load settings…" checks
// every field of such a file, shows how the station differs from it, and after the user confirms
// writes only the blocks that differ, each read back and verified. The file format, the checks
// and the verified writes are the station layer's; this file asks, calls it and shows the result.

#include <QDateTime>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <array>

#include "station/SettingsFile.h"
#include "station/StationIo.h"
#include "ui/FlagGuard.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

// Each pair holds the English text first and the Czech second, and Text picks one by language.
// Both halves must carry the same %1, %2 and %3 markers, because the callers fill whichever half
// they get with the same arguments.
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
// %1 is the version found in the file, passed on as the error detail; %2 is kSettingsFileVersion.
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
// %3 takes whole sentences, put together in LoadSettingsFrom from kChangedBefore, kUnverified and
// kNothingChanged.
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

// Only for a reply that failed: whatever is neither a wrong length nor a refusal reads as "no
// reply", and a good reply would too.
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
        // The detail is the whole reason here and is shown as it came, whatever the language.
        return Detail;
    default:
        return Text(kNoSettings, Lang);
    }
}

// Keeps the order of the ids. An empty list gives an empty text, so the failure branch of
// LoadSettingsFrom tests for that before it puts the names in a sentence.
QString BlockNames(const std::vector<int>& Blocks) {
    QStringList names;
    for (const int id : Blocks) {
        names << station::BlockKey(id);
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

// Must run before SetSettingsFilesLang, which uses the button and both actions without a null
// check and gives them their texts; until then they are blank. It also sets the two hooks,
// ConfirmLoad and ShowFileResult, through which saving and loading talk to the user.
void TWelkorZidavRS::BuildSettingsFiles() {
    // At the right end of the identity bar, where no control of the window stands.
    btnSettingsFile = new QToolButton(pnl2);
    btnSettingsFile->setObjectName("btnSettingsFile");
    btnSettingsFile->setPopupMode(QToolButton::InstantPopup);
    btnSettingsFile->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnSettingsFile->setGeometry(530, 6, 60, 28);
    // The button is the menu's parent because setMenu does not take ownership; the menu in turn
    // owns the two actions.
    auto* menu = new QMenu(btnSettingsFile);
    actSaveSettings = menu->addAction(QString());
    actSaveSettings->setObjectName("actSaveSettings");
    actLoadSettings = menu->addAction(QString());
    actLoadSettings->setObjectName("actLoadSettings");
    btnSettingsFile->setMenu(menu);
    connect(actSaveSettings, &QAction::triggered, this, [this] { SaveSettingsClick(); });
    connect(actLoadSettings, &QAction::triggered, this, [this] { LoadSettingsClick(); });
    // True only for an explicit Yes. No is the default button, so pressing Enter or closing the
    // box declines the write.
    ConfirmLoad = [this](const QString& Question) {
        return QMessageBox::question(this, windowTitle(), Question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    ShowFileResult = [this](bool Ok, const QString& Message) {
        if (Ok) {
            QMessageBox::information(this, windowTitle(), Message);
        } else {
            QMessageBox::warning(this, windowTitle(), Message);
        }
    };
}

void TWelkorZidavRS::SetSettingsFilesLang(int Lang) {
    btnSettingsFile->setText(Text(kMenu, Lang));
    actSaveSettings->setText(Text(kSave, Lang));
    actLoadSettings->setText(Text(kLoad, Lang));
}

// Cancelling the dialog gives an empty name and ends here. The station is tested later, in
// SaveSettingsTo, because its state can change while the dialog is open or while the work waits
// for the device. The lambda copies the file name, as it may run after this method has returned.
void TWelkorZidavRS::SaveSettingsClick() {
    const QString file =
        QFileDialog::getSaveFileName(this, Text(kSave, FLang), QString(), Text(kFilter, FLang));
    if (!file.isEmpty()) {
        RunWhenDeviceFree([this, file] { SaveSettingsTo(file); });
    }
}

void TWelkorZidavRS::LoadSettingsClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, Text(kLoad, FLang), QString(), Text(kFilter, FLang));
    if (!file.isEmpty()) {
        RunWhenDeviceFree([this, file] { LoadSettingsFrom(file); });
    }
}

// Returns true when the file was written, even if some fields on the station are out of range.
// Every exit goes through done, so the user gets exactly one message for each call.
bool TWelkorZidavRS::SaveSettingsTo(const QString& FileName) {
    const auto done = [this](bool Ok, const QString& Message) {
        ShowFileResult(Ok, Message);
        return Ok;
    };
    if (!FContext.StationReady) {
        return done(false, Text(kNoStation, FLang));
    }
    // Detection and calibration process window events during their wait, so this menu can be used
    // in the middle of such a run. Without the test, two exchanges with the station would overlap.
    if (btnReadRun || btnWriteRun || AutoDetectRun || AutoCalibrRun) {
        return done(false, Text(kBusy, FLang));
    }
    btnReadRun = true; // Read and Write wait until the four blocks are read
    // While the flag is set, btnReadClick, btnWriteClick and StartStationJob return at once. The
    // guard clears it on any way out, so an early return cannot lock them for good.
    const TClearOnExit clear(btnReadRun);
    btnReadWriteEnabled();

    // All four blocks are read before anything is written to the file.
    QStringList problems;
    station::TReadFailure failure;
    auto read = station::ReadStationSettings(FContext.Device(), problems, failure);
    // Cleared here and not left to the guard, because the message boxes below keep this method
    // running until the user closes them, and the station is no longer needed.
    btnReadRun = false;
    btnReadWriteEnabled();
    if (!read) {
        return done(false,
                    Text(kReadFailed, FLang)
                        .arg(failure.What + QStringLiteral(": ") + Why(failure.Reply, FLang)));
    }
    // The time is in UTC, so the text ends in Z and does not depend on the computer's time zone.
    read->Created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray text = station::SettingsFileText(*read);
    // Written whole or not at all: an older file of that name stays as it was on failure.
    QString why;
    if (!station::WriteSettingsFile(FileName, text, why)) {
        return done(false, Text(kSaveFailed, FLang).arg(FileName, why));
    }
    // Fields out of range do not make the save fail: the file exists by now, so the message names
    // them but counts as a success.
    if (!problems.isEmpty()) {
        return done(true, Text(kSavedProblems, FLang)
                              .arg(read->Serial, FileName, problems.join(QStringLiteral("; "))));
    }
    return done(true, Text(kSaved, FLang).arg(read->Serial, FileName));
}

// Returns true when the station holds the file's settings at the end: either nothing differed, or
// every differing block was written and verified. A declined question returns false, like a
// failure.
bool TWelkorZidavRS::LoadSettingsFrom(const QString& FileName) {
    const auto done = [this](bool Ok, const QString& Message) {
        ShowFileResult(Ok, Message);
        return Ok;
    };
    // The file first: every field checked before the station is asked anything.
    // A named pipe would hold the window until some program writes to it: regular files only.
    station::TFileError kind = station::TFileError::None;
    QString error;
    const auto text = station::ReadSettingsFileText(FileName, kind, error);
    // Parsing is skipped when the file could not be read, so kind and error still describe the
    // read failure. Otherwise they come from the parser.
    const auto file = text ? station::ParseSettingsFile(*text, kind, error) : std::nullopt;
    if (!file) {
        // Both texts go in with one arg call, which fills the markers in a single pass. With two
        // calls in a row, a file named "a%2.json" would have its own %2 replaced by the reason.
        return done(false,
                    Text(kNotAFile, FLang).arg(FileName, NotAFileReason(kind, error, FLang)));
    }
    QStringList errors;
    const auto checked = station::CheckSettingsFile(*file, errors);
    if (!checked) {
        return done(false, Text(kBadFields, FLang).arg(FileName, errors.join(u'\n')));
    }

    // Tested only after the file, so a bad file is reported even when no station is selected.
    if (!FContext.StationReady) {
        return done(false, Text(kNoStation, FLang));
    }
    if (btnReadRun || btnWriteRun || AutoDetectRun || AutoCalibrRun) {
        return done(false, Text(kBusy, FLang));
    }
    btnWriteRun = true; // Read and Write wait until the load is through
    // The flag stays set through both questions, since their boxes run an event loop of their own.
    // A write started in that time would make the differences shown to the user out of date.
    const TClearOnExit clear(btnWriteRun);
    btnReadWriteEnabled();

    const station::TReply serialReply = station::ReadSerial(FContext.Device());
    if (!serialReply.Ok()) {
        return done(
            false,
            Text(kLoadReadFailed, FLang).arg(QStringLiteral("serial: ") + Why(serialReply, FLang)));
    }
    // A reply that yields no serial number does not stop the load. The text is then empty and does
    // not match a file that names a serial, so the question about another station is asked.
    const QString serial = station::SerialText(serialReply.Payload).value_or(QString());
    QStringList problems;
    station::TReadFailure failure;
    const auto stationBlocks = station::ReadStationBlocks(FContext.Device(), problems, failure);
    if (!stationBlocks) {
        return done(false,
                    Text(kLoadReadFailed, FLang)
                        .arg(failure.What + QStringLiteral(": ") + Why(failure.Reply, FLang)));
    }
    // The lines shown to the user and the blocks to write come from this same list. Two differing
    // fields in one block and one in another give three lines but two blocks to write.
    const auto diffs = station::DiffSettings(*stationBlocks, *checked);
    const std::vector<int> differing = station::DifferingBlocks(diffs);
    // Comes before the serial is compared, so another station's file with equal settings ends here
    // without a question.
    if (differing.empty()) {
        return done(true, Text(kNoDifference, FLang).arg(FileName));
    }
    // Another station's file is loaded only when the user says so for that reason alone.
    if (file->Serial != serial &&
        !ConfirmLoad(Text(kOtherStation, FLang).arg(FileName, file->Serial, serial))) {
        return done(false, Text(kNotLoaded, FLang));
    }
    QStringList lines;
    for (const station::TFieldDiff& d : diffs) {
        // The station's value stands left of the arrow and the file's on the right: 5 on the
        // station and 10 in the file gives "5 → 10".
        lines << QStringLiteral("%1.%2: %3 → %4")
                     .arg(station::BlockKey(d.Block), d.Field, station::ShowValue(d.Station),
                          station::ShowValue(d.Wanted));
    }
    if (!ConfirmLoad(Text(kConfirm, FLang).arg(FileName, serial, lines.join(u'\n')))) {
        return done(false, Text(kNotLoaded, FLang));
    }

    const station::TRestoreResult result =
        station::RestoreBlocks(FContext.Device(), *checked, differing);
    btnWriteRun = false;
    // The page in front shows what the station holds now.
    if (pgc1->currentIndex() < 4) {
        SetLabelText(lbl12, BtnReadFunc());
    }
    btnReadWriteEnabled();
    if (!result.Ok()) {
        // Write holds the reply to the write and ReadBack the reply to the read that followed.
        // When the two blocks merely differ, the text chosen here is replaced just below by the
        // names of the fields.
        QString why = result.Failure.Step == station::TWriteResult::WriteFailed
                          ? Why(result.Failure.Write, FLang)
                          : Why(result.Failure.ReadBack, FLang);
        if (result.Failure.Step == station::TWriteResult::ReadBackDiffers) {
            QStringList fields;
            for (const station::TFieldDiff& d : result.Failure.Diffs) {
                fields << d.Field;
            }
            why = Text(kReadBackDiffers, FLang).arg(fields.join(QStringLiteral(", ")));
        }
        // Every block that went out is named: the one that failed may have been taken.
        QStringList outcome;
        // If two blocks went through and the read-back of a third failed, the message names the
        // two as changed and the third as written but not verified. If the first block was
        // refused, neither sentence applies and "No block was changed." is used.
        if (!result.Changed.empty()) {
            outcome << Text(kChangedBefore, FLang).arg(BlockNames(result.Changed));
        }
        if (result.FailedUnverified()) {
            outcome << Text(kUnverified, FLang).arg(station::BlockKey(result.FailedBlock));
        }
        if (outcome.isEmpty()) {
            outcome << Text(kNothingChanged, FLang);
        }
        return done(false, Text(kWriteFailed, FLang)
                               .arg(station::BlockKey(result.FailedBlock), why,
                                    outcome.join(QLatin1Char(' '))));
    }
    // Changed names at least one block here, because an empty list of differing blocks returned
    // earlier.
    return done(true, Text(kChanged, FLang).arg(BlockNames(result.Changed)));
}
