// SPDX-License-Identifier: MIT
#include "support/TraceList.h"

#include <QByteArray>
#include <algorithm>
#include <iterator>

namespace support {

// Keeps trace lines in a list model over one shared byte store and shows them in a list view.
// Append adds at the back and trims at the front; Text cuts a row's bytes out again when the view
// asks for them. A line's Begin counts dropped bytes too, so trimming leaves the remaining entries
// untouched. Changes to the rows stand between the model's begin and end calls, which keep the
// view in step.
void TTraceLines::Append(std::int64_t Ms, const QString& Text, int MaxLines, std::size_t MaxBytes) {
    const QByteArray utf8 = Text.toUtf8();
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    FLines.push_back({Ms, FDropped + FBytes, static_cast<std::size_t>(utf8.size())});
    FText.insert(FText.end(), utf8.begin(), utf8.end());
    FBytes += static_cast<std::size_t>(utf8.size());
    endInsertRows();

    std::size_t drop = 0;
    std::size_t bytes = FBytes;
    // Counts first, so the view gets one removal for all rows. With lines of 10, 20 and 30 bytes
    // and MaxBytes 45, the total goes 60, 50, 30 and two lines are dropped.
    while (FLines.size() - drop > 1 &&
           (FLines.size() - drop > static_cast<std::size_t>(std::max(MaxLines, 1)) ||
            bytes > MaxBytes)) {
        bytes -= FLines[drop].Length;
        ++drop;
    }
    if (drop > 0) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(drop) - 1);
        const std::size_t gone = FBytes - bytes;
        FText.erase(FText.begin(), FText.begin() + static_cast<std::ptrdiff_t>(gone));
        // FDropped grows by what FBytes loses, so their sum, the next line's Begin, stays the
        // same.
        FDropped += gone;
        FBytes = bytes;
        FLines.erase(FLines.begin(), FLines.begin() + static_cast<std::ptrdiff_t>(drop));
        endRemoveRows();
    }
}

void TTraceLines::Clear() {
    beginResetModel();
    FLines.clear();
    FText.clear();
    FText.shrink_to_fit();
    // Positions may restart at 0 because no line with an old Begin is left.
    FDropped = 0;
    FBytes = 0;
    endResetModel();
}

QString TTraceLines::Text(int Row) const {
    if (Row < 0 || Row >= Count()) {
        return {};
    }
    const TLine& line = FLines[static_cast<std::size_t>(Row)];
    // With Begin 130 and FDropped 100, the text starts at byte 30 of the store.
    const auto from = FText.begin() + static_cast<std::ptrdiff_t>(line.Begin - FDropped);
    QByteArray utf8(static_cast<qsizetype>(line.Length), Qt::Uninitialized);
    // A deque is not contiguous, so the bytes are copied out before decoding.
    std::copy(from, from + static_cast<std::ptrdiff_t>(line.Length), utf8.begin());
    return QString::fromUtf8(utf8);
}

std::int64_t TTraceLines::Time(int Row) const {
    return Row >= 0 && Row < Count() ? FLines[static_cast<std::size_t>(Row)].Ms : 0;
}

int TTraceLines::rowCount(const QModelIndex& Parent) const {
    // A flat list: rows have no children.
    return Parent.isValid() ? 0 : Count();
}

QVariant TTraceLines::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Role != Qt::DisplayRole) {
        return {};
    }
    return Text(Index.row());
}

TTraceList::TTraceList(QWidget* Parent) : QListView(Parent), FLines(new TTraceLines(this)) {
    setModel(FLines);
}

int TTraceList::CurrentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TTraceList::SetCurrentRow(int Row, QItemSelectionModel::SelectionFlags Command) {
    selectionModel()->setCurrentIndex(FLines->index(Row), Command);
}

QRect TTraceList::RowRect(int Row) const {
    return visualRect(FLines->index(Row));
}

} // namespace support
