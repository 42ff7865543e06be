/*
 * Formats one coordinate through a 64-byte stack buffer, which holds even the largest float's 39
 * integer digits.
 */
#include "coordinate_text.h"

#include <cstdio>

std::string FormatCoordinate(float degrees)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(degrees));
    return text;
}
