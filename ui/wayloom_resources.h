// The main window's resources: dialog template 102, menu 130, icon 128.
#pragma once

// Registers them with the framework's resource tables (which take their own
// lock). Once, on the start-up thread before the dialog is created; later
// calls replace the same entries.
void RegisterWayloomResources();
