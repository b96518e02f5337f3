// SPDX-License-Identifier: MIT
#pragma once
// What the settings tests share: the window started against the station, the requests the
// station received, and byte strings written as hexadecimal.

#include <QComboBox>
#include <QLocale>
#include <QMetaObject>
#include <QTabWidget>
#include <QTimer> // WindowFixture stops the window's timer
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "link/uQuelto97.h"
#include "tests/ui/WindowFixture.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& S, std::ostream* Out) {
    *Out << '"' << S.toStdString() << '"';
}

// "01 0A FF" -> the three bytes.
inline std::string Bytes(const std::string& Hex) {
    std::istringstream in(Hex);
    std::string out;
    unsigned value = 0;
    while (in >> std::hex >> value) {
        out += static_cast<char>(value);
    }
    return out;
}

inline std::string HexOf(const std::string& S) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : S) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// A request as the window sends every command: to any device (0xFE), SIG 0.
inline std::string RequestFrame(std::uint8_t Inst, const std::string& Data) {
    return wlink::sEncode_S97(wlink::s97_ADR_Universal, 0, Inst, Data);
}

// The frames of reading block Id.
inline std::string ReadFrame(int Id) {
    return Id == 0 ? RequestFrame(0xF7, "")
                   : RequestFrame(0x30, std::string(1, static_cast<char>(Id)));
}
inline std::string WriteFrame(int Id, const std::string& Payload) {
    return RequestFrame(Id == 0 ? 0xE7 : 0x31, Payload);
}

// The window started (scan, identity, block 0 read) against one station; the requests of the
// start-up are forgotten. Tests run in an English locale with a decimal point unless they set
// another.
class SettingsFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        FSavedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Station = &AddStation();
        MakeWindow();
        Window->Init();
        ASSERT_TRUE(Window->Context().StationReady());
        Station->ClearRequests();
    }

    void TearDown() override {
        WindowFixture::TearDown();
        QLocale::setDefault(FSavedLocale);
    }

    // Shows a page as the user does; the page change reads its block. Forgets those requests.
    void ShowPage(int Page) {
        Control<QTabWidget>(*Window, "pgc1")->setCurrentIndex(Page);
        QCoreApplication::processEvents();
        Station->ClearRequests();
    }

    // Chooses "CZ" in the language box as the user does.
    void ChooseCzech() {
        Control<QComboBox>(*Window, "cbb7")->setCurrentIndex(1);
        emit Control<QComboBox>(*Window, "cbb7")->activated(1);
    }

    // Every request frame the station received since the last clear, whole.
    const std::vector<std::string>& Received() const { return Station->Requests(); }

    // The DATA of every settings write the station received, decoded.
    std::vector<wlink::TQueltoFormat97> ReceivedWrites() const {
        std::vector<wlink::TQueltoFormat97> writes;
        for (const std::string& frame : Station->Requests()) {
            std::string err;
            const wlink::TQueltoFormat97 f = wlink::sDecode_S97_e(err, frame);
            EXPECT_TRUE(err.empty()) << err;
            if (f.INST_ACK == 0xE7 || f.INST_ACK == 0x31) {
                writes.push_back(f);
            }
        }
        return writes;
    }

    // Runs Call once in each turn of the event loop until it returns true (it is posted again
    // after every turn in which it returned false). Turns happen while an exchange or a wait lets
    // pending events run.
    void EveryTurnUntil(std::function<bool()> Call) {
        QMetaObject::invokeMethod(
            Window.get(),
            [this, Call] {
                if (!Call()) {
                    EveryTurnUntil(Call);
                }
            },
            Qt::QueuedConnection);
    }

    sim::TSimStation* Station = nullptr;

private:
    QLocale FSavedLocale;
};
