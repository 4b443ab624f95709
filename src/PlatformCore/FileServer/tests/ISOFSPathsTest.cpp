/*
 * Runs a table of client paths through ISOFSResolvePath and hands each result to
 * ISOFSValidatePath, as resolving alone does not decide whether a path is accepted. It works on
 * strings only, with no card and no state kept between cases.
 */
#include "FileServer/ISOFSPaths.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

const std::string kRoot = "\\\\CFCARD";
const std::string kLogs = "\\\\CFCARD\\LOGS";

// A raw path from a client against its current directory: the resolved path,
// or "" when the result is refused.
struct Case {
    const char* what;
    std::string current;
    // A std::string, not a char pointer, because some cases carry a NUL. Their literals need the s
    // suffix too: without it "A\0B" would end at the NUL and become the valid name A.
    std::string raw;
    std::string expected;
};

// An absolute path ignores the current directory; any other is joined to it. From \\CFCARD\A,
// ..\..\x reaches the root with the first step and leaves the volume with the second, so it is
// refused, not held at the root.
const Case kCases[] = {
    {"a name joins the current directory", kLogs, "file.txt", "\\\\CFCARD\\LOGS\\FILE.TXT"},
    {"dot-backslash is the same", kLogs, ".\\file.txt", "\\\\CFCARD\\LOGS\\FILE.TXT"},
    {"an absolute path is upper-cased", kLogs, "\\\\cfcard\\a", "\\\\CFCARD\\A"},
    {"the volume itself", kLogs, "\\\\CFCARD", kRoot},
    {"dot is the current directory", kLogs, ".", kLogs},
    {"dot-backslash alone too", kLogs, ".\\", kLogs},
    {"dot-dot climbs one level", kLogs, "..", kRoot},
    {"dot-dot then a name", "\\\\CFCARD\\A", "..\\LOGS", kLogs},
    {"dot and dot-dot inside an absolute path", kRoot, "\\\\CFCARD\\A\\.\\..\\B", "\\\\CFCARD\\B"},
    {"dot-dot above the volume root", kRoot, "..", ""},
    {"two levels up from one below the root", "\\\\CFCARD\\A", "..\\..\\x", ""},
    {"slashes climb like backslashes", kRoot, "A/../../x", ""},
    {"mixed separators cannot climb out either", kRoot, "A\\../..\\x", ""},
    {"an absolute path climbing out", kRoot, "\\\\CFCARD\\..\\OTHER", ""},
    {"mixed separators stay as they are", kRoot, "data/logs\\a.txt", "\\\\CFCARD\\DATA/LOGS\\A.TXT"},
    {"trailing backslash on the volume", kRoot, "\\\\CFCARD\\", ""},
    {"trailing backslash on a folder", kRoot, "\\\\CFCARD\\LOGS\\", ""},
    {"trailing slash", kRoot, "LOGS/", ""},
    {"another volume that begins alike", kRoot, "\\\\CFCARDX\\A", ""},
    {"another volume", kRoot, "\\\\OTHER\\A", ""},
    {"empty path", kLogs, "", ""},
    {"a tab", kRoot, "A\tB", ""},
    {"the byte 0x80", kRoot, "A\x80", ""},
    {"the byte 0xA0", kRoot, "A\xA0", ""},
    {"DEL", kRoot, "A\x7F", ""},
    {"a NUL is a character, not the end", kRoot, "A\0B"s, ""},
    {"a NUL right after a valid name", kRoot, "FILE.TXT\0"s, ""},
    {"the byte 0xE9 is printable", kRoot, "caf\xE9", "\\\\CFCARD\\CAF\xE9"},
    {"only ASCII letters change case", kRoot, "\xE9t\xE9", "\\\\CFCARD\\\xE9T\xE9"},
    {"wildcards are plain characters", kRoot, "*.t?t", "\\\\CFCARD\\*.T?T"},
};

TEST(ISOFSPaths, ResolvesAndValidatesLikeTheServer)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string resolved = ISOFSResolvePath(c.current, c.raw);
        const bool valid = ISOFSValidatePath(resolved);
        // For a refused path only the verdict counts. The resolved text is not fixed by the test,
        // just printed when the path is wrongly accepted.
        if (c.expected.empty()) {
            EXPECT_FALSE(valid) << "resolved to " << resolved;
        } else {
            EXPECT_TRUE(valid);
            EXPECT_EQ(resolved, c.expected);
        }
    }
}

}  // namespace
