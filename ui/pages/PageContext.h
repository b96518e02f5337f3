// SPDX-License-Identifier: MIT
#pragma once
// What every page of the window is given besides the station session: the status line under the
// pages, the window's messages, and what the window is doing on the user's behalf. The window owns
// one and hands it to each page it builds. GUI thread only.

#include <QString>
#include <functional>
#include <optional>

#include "station/StationSession.h"
#include "ui/UiText.h"

class QLabel;

namespace ui::pages {

// The window's messages (MessageText), in the language in force.
enum class TMessage {
    ReadError,           // "Error reading from device"
    WrongSettingLength,  // "Wrong setting length"
    ArrayReadError,      // "Error reading array"
    WriteError,          // "Error writing to device"
    WaitingConfirmation, // "waiting for confirmation"
    InfoReadError,       // "Error reading info"
    WrongStringLength,   // "Wrong string length"
    SerialReadError,     // "Error reading S/N"
    MakerDevice,         // "The selected device is from Korvant s.r.o."
    NotMakerDevice,      // "The selected device is not from Korvant s.r.o."
    StationSelected,     // "Welkor Zidav connected and selected"
    StationNotConnected, // "Welkor Zidav not connected!"
    ReadValues,          // "Read values"
    WriteValues,         // "Write values"
    NotAStation,         // "The selected device is not a Welkor Zidav station"
    NoAnswer,            // "Welkor Zidav does not answer"
    NoValues,            // "Welkor Zidav sends no values"
    JobInterrupted,      // "Interrupted: the station was unplugged"
    NotDoneUnplugged,    // "Not done: the station was unplugged"
};
QString MessageText(TMessage Message);

// What the window is doing with the station on the user's behalf, beyond single commands: at
// most one of these at a time.
enum class TActivity {
    Idle,
    Reading,     // a Read of the page in front, or the reads of Save settings…
    Writing,     // a Write of the page in front, or the writes of Load settings…
    Detecting,   // sensor autodetection
    Calibrating, // north calibration
};

// The window's context also holds what it is doing: the activity and whether a station is ready
// are set and read through it.
class TPageContext {
public:
    explicit TPageContext(station::TStationSession& TheSession) : Session(TheSession) {}

    station::TStationSession& Session;

    // lbl12: the outcome of the last read or write (set once, when the window built it).
    void SetStatusLine(QLabel* Label) { FStatusLine = Label; }

    TActivity Activity() const { return FActivity; }
    void SetActivity(TActivity Now) { FActivity = Now; }
    // The last scan found and chose a station, and it has not gone since.
    bool StationReady() const { return FStationReady; }
    void SetStationReady(bool Now) { FStationReady = Now; }

    // The session's current device (the one the user or the last good scan chose in the device
    // grid) as a command asked for now keeps it for its turn.
    station::TTarget Target() const { return Session.Target(); }
    // Why a command given Target cannot run now: its device was unplugged since
    // (NotDoneUnplugged), or it was given none because the chosen station had gone
    // (StationNotConnected). nullopt when it can run (without a device it fails as a silent
    // station's commands do).
    std::optional<TMessage> CannotRun(const station::TTarget& Target) const;

    QString Message(TMessage M) const { return MessageText(M); }
    void SetStatus(const QString& Text) const { SetLabelText(FStatusLine, Text); }
    void SetStatus(TMessage M) const { SetStatus(Message(M)); }
    // Runs an event handler: nothing may leave one. An exception's text goes into the session
    // trace after Name.
    void Guarded(const char* Name, const std::function<void()>& Handler) const;

private:
    QLabel* FStatusLine = nullptr;
    TActivity FActivity = TActivity::Idle;
    bool FStationReady = false;
};

// Holds the context's activity for one run: ends it on every way out, exceptions included,
// unless another activity took its place meanwhile.
class TActivityRun {
public:
    TActivityRun(TPageContext& Context, TActivity Activity) : FContext(Context), FMine(Activity) {
        FContext.SetActivity(Activity);
    }
    // For an activity set already (at a press, before the run waited its turn).
    struct TAlreadySet {};
    TActivityRun(TPageContext& Context, TActivity Activity, TAlreadySet)
        : FContext(Context), FMine(Activity) {}
    ~TActivityRun() { End(); }
    TActivityRun(const TActivityRun&) = delete;
    TActivityRun& operator=(const TActivityRun&) = delete;
    // Ends it now.
    void End() {
        if (FContext.Activity() == FMine) {
            FContext.SetActivity(TActivity::Idle);
        }
    }

private:
    TPageContext& FContext;
    TActivity FMine;
};

} // namespace ui::pages
