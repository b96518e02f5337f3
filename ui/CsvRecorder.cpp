// SPDX-License-Identifier: MIT
#include "ui/CsvRecorder.h"

#include <algorithm>

bool TCsvRecorder::Open(const QString& FileName, QString& Error) {
    FFile.setFileName(FileName);
    FRows = 0;
    FFailed = false;
    // Unbuffered: every row reaches the system in the one write that carries it.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        Error = FFile.errorString();
        return false;
    }
    if (FFile.size() == 0 && !Write(station::ValuesCsvHeader(), Error)) {
        FFile.close();
        return false;
    }
    FRows = 0;
    return true;
}

bool TCsvRecorder::Write(const QByteArray& Row, QString& Error) {
    if (FFailed || !FFile.isOpen()) {
        Error = QStringLiteral("the file is not open for recording");
        return false;
    }
    const qint64 before = FFile.size();
    const qint64 written = FFile.write(Row);
    if (written == Row.size() && FFile.flush()) {
        ++FRows;
        return true;
    }
    Error = FFile.errorString();
    if (Error.isEmpty() || FFile.error() == QFileDevice::NoError) {
        Error = QStringLiteral("%1 of %2 bytes written")
                    .arg(std::max<qint64>(written, 0))
                    .arg(Row.size());
    }
    // Cut off the part of the row that went in.
    if (FFile.size() > before) {
        FFile.resize(before);
    }
    FFailed = true;
    return false;
}
