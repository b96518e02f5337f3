// The station's info text and serial number.

#include <QLabel>

#include "link/uD7toD10.h"
#include "ui/UiText.h"
#include "ui/uMainWelkorZidavRS.h"

namespace {

constexpr std::size_t kSerialSize = 8; // two big-endian 16-bit numbers, then four unshown bytes

} // namespace

bool TWelkorZidavRS::BtnInfoFunc() {
    std::string s;
    const bool ok = wlink::WelkorReadInfo(SelectedDevice(), s);
    // The whole payload is the text, shown as it came (plain text, never markup).
    SetLabelText(lbl2, ok ? QString::fromStdU16String(wlink::Wi(s)) : lng[6]);
    return ok;
}

bool TWelkorZidavRS::BtnSNFunc() {
    std::string s;
    if (!wlink::WelkorReadSN(SelectedDevice(), s)) {
        SetLabelText(lbl15, lng[8]);
        return false;
    }
    if (s.size() == kSerialSize) {
        const auto byte = [&s](std::size_t I) {
            return static_cast<unsigned>(static_cast<std::uint8_t>(s[I]));
        };
        SetLabelText(
            lbl15,
            QStringLiteral("%1/%2").arg(byte(0) * 256 + byte(1)).arg(byte(2) * 256 + byte(3)));
    } else {
        SetLabelText(lbl15, lng[7] + QStringLiteral(" (%1b)").arg(s.size()));
    }
    return true;
}

void TWelkorZidavRS::btnInfoClick() {
    BtnInfoFunc();
}

void TWelkorZidavRS::btn3Click() {
    BtnSNFunc();
}
