// The units the window shows speeds and heights in (km/h and metres, or mph
// and feet): the user's choice, remembered in the settings (section
// "Settings", entry "Units": 0 metric, 1 imperial). Files written keep SI
// units whatever is chosen.
//
// Threads: DisplayUnits from any thread (the telemetry line is made on the
// engine's); Load and Save on the window thread.
#pragma once
#include "gps/unit_text.h"

UnitSystem DisplayUnits();
void SetDisplayUnits(UnitSystem units);
// Reads the stored choice (metric when none) and makes it the current one.
void LoadDisplayUnits();
// Makes `units` current and stores it; false when the settings could not be
// written (the choice holds for this run).
bool SaveDisplayUnits(UnitSystem units);
