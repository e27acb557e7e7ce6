/*
 * Exercises the profile (INI) calls against real files: lookup and defaults, truncation and name
 * lists, edits that keep the rest of a file, whole-file replacement, and caching of reads. The
 * fixture points HUBDESK_WINDIR at a folder below a temporary directory, and bare file names
 * resolve there. Tests plant a file with writeFile, which bypasses the profile code, then go
 * through the API and check either the returned text or the raw bytes on disk. Because writeFile
 * acts behind the API's back, it also plays the other program that changes a profile.
 */
#include <gtest/gtest.h>
#include <tempdir.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "windows.h"

namespace {

// Each test gets a windows directory of its own under a temporary folder.
class ProfileTest : public ::testing::Test {
protected:
    // Only the variable is set here; the windows folder itself does not exist until writeFile or a
    // profile write makes it.
    void SetUp() override {
        dir_ = tmp_.str();
        setenv("HUBDESK_WINDIR", (dir_ + "/windows").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("HUBDESK_WINDIR");
    }
    // A relative name lands in the windows folder, an absolute one is used as it is. Binary mode
    // keeps line ends exactly as the test spells them, and an existing file is truncated and
    // rewritten in place.
    void writeFile(const std::string& path, const std::string& text) {
        std::string full = path[0] == '/' ? path : dir_ + "/windows/" + path;
        (void)!system(("mkdir -p '" + dir_ + "/windows'").c_str());
        std::ofstream(full, std::ios::binary) << text;
    }
    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Also checks that the returned count equals the length of the text. Pass a section and a key:
    // with either null the result is a list with NULs inside, and strlen would stop at the first
    // name.
    std::string get(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR file) {
        char buf[256];
        int n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file);
        EXPECT_EQ(n, static_cast<int>(strlen(buf)));
        return buf;
    }
    testkit::TempDir tmp_{"hubwin-profile"};
    std::string dir_;
};

// The planted file has two [OpenView] sections with the same key; the first one wins, so
// "shadowed" must never come back.
TEST_F(ProfileTest, SectionsAndKeysCompareWithoutCaseAndDefaultsComeExactlyAsGiven) {
    writeFile("ov.ini",
              "; the platform's file\r\n[OpenView]\r\nip_address = 10.1.2.3 \r\n"
              "BackgroundInterval=7\r\nSrcAddrFileName=\"C:\\names.txt\"\r\nEmpty=\r\n"
              "[OpenView]\r\nip_address=shadowed\r\n");
    EXPECT_EQ(get("Openview", "IP_ADDRESS", "0.0.0.0", "ov.ini"), "10.1.2.3");
    EXPECT_EQ(get("OPENVIEW", "srcaddrfilename", "", "ov.ini"), "C:\\names.txt");
    EXPECT_EQ(get("OpenView", "missing", " ", "ov.ini"), " ");  // a blank default stays
    EXPECT_EQ(get("windows", "device", ",,,", "ov.ini"), ",,,");
    // A key that is present but has no value gives the empty string, not the default; as an
    // integer it likewise gives 0 rather than the default 1.
    EXPECT_EQ(get("OpenView", "Empty", "x", "ov.ini"), "");
    EXPECT_EQ(GetPrivateProfileInt("openview", "backgroundinterval", 1, "ov.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("openview", "absent", 1, "ov.ini"), 1u);
    EXPECT_EQ(GetPrivateProfileInt("openview", "ip_address", 1, "ov.ini"), 10u);
    EXPECT_EQ(GetPrivateProfileInt("openview", "Empty", 1, "ov.ini"), 0u);
    // A file that does not exist (even one named " ") gives the defaults.
    EXPECT_EQ(get("OpenView", "BackgroundInterval", "1", " "), "1");
    EXPECT_EQ(GetPrivateProfileInt("OpenView", "BackgroundInterval", 1, " "), 1u);
}

TEST_F(ProfileTest, WinIniLivesInTheWindowsDirectoryAndAbsolutePathsAreUsedAsGiven) {
    writeFile("WIN.INI", "[OpenView]\novinistring=" + dir_ + "/elsewhere/ov.ini\n");
    char path[256];
    ASSERT_GT(GetProfileString("openview", "OVINISTRING", " ", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), dir_ + "/elsewhere/ov.ini");
    // Nothing has made the "elsewhere" folder at this point, so the write has to create it as well
    // as the file.
    ASSERT_TRUE(WritePrivateProfileString("Openview", "DefaultDataPath", "/data", path));
    EXPECT_EQ(get("OPENVIEW", "defaultdatapath", "", path), "/data");
    char windir[256];
    EXPECT_EQ(GetWindowsDirectory(windir, sizeof windir), strlen(windir));
    EXPECT_EQ(std::string(windir), dir_ + "/windows");
}

TEST_F(ProfileTest, ValuesAreCutToTheBufferAndListsEndWithTwoNuls) {
    writeFile("a.ini", "[one]\nk1=abcdef\nk2=x\n[two]\n");
    char buf[4];
    // Four bytes hold three characters and the NUL; the count returned is that of the characters
    // copied, 3.
    EXPECT_EQ(GetPrivateProfileString("one", "k1", "", buf, sizeof buf, "a.ini"), 3);
    EXPECT_STREQ(buf, "abc");
    char list[32];
    int n = GetPrivateProfileString("one", nullptr, "", list, sizeof list, "a.ini");
    // Each name counts with its own NUL, the closing one does not: "k1" and "k2" give 3 + 3 = 6.
    // The comparison takes 7 bytes to include that last NUL, and needs explicit lengths because a
    // plain C string would end after "k1".
    EXPECT_EQ(n, 6);
    EXPECT_EQ(std::string(list, 7), std::string("k1\0k2\0\0", 7));
    n = GetPrivateProfileString(nullptr, nullptr, "", list, sizeof list, "a.ini");
    EXPECT_EQ(std::string(list, static_cast<size_t>(n) + 1), std::string("one\0two\0\0", 9));
}

TEST_F(ProfileTest, WritesReplaceAddAndDeleteKeepingTheRestOfTheFile) {
    writeFile("w.ini", "; keep me\n[Alpha]\nOne=1\nTwo=2\n\n[Beta]\nX=y\n");
    std::string path = dir_ + "/windows/w.ini";
    ASSERT_TRUE(WritePrivateProfileString("ALPHA", "one", "uno", "w.ini"));
    ASSERT_TRUE(WritePrivateProfileString("alpha", "Three", "3", "w.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Gamma", "New", "n", "w.ini"));
    // A null value deletes the key; further down, a null key deletes the whole section.
    ASSERT_TRUE(WritePrivateProfileString("Alpha", "Two", nullptr, "w.ini"));
    // The existing key keeps its spelling "One" although it was written as "one". "Three" goes in
    // before the blank line that closes [Alpha], the new section follows a blank line at the end,
    // and the LF line ends of the input come out as CRLF.
    EXPECT_EQ(readFile(path),
              "; keep me\r\n[Alpha]\r\nOne=uno\r\nThree=3\r\n\r\n[Beta]\r\nX=y\r\n\r\n[Gamma]\r\nNew=n\r\n");
    ASSERT_TRUE(WritePrivateProfileString("beta", nullptr, nullptr, "w.ini"));
    EXPECT_EQ(get("Beta", "X", "gone", "w.ini"), "gone");
    EXPECT_EQ(get("Gamma", "New", "", "w.ini"), "n");
}

TEST_F(ProfileTest, AWriteReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    writeFile("WIN.INI", "[intl]\nsDate=/\n");
    std::string path = dir_ + "/windows/WIN.INI";
    struct stat before{}, after{};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(WriteProfileString("intl", "sTime", ":"));
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the old one's name
    EXPECT_EQ(readFile(path), "[intl]\r\nsDate=/\r\nsTime=:\r\n");
    int entries = 0;
    DIR* d = opendir((dir_ + "/windows").c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++entries;
    closedir(d);
    EXPECT_EQ(entries, 1);
    // The windows directory is made when the first write needs it.
    unsetenv("HUBDESK_WINDIR");
    // Neither "fresh" nor "win" exists yet, so the write must make both levels.
    setenv("HUBDESK_WINDIR", (dir_ + "/fresh/win").c_str(), 1);
    ASSERT_TRUE(WriteProfileString("windows", "device", "PS,pscript,LPT1:"));
    char device[80];
    GetProfileString("windows", "device", ",,,", device, sizeof device);
    EXPECT_STREQ(device, "PS,pscript,LPT1:");
}

// A profile read again and again, unchanged, is read from the disk once;
// a change to it (by another program too) is seen at the next read.
TEST_F(ProfileTest, AnUnchangedProfileIsReadFromMemory) {
    writeFile("WIN.INI", "[intl]\nsDate=/\n");
    // Older than the coarse file times, as a settled WIN.INI is.
    std::string path = dir_ + "/windows/WIN.INI";
    (void)!system(("touch -d '-1 minute' '" + path + "'").c_str());
    char buf[16];
    GetProfileString("intl", "sDate", "", buf, sizeof buf);
    // The count is taken after one read has loaded the file, so the fifty reads that follow must
    // add nothing to it.
    long reads = hubwin::profileFileReads();
    for (int i = 0; i < 50; ++i) {
        GetProfileString("intl", "sDate", "", buf, sizeof buf);
        ASSERT_STREQ(buf, "/");
    }
    EXPECT_EQ(hubwin::profileFileReads(), reads);
    // Changed in place by another program: its size and time tell.
    writeFile("WIN.INI", "[intl]\nsDate=.\nsTime=:\n");
    // The new text is longer than the old, 23 bytes against 15, so the size alone gives the change
    // away even if the file times were too coarse to differ.
    GetProfileString("intl", "sDate", "", buf, sizeof buf);
    EXPECT_STREQ(buf, ".");
    // Our own write is seen at once.
    WriteProfileString("intl", "sDate", "-");
    GetProfileString("intl", "sDate", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "-");
}

}  // namespace
