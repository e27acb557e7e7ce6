/*
 * Checks the text functions against exact results: formatting with its returned count, bounded
 * copies, comparisons with and without case, and lowering in place. The last test also switches
 * the flags GetWinFlags reports, which outlive the call, and so sets an enhanced mode again before
 * it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "hubwin.h"
#include "windows.h"

namespace {

TEST(Wsprintf, TakesLongsAsThirtyTwoBitsAndFormatsAsTheSystemDid) {
    char buf[1100];
    LONG count = -5;
    DWORD big = 4000000000u;
    EXPECT_EQ(wsprintf(buf, "%ld\t%s\t%lu", count, "row", big), 17);
    EXPECT_STREQ(buf, "-5\trow\t4000000000");
    WORD m = 7, d = 4, y = 99;
    // A precision of 2 pads with zeros, so 7 prints as 07.
    wsprintf(buf, "%2.2u/%2.2u/%2.2u  %2.2u:%2.2u", m, d, y, 9, 5);
    EXPECT_STREQ(buf, "07/04/99  09:05");
    wsprintf(buf, "%d Ring %3s|%-4d|%04X|%c|100%%", 2, "A", 12, 0xBEEF, 'z');
    EXPECT_STREQ(buf, "2 Ring   A|12  |BEEF|z|100%");
    // Never more than 1024 bytes, the NUL included.
    std::string longText(2000, 'x');
    // The 2000 characters are cut to 1023 and the NUL, so "tail" never gets in.
    EXPECT_EQ(wsprintf(buf, "%s%s", longText.c_str(), "tail"), 1023);
    EXPECT_EQ(strlen(buf), 1023u);
}

TEST(Strings, CopiesAreBoundedAndComparisonsFollowTheirCase) {
    char buf[8];
    lstrcpyn(buf, "Reception Failure.", sizeof buf);
    EXPECT_STREQ(buf, "Recepti");
    EXPECT_EQ(lstrlen(buf), 7);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcmpi("FEROMenu", "feromenu"), 0);
    EXPECT_NE(lstrcmp("FEROMenu", "feromenu"), 0);
    char path[] = "C:\\MIB\\RFC1213.MIB";
    EXPECT_STREQ(AnsiLower(path), "c:\\mib\\rfc1213.mib");
    EXPECT_TRUE(GetWinFlags() & WF_ENHANCED);
    hubwin::setWinFlags(0);
    EXPECT_EQ(GetWinFlags() & (WF_STANDARD | WF_ENHANCED), 0u);
    hubwin::setWinFlags(WF_PMODE | WF_ENHANCED);
}

}  // namespace
