/*
 * Checks that printableText turns control bytes and malformed UTF-8 into visible escapes, and that
 * a message sent through systemLog to stderr gets the same treatment.
 */
#include <gtest/gtest.h>

#include "platform/SystemLog.h"

namespace {

TEST(SystemLog, BytesATerminalWouldActOnAreEscaped) {
    // Valid UTF-8 passes unchanged, while each refused byte becomes \x and two lowercase hex
    // digits, so a bad sequence of two bytes gives two escapes.
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"plain text, 100%", "plain text, 100%"},
        {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb1", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8e\xb1"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\there", "tab\\x09here"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},                                        // C1 control sequence introducer
        {"\xff\xfe junk \xc3", "\\xff\\xfe junk \\xc3"},         // no UTF-8, or cut short
        {"\xc0\xaf \xed\xa0\x80", "\\xc0\\xaf \\xed\\xa0\\x80"}, // overlong, surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
}

TEST(SystemLog, QuotedFileContentStaysOneHarmlessLine) {
    testing::internal::CaptureStderr();
    systemLog("Loader Error: unreadable number in \"%s\"", "v 1 \x1b]0;owned\x07 2\n3");
    // The newline inside the quoted text is escaped, so the only real one ends the message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Loader Error: unreadable number in \"v 1 \\x1b]0;owned\\x07 2\\x0a3\"\n");
}

} // namespace
