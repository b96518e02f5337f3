// SPDX-License-Identifier: MIT
#pragma once
// How the window's own kinds of control present themselves to assistive technology: the values
// grid as a table of its cells, the device grid as a table of the devices shown under its
// titles, the clickable panel as a button.

class QWidget;

namespace ui {

class TStringGrid;

// Installs the interfaces once per program; every constructor of those controls calls it.
void InstallAccessibleInterfaces();

// Drops an interface that was made for Widget while its base class was still being built (Qt
// asks for interfaces while it builds widgets): that one is the plain widget's. The next query
// makes the control's own. Called at the end of the constructors.
void ForgetEarlyInterface(QWidget* Widget);

// Tells assistive technology that the device grid's current cell took the focus (or was
// selected), naming the cell of the grid's own interface.
void AnnounceCurrentCell(TStringGrid* Grid, bool Focus);

} // namespace ui
