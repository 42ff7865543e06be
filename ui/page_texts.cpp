/*
 * Looks up each text of a fixed table in the catalogue and writes the pairs whose translation
 * differs as one JSON object.
 */
#include "page_texts.h"

#include "platform/script_string.h"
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

std::string PageTextsJson()
{
    std::string json = "{";
    for (const char* text : kPageTexts) {
        const std::string shown = AfxTranslate(text);
        if (shown == text)
            continue;
        // Size is 1 while only the brace is there, so skipped texts leave no stray comma.
        if (json.size() > 1)
            json += ",";
        json += ScriptString(text) + ":" + ScriptString(shown);
    }
    return json + "}";
}
