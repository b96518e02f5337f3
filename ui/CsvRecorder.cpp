// SPDX-License-Identifier: MIT
#include "ui/CsvRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <utility>

namespace ui {

namespace {

QString Local(const std::string& Text) {
    return QString::fromLocal8Bit(Text.c_str());
}

} // namespace

bool TCsvRecorder::Open(const QString& FileName, TRecordFault& Fault) {
    FName = FileName;
    FRows = 0;
    FFailed = false;
    std::string why;
    if (!FFile.Open(QFile::encodeName(FileName).toStdString(), wlink::TFileUse::Append, why)) {
        Fault = {FFile.NotRegular() ? TRecordError::NotRegular : TRecordError::System, Local(why)};
        return false;
    }
    const auto refuse = [&](TRecordFault Why) {
        Fault = std::move(Why);
        FFile.Close();
        return false;
    };
    const QByteArray header = station::ValuesCsvHeader();
    const std::int64_t size = FFile.Size();
    if (size == 0) {
        if (!Write(header, Fault)) {
            FFile.Close();
            return false;
        }
        FRows = 0; // the header is no row
        return true;
    }
    // Rows go only under our own header, and only after a whole last line.
    std::string first;
    std::string last;
    if (!FFile.ReadAt(0, static_cast<std::size_t>(header.size()), first, why) ||
        !FFile.ReadAt(size - 1, 1, last, why)) {
        return refuse({TRecordError::System, Local(why)});
    }
    if (first != header.toStdString()) {
        return refuse({TRecordError::NotOurs, {}});
    }
    if (last != "\n") {
        return refuse({TRecordError::CutLine, {}});
    }
    return true;
}

bool TCsvRecorder::Write(const QByteArray& Row, TRecordFault& Fault) {
    if (FFailed || !FFile.IsOpen()) {
        //: Why a recording could not go on: its file is no longer open
        Fault = {
            TRecordError::System,
            QCoreApplication::translate("ui::TCsvRecorder", "the file is not open for recording")};
        return false;
    }
    FFailed = true; // until the row went in whole
    if (FFile.Unlinked()) {
        Fault = {TRecordError::Deleted, {}};
        return false;
    }
    const std::int64_t before = FFile.Size();
    std::string why;
    std::size_t written = 0;
    if (!FFile.Write(Row.constData(), static_cast<std::size_t>(Row.size()), why, &written)) {
        Fault = {TRecordError::System, Local(why)};
        // Cut off the part of the row that went in.
        std::string ignored;
        if (written > 0 && before >= 0) {
            FFile.Truncate(before, ignored);
        }
        return false;
    }
    FFailed = false;
    ++FRows;
    return true;
}

} // namespace ui
