// SPDX-License-Identifier: MIT
#pragma once
// Appends CSV rows to a file, one whole row at a time: each row goes to the file in one write; a
// row the file took only in part is cut off again, so the file never ends in half a row. The
// header is written when the file is empty; a file that holds anything else than a recording of
// ours (another header, a last line cut off) is not written to at all. Only a regular file is
// recorded to (see link/RegularFile.h): a named pipe would hold the window until a reader came.

#include <QByteArray>
#include <QString>

#include "link/RegularFile.h"
#include "station/ValuesCsv.h"

namespace ui {

using station::TCsvValue;
using station::ValuesCsvRow;

// Why a recording does not start, or goes no further.
enum class TRecordError {
    None,
    System,     // Detail: the system's reason ("no space left on device", "permission denied")
    NotRegular, // a named pipe, a device, a folder
    NotOurs,    // the file's first line is not the header of a recording
    CutLine,    // the file's last line is cut off: a row would be glued onto it
    Deleted,    // the file, or its folder, was deleted while recording: rows would go nowhere
};
struct TRecordFault {
    TRecordError Kind = TRecordError::None;
    QString Detail;
};

class TCsvRecorder {
public:
    // Opens FileName for appending (created when missing); false with Fault set when it cannot
    // be opened, holds no recording of ours, or the header cannot be written.
    bool Open(const QString& FileName, TRecordFault& Fault);
    // Writes one row; false with Fault set when the file did not take it whole (the part written
    // is removed again) or is gone. Rows after a failure are refused.
    bool Write(const QByteArray& Row, TRecordFault& Fault);
    QString FileName() const { return FName; }
    long long Rows() const { return FRows; } // rows written since Open, header not counted

private:
    wlink::TRegularFile FFile;
    QString FName;
    long long FRows = 0;
    bool FFailed = false;
};

} // namespace ui
