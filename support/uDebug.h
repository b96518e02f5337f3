#pragma once
// The debug window: the newest trace lines of the program (hex frames of every exchange, decoded
// measured values). It keeps only as many lines as its list shows at once and copies the current
// line to the clipboard. One instance, fDebug, lives from start-up to the end. GUI thread only.

#include <QWidget>

class QListWidget;
class QMenu;
class QAction;

class TfDebug : public QWidget {
public:
    explicit TfDebug(QWidget* Parent = nullptr);

    // Appends a line, then trims the oldest lines so that at most MaxLi remain.
    void Add(const QString& S);
    void Copy1Click(); // current (focused) line to the clipboard, plain text, no line end
    void FormCreate(); // recompute MaxLi
    void FormResize(); // recompute MaxLi
    void FormClose();  // empties the list; the window is hidden, not destroyed

    QListWidget* lst1; // the lines, oldest first
    QMenu* pm1;        // context menu of the list
    QAction* Copy1;    // "Copy"
    int MaxLi = 0;     // most lines kept: list height / item height - 1

    static constexpr int ItemHeight = 13;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
};

// The program's one debug window (set by the program start, and by tests).
extern TfDebug* fDebug;
