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
#include <optional>

#include "station/SettingsFile.h"
#include "station/StationIo.h"
#include "station/StationSession.h"
#include "ui/UiText.h"
#include "ui/pages/PageContext.h"
#include "ui/pages/PageControls.h"

namespace ui::pages {

namespace {

// Where the remembered settings are kept: the maker's and the program's name.
constexpr const char* kOrganisation = "Korvant";
constexpr const char* kApplication = "welkor-zidav-rs";
constexpr const char* kQuickKey = "QuickExchanges";

//: Menu item; also the title of its file dialog
constexpr const char* kSave = QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Save settings…");
//: Menu item; also the title of its file dialog
constexpr const char* kLoad = QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Load settings…");
//: File types of the file dialogs: the patterns in parentheses stay as they are
constexpr const char* kFilter =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Settings files (*.json);;All files (*)");
constexpr const char* kNoStation =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "No station is selected.");
constexpr const char* kBusy =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "A read or write of the settings is running; try again when it is done.");
//: %1: the file's name, %2: why (the system's reason, or a reason below)
constexpr const char* kSaveFailed = QT_TRANSLATE_NOOP(
    "ui::pages::TSettingsFileMenu", "%1 could not be written: %2. Nothing was "
                                    "saved; a file of that name stays as it was.");
//: %1: what failed ("serial: no reply", or a block's name and why)
constexpr const char* kLoadReadFailed =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "The station's settings could not be read (%1); nothing was written.");
//: The outcome when the user answered No
constexpr const char* kNotLoaded =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Nothing was written.");
//: Why a file is no settings file: it is a named pipe, a device or a folder
constexpr const char* kNotRegular = QT_TRANSLATE_NOOP(
    "ui::pages::TSettingsFileMenu", "it is no regular file (a named pipe, a device or a folder)");

//: %1: what could not be read (a block's name and why)
constexpr const char* kReadFailed =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "The station's settings could not be read (%1); nothing was saved.");
//: %1: the station's serial number, %2: the file's name
constexpr const char* kSaved =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Settings of station %1 saved to %2.");
//: %1: the station's serial number, %2: the file's name, %3: the fields out of range
constexpr const char* kSavedProblems =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "Settings of station %1 saved to %2. Fields out of range on the station: %3. "
                      "Loading the file will refuse them until they are corrected in it.");
//: %1: the file's name, %2: why (a reason below, or the system's)
constexpr const char* kNotAFile =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "%1 is not a settings file this program reads: %2. Nothing was sent.");
//: %1: the file's name; the fields follow, one a line
constexpr const char* kBadFields = QT_TRANSLATE_NOOP(
    "ui::pages::TSettingsFileMenu", "%1 holds fields that are not valid, so nothing was sent:\n%2");
//: Question; %1: the file's name, %2 and %3: serial numbers of stations
constexpr const char* kOtherStation =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "%1 holds the settings of station %2, but the selected station is %3. "
                      "Load the settings of the other station onto this one?");
//: %1: the file's name
constexpr const char* kNoDifference =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu",
                      "The station already holds the settings of %1; nothing was written.");
//: Question; %1: the file's name, %2: the station's serial number; the changes follow, one a line
constexpr const char* kConfirm = QT_TRANSLATE_NOOP(
    "ui::pages::TSettingsFileMenu", "Write these settings of %1 to station %2?\n\n%3");
//: %1: the keys of the settings blocks changed, as the file names them ("comm, a")
constexpr const char* kChanged =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Changed, read back and verified: %1.");
//: %1: a settings block's name, %2: why; what was changed before follows
constexpr const char* kWriteFailed =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Writing block %1 failed (%2). %3");
//: %1: the names of the settings blocks changed
constexpr const char* kChangedBefore =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "Changed before the failure: %1.");
constexpr const char* kNothingChanged =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "No block was changed.");
//: %1: a settings block's name, written but not read back
constexpr const char* kUnverified = QT_TRANSLATE_NOOP(
    "ui::pages::TSettingsFileMenu", "Written, not verified: %1; the station may hold it.");
//: Why a write failed; %1: the names of the fields that differ
constexpr const char* kReadBackDiffers =
    QT_TRANSLATE_NOOP("ui::pages::TSettingsFileMenu", "read back different: %1");

// Why a write failed, after the block's name.
QString Why(const station::TReply& Reply) {
    switch (Reply.Failure) {
    case station::TFailure::WrongLength:
        //: Why a read or write of a settings block failed, in parentheses after its name
        return TSettingsFileMenu::tr("reply of a wrong length");
    case station::TFailure::Refused:
        return TSettingsFileMenu::tr("refused by the station");
    default:
        return TSettingsFileMenu::tr("no reply");
    }
}

// The reason a file is no settings file this program reads, for the %2 of "… is not a settings
// file this program reads: %2".
QString NotAFileReason(station::TFileError Kind, const QString& Detail) {
    switch (Kind) {
    case station::TFileError::NotJson:
        //: Why a file is no settings file; %1: where the JSON parser stopped and why
        return TSettingsFileMenu::tr("it is no JSON text (%1)").arg(Detail);
    case station::TFileError::OtherVersion:
        //: Why a file is no settings file; %1 and %2: numbers
        return TSettingsFileMenu::tr("it has format version %1, this program reads version %2")
            .arg(Detail)
            .arg(station::kSettingsFileVersion);
    case station::TFileError::TooLarge:
        return TSettingsFileMenu::tr("it is larger than 1 MiB");
    case station::TFileError::NotRegular:
        return TSettingsFileMenu::tr(kNotRegular);
    case station::TFileError::Unreadable:
        return Detail;
    default:
        return TSettingsFileMenu::tr("it is JSON, but holds no settings of a station");
    }
}

QString BlockNames(const std::vector<int>& Blocks) {
    return station::BlockKeysOf(Blocks).join(QStringLiteral(", "));
}

// The menu's own dialogs: the file dialog and message boxes over the window of Anchor, in the
// language installed on the application.
class TBoxDialogs final : public TFileMenuDialogs {
public:
    explicit TBoxDialogs(const QWidget* Anchor) : FAnchor(Anchor) {}

    QString ChooseFile(bool Save) override {
        return Save ? QFileDialog::getSaveFileName(Window(), TSettingsFileMenu::tr(kSave),
                                                   QString(), TSettingsFileMenu::tr(kFilter))
                    : QFileDialog::getOpenFileName(Window(), TSettingsFileMenu::tr(kLoad),
                                                   QString(), TSettingsFileMenu::tr(kFilter));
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
    FDialogs = std::make_unique<TBoxDialogs>(btnSettingsFile);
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

void TSettingsFileMenu::Retranslate() {
    //: The button of the settings-file menu (60 pixels wide)
    btnSettingsFile->setText(tr("File"));
    actSaveSettings->setText(tr(kSave));
    actLoadSettings->setText(tr(kLoad));
    //: Menu item, checkable: the station is asked with shorter waits
    actQuickExchanges->setText(tr("Quick exchanges"));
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

std::optional<QString> TSettingsFileMenu::CannotStart(const station::TTarget& Target) const {
    if (FSession.Left(Target)) {
        return FContext.Message(TMessage::NotDoneUnplugged);
    }
    if (!FContext.StationReady()) {
        return tr(kNoStation);
    }
    if (FContext.Activity() != TActivity::Idle) {
        return tr(kBusy);
    }
    return std::nullopt;
}

bool TSettingsFileMenu::SaveSettingsTo(const QString& FileName) {
    return SaveTo(FileName, FContext.Target());
}

bool TSettingsFileMenu::SaveTo(const QString& FileName, const station::TTarget& Target) {
    const auto done = [this](bool Ok, const QString& Message) {
        FDialogs->ShowFileResult(Ok, Message);
        return Ok;
    };
    if (const std::optional<QString> why = CannotStart(Target)) {
        return done(false, *why);
    }
    // A named pipe, a device or a folder would become a regular file: refused before the reads.
    if (!station::IsSettingsFileTarget(FileName)) {
        return done(false, tr(kSaveFailed).arg(FileName, tr(kNotRegular)));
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
        return done(false,
                    tr(kReadFailed).arg(failure.What + QStringLiteral(": ") + Why(failure.Reply)));
    }
    read->Created = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QByteArray text = station::SettingsFileText(*read);
    // Written whole or not at all: an older file of that name stays as it was on failure.
    QString why;
    if (!station::WriteSettingsFile(FileName, text, why)) {
        return done(false, tr(kSaveFailed).arg(FileName, why));
    }
    if (!problems.isEmpty()) {
        return done(
            true,
            tr(kSavedProblems).arg(read->Serial, FileName, problems.join(QStringLiteral("; "))));
    }
    return done(true, tr(kSaved).arg(read->Serial, FileName));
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
        FDialogs->ShowFileResult(false, tr(kNotAFile).arg(FileName, NotAFileReason(kind, error)));
        return nullptr;
    }
    QStringList errors;
    auto checked = station::CheckSettingsFile(*file, errors);
    if (!checked) {
        FDialogs->ShowFileResult(false, tr(kBadFields).arg(FileName, errors.join(u'\n')));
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
    if (const std::optional<QString> why = CannotStart(Target)) {
        return done(false, *why);
    }
    TActivityRun writing(FContext, TActivity::Writing); // Read and Write wait for the load
    ButtonState();

    const station::TRestorePlan plan =
        station::PlanRestore(Target.Device, File.Checked, File.Serial);
    switch (plan.Step) {
    case station::TRestorePlan::SerialFailed:
        return done(false,
                    tr(kLoadReadFailed).arg(QStringLiteral("serial: ") + Why(plan.SerialReply)));
    case station::TRestorePlan::BlocksFailed:
        return done(false,
                    tr(kLoadReadFailed)
                        .arg(plan.Failure.What + QStringLiteral(": ") + Why(plan.Failure.Reply)));
    case station::TRestorePlan::Stopped:
        // Not here: the plan is given nothing that stops it after the serial number.
        return done(false, tr(kNotLoaded));
    case station::TRestorePlan::Ready:
        break;
    }
    if (plan.Differing.empty()) {
        return done(true, tr(kNoDifference).arg(FileName));
    }
    // Another station's file is loaded only when the user says so for that reason alone.
    if (plan.OtherStation &&
        !FDialogs->ConfirmLoad(tr(kOtherStation).arg(FileName, File.Serial, plan.Serial))) {
        return done(false, tr(kNotLoaded));
    }
    QStringList lines;
    for (const station::TFieldDiff& d : plan.Diffs) {
        lines << QStringLiteral("%1.%2: %3 → %4")
                     .arg(station::BlockKey(d.Block), d.Field, station::ShowValue(d.Station),
                          station::ShowValue(d.Wanted));
    }
    if (!FDialogs->ConfirmLoad(tr(kConfirm).arg(FileName, plan.Serial, lines.join(u'\n')))) {
        return done(false, tr(kNotLoaded));
    }

    const station::TRestoreResult result =
        station::RestoreBlocks(Target.Device, File.Checked, plan.Differing);
    writing.End();
    // The page in front shows what the station holds now.
    emit StationWritten();
    ButtonState();
    if (!result.Ok()) {
        QString why = result.Failure.Step == station::TWriteResult::WriteFailed
                          ? Why(result.Failure.Write)
                          : Why(result.Failure.ReadBack);
        if (result.Failure.Step == station::TWriteResult::ReadBackDiffers) {
            QStringList fields;
            for (const station::TFieldDiff& d : result.Failure.Diffs) {
                fields << d.Field;
            }
            why = tr(kReadBackDiffers).arg(fields.join(QStringLiteral(", ")));
        }
        // Every block that went out is named: the one that failed may have been taken.
        QStringList outcome;
        if (!result.Changed.empty()) {
            outcome << tr(kChangedBefore).arg(BlockNames(result.Changed));
        }
        if (!result.Unverified.empty()) {
            outcome << tr(kUnverified).arg(BlockNames(result.Unverified));
        }
        if (result.NothingChanged()) {
            outcome << tr(kNothingChanged);
        }
        return done(false, tr(kWriteFailed)
                               .arg(station::BlockKey(result.FailedBlock), why,
                                    outcome.join(QLatin1Char(' '))));
    }
    return done(true, tr(kChanged).arg(BlockNames(result.Changed)));
}

} // namespace ui::pages
