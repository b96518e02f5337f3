// SPDX-License-Identifier: MIT
#include "ui/pages/PageContext.h"

#include <array>
#include <cstddef>
#include <exception>
#include <string>

namespace ui {

namespace {

// In the order of TMessage: the station's messages, then the window's own device states: a
// device of the maker that is no station, and a station whose polls all fail; then what became of
// a job, or of a command held back for its turn, whose station was unplugged.
constexpr std::array<TPair, 19> kMessages = {{
    {u"Error reading from device", u"Chyba při čtení ze zařízení"},
    {u"Wrong setting length", u"Chybná délka nastavení"},
    {u"Error reading array", u"Chyba při čtení pole"},
    {u"Error writing to device", u"Chyba při zápisu do zařízení"},
    {u"waiting for confirmation", u"čeká na potvrzení"},
    {u"Error reading info", u"Chyba při čtení info"},
    {u"Wrong string length", u"Chybná délka řetězce"},
    {u"Error reading S/N", u"Chyba při čtení S/N"},
    {u"The selected device is from Korvant s.r.o.", u"Vybrané zařízení je od firmy Korvant s.r.o."},
    {u"The selected device is not from Korvant s.r.o.",
     u"Vybrané zařízení není od firmy Korvant s.r.o."},
    {u"Welkor Zidav connected and selected", u"Welkor Zidav nalezeo a vybráno"},
    {u"Welkor Zidav not connected!", u"Welkor Zidav nebylo nalezeno!"},
    {u"Read values", u"Čtení hodnot"},
    {u"Write values", u"Zápis hodnot"},
    {u"The selected device is not a Welkor Zidav station",
     u"Vybrané zařízení není stanice Welkor Zidav"},
    {u"Welkor Zidav does not answer", u"Welkor Zidav neodpovídá"},
    {u"Welkor Zidav sends no values", u"Welkor Zidav neposílá hodnoty"},
    {u"Interrupted: the station was unplugged", u"Přerušeno: stanice byla odpojena"},
    {u"Not done: the station was unplugged", u"Neprovedeno: stanice byla odpojena"},
}};

static_assert(kMessages.size() == static_cast<std::size_t>(TMessage::NotDoneUnplugged) + 1);

} // namespace

QString MessageText(TMessage Message, int Lang) {
    return Text(kMessages[static_cast<std::size_t>(Message)], Lang);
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

} // namespace ui
