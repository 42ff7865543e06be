// Hostile texts through ScriptString, read back by a real JavaScript engine:
// as a literal in evaluated code, as JSON, and checked for what would end an
// inline <script> or a line of script.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <cctype>
#include <string>

#include "platform/script_string.h"

namespace
{
struct Case {
    // Also becomes the name of the test instance, so two rows must still differ after everything
    // but letters and digits is turned into '_'.
    const char* what;
    std::string text;
    std::string read_back; // what the page must see (broken UTF-8 replaced)
};

// Stands before kCases because the table's strings are built from it at start-up, and objects of
// one source file are initialised in order of definition.
const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Each broken byte counts for itself: the truncated "\xE4\xB8" must come back as two replacement
// characters, the encoded surrogate as three. The separator rows split their literals before "b",
// because a hex escape would otherwise take the b as one more digit.
const Case kCases[] = {
    {"empty", "", ""},
    {"double quotes", "say \"hi\"", "say \"hi\""},
    {"single quotes", "it's 'quoted'", "it's 'quoted'"},
    {"a backslash before a quote", "\\\"", "\\\""},
    {"trailing backslash", "C:\\clips\\", "C:\\clips\\"},
    {"closing a script element", "</script><script>alert(1)</script>",
     "</script><script>alert(1)</script>"},
    {"an HTML comment opener", "<!-- x", "<!-- x"},
    {"line separator U+2028",
     "a\xE2\x80\xA8"
     "b",
     "a\xE2\x80\xA8"
     "b"},
    {"paragraph separator U+2029",
     "a\xE2\x80\xA9"
     "b",
     "a\xE2\x80\xA9"
     "b"},
    {"newlines and tabs", "1\n2\r3\t4", "1\n2\r3\t4"},
    {"every other control character", std::string("\x01\x08\x0b\x0c\x1b\x1f\x7f"),
     std::string("\x01\x08\x0b\x0c\x1b\x1f\x7f")},
    {"an escape sequence as text", "\\u0041\\x41", "\\u0041\\x41"},
    {"Chinese text", "跟随车辆：放大到街道", "跟随车辆：放大到街道"},
    {"a character outside the BMP", "\xF0\x9F\x9A\x97", "\xF0\x9F\x9A\x97"},
    {"a lone continuation byte", "a\x80z", "a" + kReplacement + "z"},
    {"a truncated sequence at the end", "ab\xE4\xB8", "ab" + kReplacement + kReplacement},
    {"an overlong slash", "\xC0\xAF", kReplacement + kReplacement},
    {"an encoded surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    {"a byte that never occurs", "\xFF", kReplacement},
    {"script injection through a call", "\"); alert(1); (\"", "\"); alert(1); (\""},
};

class ScriptStringTest : public ::testing::TestWithParam<Case>
{
  protected:
    // Every test gets a fresh context, so a global such as "json" or a pending exception cannot
    // reach the next one.
    void SetUp() override { context_ = jsc_context_new(); }
    void TearDown() override { g_object_unref(context_); }

    // Evaluates `script`; "" and a failure when it throws.
    std::string Evaluate(const std::string& script)
    {
        JSCValue* v =
            jsc_context_evaluate(context_, script.data(), static_cast<gssize>(script.size()));
        // The exception belongs to the context and is not released here; the value v and the
        // string s below are the caller's and are.
        JSCException* e = jsc_context_get_exception(context_);
        std::string out;
        if (e) {
            ADD_FAILURE() << "script threw: " << jsc_exception_get_message(e) << "\n" << script;
            // Without this the exception would stay pending, and the next Evaluate in the same
            // test would report it again.
            jsc_context_clear_exception(context_);
        } else if (!jsc_value_is_string(v)) {
            ADD_FAILURE() << "not a string: " << script;
        } else {
            char* s = jsc_value_to_string(v);
            out = s;
            g_free(s);
        }
        g_object_unref(v);
        return out;
    }

    JSCContext* context_ = nullptr;
};

TEST_P(ScriptStringTest, TheScriptReadsTheTextBack)
{
    const Case& c = GetParam();
    // The literal brings its own quotes: it is put into the call below with nothing around it.
    const std::string literal = ScriptString(c.text);
    // As an argument of a call in evaluated code, the way the page's
    // functions are called.
    EXPECT_EQ(Evaluate("(function (a) { return a; })(" + literal + ")"), c.read_back);
    // As JSON, the way tables are handed to the page.
    JSCValue* json = jsc_value_new_string(context_, literal.c_str());
    jsc_context_set_value(context_, "json", json);
    // Drops only this function's reference; the context holds the value under its global name.
    g_object_unref(json);
    EXPECT_EQ(Evaluate("JSON.parse(json)"), c.read_back);
}

TEST_P(ScriptStringTest, NothingInTheLiteralEndsAScriptOrALine)
{
    const std::string literal = ScriptString(GetParam().text);
    // Without a raw '<' neither "</script>" nor "<!--" can appear, whatever follows it.
    EXPECT_EQ(literal.find('<'), std::string::npos) << literal;
    EXPECT_EQ(literal.find('\''), std::string::npos) << literal;
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos) << literal;
    EXPECT_EQ(literal.find("\xE2\x80\xA9"), std::string::npos) << literal;
    // Unsigned, because with a signed char the bytes of UTF-8 text would be negative and fail the
    // lower bound.
    for (unsigned char c : literal)
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "raw byte " << int(c) << " in " << literal;
    EXPECT_TRUE(g_utf8_validate(literal.data(), static_cast<gssize>(literal.size()), nullptr));
}

INSTANTIATE_TEST_SUITE_P(HostileTexts, ScriptStringTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest takes only letters, digits and underscores in a name:
                             // "line separator U+2028" becomes "line_separator_U_2028".
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
} // namespace
