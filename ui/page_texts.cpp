#include "page_texts.h"

#include <cstdio>

#include "platform/translate.h"

namespace
{
// The texts the map page and our map library write, as written.
const char* const kPageTexts[] = {
    "放大",
    "缩小",
    "地图",
    "显示地图",
    "轮廓",
    "只显示内置的世界轮廓",
    "收起鹰眼",
    "展开鹰眼",
    "GPS轨迹已经加载完成！",
    "跟随",
    "跟随车辆：放大到街道",
    "全部",
    "显示整条轨迹",
    "地图图块无法加载",
    "起",
    "终",
};
} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string PageTextsJson()
{
    std::string json = "{";
    for (const char* text : kPageTexts) {
        const std::string shown = AfxTranslate(text);
        if (shown == text)
            continue;
        if (json.size() > 1)
            json += ",";
        json += JsonString(text) + ":" + JsonString(shown);
    }
    return json + "}";
}
