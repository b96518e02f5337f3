// SPDX-License-Identifier: MIT
#pragma once
// A caption on a coloured panel that works as a button (the debug-window opener): the release of
// any mouse button over it, or Enter, Return or Space while it has the focus, emits clicked(). It
// takes the focus by Tab or by a click, and assistive technology sees a button that can be
// pressed.

#include <QLabel>

namespace ui {

class TClickPanel : public QLabel {
    Q_OBJECT

public:
    explicit TClickPanel(const QString& Text, QWidget* Parent = nullptr);

    // Pressed as by the user (assistive technology's press action): emits clicked().
    void Click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
};

} // namespace ui
