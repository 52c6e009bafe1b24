/*
 * Checks which addresses are passed to the external opener program and in exactly what form.
 * FakeOpener installs a shell script as that program; the script logs its arguments to a file,
 * which the tests poll and compare. The program setting is process-wide, so it is reset after use.
 * Refusals and missing programs are checked through the returned result and the captured log.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/base/AtomicFile.h"
#include "engine/platform/UrlOpener.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

using namespace std::chrono_literals;

// A stand-in opener that appends "<argument count>|<first argument>" to a
// file, so a test sees exactly what the program was given.
class FakeOpener {
public:
    FakeOpener() : script((dir.Path() / "fake-open").string()), out((dir.Path() / "opened.txt").string()) {
        const std::string text = "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + out + "'\n";
        EXPECT_TRUE(AtomicFile::Write(script, text));
        ::chmod(script.c_str(), 0700);
        UrlOpener::SetProgram(script);
    }
    ~FakeOpener() { UrlOpener::ResetProgram(); }

    // Waits until `count` lines were written and returns them.
    std::vector<std::string> Lines(size_t count) const {
        // The script runs as its own process and may write after OpenUrl has returned, so the file
        // is read again from the start every 5 ms. After 10 seconds whatever is there is returned,
        // so a missing line shows up as a failed comparison and not as a hang.
        std::vector<std::string> lines;
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < limit) {
            lines.clear();
            std::ifstream in(out);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(5ms);
        }
        return lines;
    }

    // Declared before the two paths because members are initialised in declaration order and both
    // paths are built from dir.Path().
    test::TempDir dir;
    std::string script;
    std::string out;
};

}  // namespace

TEST(UrlOpener, AllowedAddressesReachTheOpenerAsOneUntouchedArgument) {
    FakeOpener opener;
    // The second address has an upper-case scheme, a space, quotes and shell substitutions. A
    // shell on the way would split it or run the touch command; the leading "1|" in the log proves
    // it arrived as a single argument.
    const std::vector<std::string> urls = {
        "https://127.0.0.1:48620/terms",
        "HTTP://127.0.0.1/a b'\"; $(touch pwned) `id` &",
        "mailto:support@tumbla.invalid",
    };
    for (size_t i = 0; i < urls.size(); ++i) {
        ASSERT_EQ(UrlOpener::OpenUrl(urls[i]), OpenResult::Started) << urls[i];
        opener.Lines(i + 1);  // one at a time keeps the file's order
    }
    const auto lines = opener.Lines(urls.size());
    ASSERT_EQ(lines.size(), urls.size());
    for (size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(lines[i], "1|" + urls[i]);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(UrlOpener, OtherSchemesAreRefusedWithALogLine) {
    FakeOpener opener;
    test::LogCapture log;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/", "--help",
                            "http:no-slashes", "", "smb://host/share"}) {
        EXPECT_EQ(UrlOpener::OpenUrl(url), OpenResult::Refused) << url;
    }
    EXPECT_EQ(UrlOpener::OpenUrl(std::string("http://a\0b", 10)), OpenResult::Refused);
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_EQ(UrlOpener::OpenUrl("https://127.0.0.1/after"), OpenResult::Started);
    // The log must hold just the accepted address, so a refused one that had reached the script
    // would show up here.
    EXPECT_EQ(opener.Lines(1), std::vector<std::string>{"1|https://127.0.0.1/after"});
}

TEST(UrlOpener, MissingOpenerIsALogLineAndNothingElse) {
    test::LogCapture log;
    // Two ways of being absent: an absolute path with no file behind it, then a bare name without
    // a folder.
    UrlOpener::SetProgram("/nonexistent/tumbla-xdg-open");
    EXPECT_EQ(UrlOpener::OpenUrl("https://127.0.0.1/"), OpenResult::ProgramMissing);
    UrlOpener::SetProgram("tumbla-no-such-opener-on-path");
    EXPECT_EQ(UrlOpener::OpenUrl("https://127.0.0.1/"), OpenResult::ProgramMissing);
    UrlOpener::ResetProgram();
    EXPECT_TRUE(log.Contains("is not installed"));
}

TEST(UrlOpener, MailIsOpenedAsAnEncodedMailtoAddress) {
    FakeOpener opener;
    ASSERT_EQ(UrlOpener::OpenMail("support@tumbla.invalid", "Hi & bye", "line 1\nline 2?"),
              OpenResult::Started);
    // Space, ampersand, newline and question mark become %20, %26, %0A and %3F, so text in the
    // subject or body can't start a new field of the address.
    EXPECT_EQ(opener.Lines(1),
              std::vector<std::string>{
                  "1|mailto:support@tumbla.invalid?subject=Hi%20%26%20bye&body=line%201%0Aline%202%3F"});
}

}  // namespace tumbla
