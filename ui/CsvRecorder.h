// SPDX-License-Identifier: MIT
#pragma once
// Appends CSV rows to a file, one whole row at a time: each row goes to the file in one write and
// is flushed at once; a row the file took only in part is cut off again, so the file never ends
// in half a row. The header is written when the file is empty.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "station/ValuesCsv.h"

using station::TCsvValue;
using station::ValuesCsvRow;

class TCsvRecorder {
public:
    // Opens FileName for appending; false with Error set when it cannot be opened or the header
    // cannot be written.
    bool Open(const QString& FileName, QString& Error);
    // Writes one row; false with Error set when the file did not take it whole (the part written
    // is removed again). Rows after a failure are refused.
    bool Write(const QByteArray& Row, QString& Error);
    QString FileName() const { return FFile.fileName(); }
    long long Rows() const { return FRows; } // rows written since Open, header not counted

private:
    QFile FFile;
    long long FRows = 0;
    bool FFailed = false;
};
