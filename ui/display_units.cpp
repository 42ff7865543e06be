/*
 * Keeps the chosen units in one atomic, so a reader on another thread sees either the old or the
 * new choice. Loading and saving both go through SetDisplayUnits. Any stored number other than 1,
 * or none at all, loads as metric.
 */
#include "display_units.h"

#include <atomic>

#include "platform/profile.h"

namespace
{
const char kSection[] = "Settings";
const char kEntry[] = "Units";
std::atomic<int> current_units{static_cast<int>(UnitSystem::kMetric)};
} // namespace

UnitSystem DisplayUnits()
{
    return current_units.load() == static_cast<int>(UnitSystem::kImperial) ? UnitSystem::kImperial
                                                                           : UnitSystem::kMetric;
}

void SetDisplayUnits(UnitSystem units)
{
    current_units.store(static_cast<int>(units));
}

void LoadDisplayUnits()
{
    SetDisplayUnits(AfxGetProfileInt(kSection, kEntry, 0) == 1 ? UnitSystem::kImperial
                                                               : UnitSystem::kMetric);
}

bool SaveDisplayUnits(UnitSystem units)
{
    SetDisplayUnits(units);
    return AfxWriteProfileInt(kSection, kEntry, static_cast<int>(units));
}
