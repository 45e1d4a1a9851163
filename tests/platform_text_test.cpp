/*
 * Pins down the text helpers used for reading files: cutting lines, scanning words and numbers,
 * joining paths and loading whole files. TextScanner keeps a position that successful scans move
 * forward, so the calls in a test must follow the order of its text. A failed scan leaves the
 * destination alone, and the same item can then be tried another way.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model_test_files.h"
#include "platform/Files.h"
#include "platform/TextScanner.h"

namespace {

TEST(LineAt, CutsAtEachKindOfLineEndKeepingIt) {
    std::string_view text = "a\rb\r\nc\nd";
    std::vector<std::string_view> lines;
    // Stepping by the length of each piece works because the line end stays in it: the starts are
    // 0, 2, 5 and 7. An empty piece before the end would loop forever.
    for (size_t p = 0; p < text.size(); p += lines.back().size())
        lines.push_back(lineAt(text, p));
    EXPECT_EQ(lines, (std::vector<std::string_view>{"a\r", "b\r\n", "c\n", "d"}));
    EXPECT_EQ(lineAt("\n\r", 0), "\n"); // LF CR is two ends
    EXPECT_EQ(lineAt("x", 5), "");
}

TEST(TextScanner, SkipsBlanksTabsAndLineEndsBeforeEachItem) {
    TextScanner s(" \t\r\nKd\t 0.5  -2 +3e2\r\n");
    float r = 0, g = 0, b = 0;
    // Shares its first letter with the real word, so a partial match must not use up the K.
    EXPECT_FALSE(s.scanString("Ka"));
    EXPECT_TRUE(s.scanString("Kd"));
    EXPECT_TRUE(s.scanFloat(&r));
    EXPECT_TRUE(s.scanFloat(&g));
    EXPECT_TRUE(s.scanFloat(&b));
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(g, -2.0f);
    EXPECT_EQ(b, 300.0f);
    // The trailing CR LF counts as blank, so nothing is left to scan.
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_FALSE(s.scanFloat(&r));
    EXPECT_EQ(r, 0.5f);
}

TEST(TextScanner, Floats) {
    // The end field is the scanner's position afterwards. An exponent without digits is left
    // unread, so "1e" gives 1 and stops at 1. Values out of range still succeed, as infinity or
    // zero, while the words nan and inf are refused.
    struct Case {
        const char* text;
        bool ok;
        float value;
        size_t end;
    } cases[] = {
        {"1.25", true, 1.25f, 4},    {".5x", true, 0.5f, 2},        {"7.", true, 7.0f, 2},
        {"-0", true, -0.0f, 2},      {"1e", true, 1.0f, 1},         {"2E-1", true, 0.2f, 4},
        {"1e99", true, INFINITY, 4}, {"-1e99", true, -INFINITY, 5}, {"1e-99", true, 0.0f, 5},
        {"nan", false, 0, 0},        {"inf", false, 0, 0},          {"-", false, 0, 0},
        {".", false, 0, 0},          {"0x10", true, 0.0f, 1},       {"/2", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextScanner s(c.text);
        float v = 0;
        EXPECT_EQ(s.scanFloat(&v), c.ok);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(s.scanLocation(), c.end);
    }
}

TEST(TextScanner, IntegersWithAndWithoutDestination) {
    TextScanner s("f 1/2/3 -4//5 99999999999 x");
    int v = 0;
    EXPECT_TRUE(s.scanString("f"));
    // Peeking does not move the position, so the next scan still reads the 1.
    EXPECT_TRUE(s.peekInt());
    EXPECT_TRUE(s.scanInt(&v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(s.peekString("/"));
    EXPECT_TRUE(s.scanString("/"));
    // Without a destination the 2 is checked and skipped.
    EXPECT_TRUE(s.scanInt());
    EXPECT_TRUE(s.scanString("/"));
    EXPECT_TRUE(s.scanInt(&v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(s.scanInt(&v));
    EXPECT_EQ(v, -4);
    EXPECT_TRUE(s.scanString("/"));
    // The first slash of the pair is gone and the second is next, so this fails without using it
    // up, and the scan after it can still take it.
    EXPECT_FALSE(s.scanInt(&v)); // "/" is not a number
    EXPECT_EQ(v, -4);
    EXPECT_TRUE(s.scanString("/"));
    EXPECT_TRUE(s.scanInt(&v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(s.scanInt(&v));
    // 99999999999 does not fit in an int, so it is clamped to the maximum and still counts as
    // read.
    EXPECT_EQ(v, std::numeric_limits<int>::max());
    EXPECT_FALSE(s.peekInt());
    EXPECT_FALSE(s.scanInt());
    // The x is not a number, but it still keeps the scanner from being at its end.
    EXPECT_FALSE(s.isAtEnd());
}

TEST(TextScanner, RestOfLine) {
    // Blanks before the name are dropped and those after it are kept, since they may belong to the
    // name. The line end is never part of it, and a line with nothing but blanks fails.
    struct Case {
        const char* line;
        bool ok;
        const char* name;
    } cases[] = {
        {"newmtl  \t brick wall \r\n", true, "brick wall "},
        {"newmtl stone \n", true, "stone "},
        {"newmtl cr\r", true, "cr"},
        {"newmtl last", true, "last"},
        {"newmtl\r\n", false, ""},
        {"newmtl  \n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TextScanner s(c.line);
        ASSERT_TRUE(s.scanString("newmtl"));
        std::string name;
        EXPECT_EQ(s.scanRestOfLine(&name), c.ok);
        EXPECT_EQ(name, c.name);
    }
}

TEST(Files, PathComponents) {
    EXPECT_EQ(deletingLastPathComponent("/a/b/c.obj"), "/a/b");
    EXPECT_EQ(deletingLastPathComponent("/c.obj"), "/");
    // A bare file name has an empty folder, and joining onto an empty folder adds no slash, so the
    // two functions fit together for relative paths.
    EXPECT_EQ(deletingLastPathComponent("c.obj"), "");
    EXPECT_EQ(deletingLastPathComponent("/a/b/"), "/a");
    EXPECT_EQ(appendingPathComponent("/a/b", "img/t.png"), "/a/b/img/t.png");
    EXPECT_EQ(appendingPathComponent("/a/b/", "t.png"), "/a/b/t.png");
    EXPECT_EQ(appendingPathComponent("/", "t.png"), "/t.png");
    EXPECT_EQ(appendingPathComponent("", "t.png"), "t.png");
    EXPECT_EQ(appendingPathComponent("/a", "/etc/x"), "/a/etc/x"); // never escapes the folder root
}

TEST(Files, WholeFileOrNone) {
    TempDir dir;
    // The length of 14 keeps the text beyond the zero byte. The CR LF must also come back
    // unchanged.
    std::string text("one\r\ntwo\0three", 14);
    EXPECT_EQ(stringWithContentsOfFile(dir.write("t.txt", text)), text);
    // A missing file gives no value, which sets it apart from an empty one.
    EXPECT_EQ(stringWithContentsOfFile(dir.path("missing.txt")), std::nullopt);
}

} // namespace
