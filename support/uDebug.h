// SPDX-License-Identifier: MIT
#pragma once
// The debug window: the trace of the whole session (hex frames of every exchange, decoded measured
// values), up to MaxLi lines and kMaxTextBytes of text, each with the time it came. It copies the
// current line or the whole trace to the clipboard and saves the trace to a file that a replay can
// stand the station up from. The program start makes one, hidden, and hands it to the main window,
// which it outlives. GUI thread only.

#include <QString>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>

#include "link/TraceFile.h"

class QMenu;
class QAction;
class QTimer;

namespace support {

class TTraceList;

class TfDebug : public QWidget {
    Q_OBJECT

public:
    explicit TfDebug(QWidget* Parent = nullptr);

    // Appends a line stamped with the program clock's time, then drops the oldest lines beyond
    // MaxLi. The newest line stays in view unless the user scrolled back.
    void Add(const QString& S);
    void Copy1Click();      // current (focused) line to the clipboard, plain text, no line end
    void CopyAll1Click();   // the whole trace, as Save trace writes it, to the clipboard
    void SaveTrace1Click(); // asks for a file name and saves the trace there
    void FormCreate();      // the cap: MaxLi = kMaxLines
    void FormResize();      // keeps the newest line in view
    void FormClose();       // hides the window; the trace stays
    // Texts of the menu, the list's name and the save dialog, in the language in force (the
    // application's translators; at every QEvent::LanguageChange).
    void Retranslate();

    // The trace file's text: header (program, the device last talked to) and every line with its
    // time stamp.
    std::string TraceText() const;
    // Writes TraceText to FileName; false with Error when it cannot.
    bool SaveTrace(const QString& FileName, QString& Error) const;

    TTraceList* lst1;      // the lines, oldest first
    QMenu* pm1;            // context menu of the list
    QAction* Copy1;        // "Copy"
    QAction* CopyAll1;     // "Copy all"
    QAction* SaveTrace1;   // "Save trace…"
    int MaxLi = kMaxLines; // most lines kept

    static constexpr int ItemHeight = 13;
    static constexpr int kMaxLines = 100'000; // a long session of polls
    // The text kept: at most 3 MiB (the oldest lines go), the last hour or so of polls. Bounds
    // the memory of a long session: each line costs its text and about 70 bytes more.
    static constexpr std::size_t kMaxTextBytes = 3U << 20U;

    // For the trace file's header: the program that writes it, and the device it talked to.
    std::string Program = "welkor-zidav-rs";
    std::optional<wlink::TTraceIdentity> Identity;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    bool FFollow = true;  // the list shows its end and follows new lines
    QTimer* FScrollTimer; // scrolls to the end at the next turn of the event loop
};

} // namespace support
