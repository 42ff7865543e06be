// Writes the seek bar's bitmap resources "<id>.bmp" into the folder given as
// the only argument. Exit status 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <string>

#include "make_slider_bitmaps.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_slider_bitmaps <output folder>\n");
        return 1;
    }
    for (const SliderBitmapRecipe& rc : slider_bitmap_recipes()) {
        const std::string path = std::string(argv[1]) + "/" + std::to_string(rc.id) + ".bmp";
        const std::vector<uint8_t> bytes = encode_slider_bitmap(rc);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "make_slider_bitmaps: cannot create %s\n", path.c_str());
            return 1;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "make_slider_bitmaps: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
