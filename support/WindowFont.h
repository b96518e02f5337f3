// SPDX-License-Identifier: MIT
#pragma once
#include <QFont>

namespace support {

// The windows' font: Tahoma 11 px where it exists; otherwise the closest narrow sans-serif at
// hand, so that the captions fit their designed places.
QFont WindowFont();

} // namespace support
