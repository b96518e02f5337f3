// SPDX-License-Identifier: MIT
#pragma once
// The debug window's list of trace lines: the lines' UTF-8 text one after another in one store,
// with each line's time and place, shown by a list view that draws only the rows in view. A line
// costs its text and 24 bytes, with no allocation of its own; a widget item per line cost about
// half a kilobyte.

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace support {

class TTraceLines final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Appends a line, then drops the oldest lines while more than MaxLines are kept or their text
    // holds more than MaxBytes bytes (the newest line is always kept).
    void Append(std::int64_t Ms, const QString& Text, int MaxLines, std::size_t MaxBytes);
    void Clear();

    int Count() const { return static_cast<int>(FLines.size()); }
    QString Text(int Row) const;
    std::int64_t Time(int Row) const;
    std::size_t TextBytes() const { return FBytes; }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
    struct TLine {
        std::int64_t Ms;
        std::uint64_t Begin; // where the text starts, counted from the first byte ever stored
        std::size_t Length;  // bytes of text
    };
    std::deque<TLine> FLines;
    std::deque<char> FText;     // the text of the lines kept, one after another, oldest first
    std::uint64_t FDropped = 0; // bytes of text dropped from the front since the start
    std::size_t FBytes = 0;     // FText.size()
};

class TTraceList final : public QListView {
public:
    explicit TTraceList(QWidget* Parent = nullptr);

    TTraceLines& Lines() { return *FLines; }
    const TTraceLines& Lines() const { return *FLines; }
    int count() const { return FLines->Count(); }
    QString Text(int Row) const { return FLines->Text(Row); }
    void clear() { FLines->Clear(); }
    // The row the user is on (clicked or moved to last), -1 for none.
    int CurrentRow() const;
    void SetCurrentRow(int Row, QItemSelectionModel::SelectionFlags Command);
    QRect RowRect(int Row) const;

private:
    TTraceLines* FLines; // a child of the list
};

} // namespace support
