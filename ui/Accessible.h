#pragma once
// How the window's own kinds of control present themselves to assistive technology: the values
// grid as a table of its cells, the clickable panel as a button.

class QWidget;

// Installs the interfaces once per program; every constructor of those controls calls it.
void InstallAccessibleInterfaces();

// Drops an interface that was made for Widget while its base class was still being built (Qt
// asks for interfaces while it builds widgets): that one is the plain widget's. The next query
// makes the control's own. Called at the end of the constructors.
void ForgetEarlyInterface(QWidget* Widget);
