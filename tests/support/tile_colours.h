// The colour tools/make_mbtiles.py paints every tile of a zoom level with, so
// that a test can tell from a picture which level's tiles it shows.
#pragma once

namespace wayloom_test
{

struct LevelRgb {
    int r, g, b;
};

inline LevelRgb MbtilesLevelColour(int z)
{
    static const LevelRgb table[20] = {
        {230, 25, 75},  {60, 180, 75},   {255, 225, 25}, {0, 130, 200},   {245, 130, 48},
        {145, 30, 180}, {70, 240, 240},  {240, 50, 230}, {210, 245, 60},  {250, 190, 212},
        {0, 128, 128},  {220, 190, 255}, {170, 110, 40}, {128, 0, 0},     {170, 255, 195},
        {128, 128, 0},  {255, 215, 180}, {0, 0, 128},    {128, 128, 128}, {40, 40, 40}};
    return table[z % 20];
}

} // namespace wayloom_test
