// The map page's own texts (its controls' labels and titles, its alert) in
// the window's language, as the table the page's setPageTexts takes: a JSON
// object of {"text as written": "translation"}, only the texts a catalogue
// translates ("{}" when none does). Any thread.
#pragma once
#include <string>

std::string PageTextsJson();
