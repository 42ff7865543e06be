// The one way text from outside reaches a page's script as data.
#pragma once
#include <string>
#include <string_view>

// `text` as a double-quoted string literal that is at once valid JSON and
// valid JavaScript, and stays a literal wherever the page puts it: in a call
// evaluated in the page, in a served script file, or inside an inline
// <script>. Broken UTF-8 becomes U+FFFD (the page would refuse the script);
// quotes, backslashes, control characters and DEL, U+2028 and U+2029 (line
// ends in older JavaScript), '<' (so "</script>" and "<!--" cannot end or
// open anything) and '\'' (so the literal also survives single-quoted
// attributes) are written as escapes. Pure function; any thread.
std::string ScriptString(std::string_view text);
