// The text form in which a coordinate reaches the map page: the float widened
// to double and printed with "%f" (116.404f gives "116.403999").
// Pure; any thread.
#pragma once
#include <string>

std::string FormatCoordinate(float degrees);
