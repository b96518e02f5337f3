// SPDX-License-Identifier: MIT
#include "ui/pages/PageContext.h"

#include <QCoreApplication>
#include <array>
#include <cstddef>
#include <exception>
#include <string>

namespace ui::pages {

namespace {

// The context of the messages in the translations.
constexpr const char* kContext = "ui::pages::TPageContext";

// In the order of TMessage: the station's messages, then the window's own device states: a
// device of the maker that is no station, and a station whose polls all fail; then what became of
// a job, or of a command held back for its turn, whose station was unplugged.
constexpr std::array<const char*, 19> kMessages = {{
    //: Status line: a read of a settings block got no reply
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Error reading from device"),
    //: Status line: the reply to a read of a settings block has another length than the block;
    //: " (5b)" with the length follows
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Wrong setting length"),
    //: Status line: a settings block holds values out of range; short codes of the fields follow
    //: after a space ("1,6,")
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Error reading array"),
    //: Status line: a write of a settings block failed
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Error writing to device"),
    //: Status line, lower case: after "OK , " while the station runs a detection or calibration
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "waiting for confirmation"),
    //: The station's info text could not be read ("info": the station's identity text)
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Error reading info"),
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Wrong string length"),
    //: S/N: serial number
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Error reading S/N"),
    //: Device status; the maker's name stays as it is
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "The selected device is from Korvant s.r.o."),
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "The selected device is not from Korvant s.r.o."),
    //: Device status: Welkor Zidav is the station's product name
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Welkor Zidav connected and selected"),
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Welkor Zidav not connected!"),
    //: Status line while a settings block is read
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Read values"),
    //: Status line while a settings block is written
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Write values"),
    QT_TRANSLATE_NOOP("ui::pages::TPageContext",
                      "The selected device is not a Welkor Zidav station"),
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Welkor Zidav does not answer"),
    //: Device status: the station answers, but none of its channels gives values
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Welkor Zidav sends no values"),
    //: Status line: a detection or calibration stopped because its station went
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Interrupted: the station was unplugged"),
    //: Status line: a command waiting for its turn was dropped because its station went
    QT_TRANSLATE_NOOP("ui::pages::TPageContext", "Not done: the station was unplugged"),
}};

static_assert(kMessages.size() == static_cast<std::size_t>(TMessage::NotDoneUnplugged) + 1);

} // namespace

QString MessageText(TMessage Message) {
    return QCoreApplication::translate(kContext, kMessages[static_cast<std::size_t>(Message)]);
}

std::optional<TMessage> TPageContext::CannotRun(const station::TTarget& Target) const {
    switch (Session.Check(Target)) {
    case station::TStationSession::TTargetState::Departed:
        return TMessage::NotDoneUnplugged;
    case station::TStationSession::TTargetState::StationGone:
        return TMessage::StationNotConnected;
    case station::TStationSession::TTargetState::Usable:
        break;
    }
    return std::nullopt;
}

void TPageContext::Guarded(const char* Name, const std::function<void()>& Handler) const {
    try {
        Handler();
    } catch (const std::exception& e) {
        Session.Trace(std::string(Name) + ": " + QString::fromLocal8Bit(e.what()).toStdString());
    }
}

} // namespace ui::pages
