// The program driven as a person would: commands posted to its main
// window whenever its loop runs out of work, the in-window questions
// answered from the panel's buttons, the open dialogs scripted.
#include "app.h"
#include "cut.h"
#include "diskfree.h"
#include "session.h"

#include <oidtree.h>
#include <pollkit.h>
#include <profile.h>

#include "winsnapshot.h"
#include <snapshot_expect.h>
#include "wintest.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using mibforge::app;

// Binary mode keeps the CR LF pairs and the exact length of the files the program writes.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The sample MIB files come from the shared folder, which the environment can move; without the
// variable a fixed path is used.
std::string sharedMib(const char* name) {
    const char* shared = std::getenv("HUBDESK_SHARED_DIR");
    return std::string(shared ? shared : "/work/shared") + "/mibs/" + name;
}

// A title as the title line shows it.
std::string shown(const char* text) {
    // Tests compare a stored string with the title read from the window, where a control character
    // has become a blank. The cast matters because isprint is undefined for negative values, which
    // a plain char can hold.
    std::string out = text;
    for (char& ch : out)
        if (!std::isprint(static_cast<unsigned char>(ch)))
            ch = ' ';
    return out;
}

// The branch to cut, wide at arc 99, has 60 children and a neighbour on either side. That lets a
// test see that the whole branch goes, that other and after stay, and where the tree moves its
// selection.
std::string wideModule() {
    std::string m = "WIDE-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI;\n"
                    "other OBJECT IDENTIFIER ::= { enterprises 98 }\n"
                    "wide OBJECT IDENTIFIER ::= { enterprises 99 }\n"
                    "after OBJECT IDENTIFIER ::= { enterprises 100 }\n";
    for (int i = 1; i <= 60; ++i)
        m += "s" + std::to_string(i) + " OBJECT IDENTIFIER ::= { wide " + std::to_string(i) + " }\n";
    return m + "END\n";
}

// What the panel showed when it waited for an answer.
struct Asked {
    std::string title, text;
    std::string totalObjects, currentObject, percent;
};

// Runs the real WinMain on the test's own thread and feeds it from queues. Whenever the message
// loop has nothing left to do, next() answers a pending question or runs one step, and with both
// done it posts Exit. Tests fill steps_, answers_ and files_ first, call run(), and check
// afterwards what the steps stored in local variables.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.str();
        dict_ = dir_ + "/MIBS.DBD";
        oidbook::setDefaultDataPath(dir_);
        // Stands in for the file dialog. The request is recorded even when no file is queued, and
        // an empty queue acts like Cancel.
        mibforge::setOpenDialog([this](HWND, const mibforge::OpenRequest& request, std::string* chosen) {
            requests_.push_back(request);
            if (files_.empty())
                return false;
            *chosen = files_.front();
            files_.pop_front();
            return true;
        });
    }
    void TearDown() override {
        // The dialog hook captures this fixture, and the hooks and paths are shared by the
        // process, so they are reset before the fixture goes away.
        mibforge::setOpenDialog(nullptr);
        mibforge::setFreeSpaceProbe(nullptr);
        oidbook::setDefaultDataPath("");
        oidbook::setDatabasePath("");
    }

    int run(const std::string& commandLine) {
        // The callback stays installed only while the program runs. WinMain returns when its loop
        // ends, so everything a step captured by reference in the test is still alive.
        wintest::onStarved([this] { return next(); });
        // WinMain takes a writable, zero-terminated command line, so the text is copied into a
        // buffer of its own.
        std::vector<char> cmd(commandLine.begin(), commandLine.end());
        cmd.push_back(0);
        int code = mibforge::WinMain(GetModuleHandle(nullptr), 0, cmd.data(), SW_SHOWNORMAL);
        wintest::onStarved(nullptr);
        return code;
    }

    static std::string field(int id) { return wintest::text(mibforge::mainChild(id)); }
    static std::string panelField(int id) { return wintest::text(GetDlgItem(app().panel->window(), id)); }
    static HWND tree() { return mibforge::mainChild(kTreeId()); }
    static int kTreeId() { return mibforge::kIdTree; }
    // A posted command is handled after the current step has returned to the loop. Its effects
    // therefore belong in a later step, not in the lines after the call.
    static void post(int command) { PostMessage(app().main, WM_COMMAND, static_cast<WPARAM>(command), 0); }
    // Sent rather than posted, so the tree has handled the message when this returns and the
    // detail fields can be read at once.
    static void show(const char* name) { SendMessage(tree(), OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>(name)); }

    // The loop ran out of work: answer a waiting question, or take the
    // next step of the script, or end the program.
    bool next() {
        // Without a main window there is nobody to post to, and false tells the caller that no
        // work was added.
        if (!app().main)
            return false;
        // A pending question comes before the next step, since the command that asked it is still
        // running. With several steps queued, the next one starts after the answer.
        if (app().panel && app().panel->waiting()) {
            asked_.push_back({field(mibforge::kIdTitleLine), field(mibforge::kIdMessageLine),
                              panelField(mibforge::kIdTotalObjectsField), panelField(mibforge::kIdCurrentObjectField),
                              panelField(mibforge::kIdPercentText)});
            if (!answers_.empty()) {
                auto answer = answers_.front();
                // The answer leaves the queue before it runs, so it is used once even if it queues
                // something itself.
                answers_.pop_front();
                answer();
                return true;
            }
            // OK where it is offered, else Log for a warning.
            HWND ok = GetDlgItem(app().main, mibforge::kBtnOk);
            // This default lets a test script only the answers it cares about; ordinary questions,
            // such as the one before a Cut, get OK here.
            post(IsWindowEnabled(ok) ? mibforge::kBtnOk : mibforge::kBtnLog);
            return true;
        }
        if (!steps_.empty()) {
            auto step = steps_.front();
            steps_.pop_front();
            step();
            return true;
        }
        // An exhausted script ends the program, so a test needs no closing step of its own.
        post(mibforge::kCmdExit);
        return true;
    }

    // Adds a file through Add Mib.
    void addMib(const std::string& path) {
        steps_.push_back([this, path] {
            // The path is queued when the step runs, not when addMib() is called, so the dialog
            // opened by this command finds its own file at the front.
            files_.push_back(path);
            post(mibforge::kCmdAddMib);
        });
    }

    bool asked(const std::string& title) const {
        for (const auto& a : asked_)
            if (a.title == title)
                return true;
        return false;
    }

    std::string dump() {
        std::string out, error;
        EXPECT_TRUE(mibforge::dumpDatabase(dict_, &out, &error)) << error;
        return out;
    }

    // Pictures for the documentation go to MIBFORGE_DOCS_DIR when it is
    // set, else into the test's own folder.
    std::string picture(const char* name) const {
        // A variable that is set but empty counts as unset.
        const char* docs = std::getenv("MIBFORGE_DOCS_DIR");
        return (docs && *docs ? std::string(docs) : dir_) + "/" + name;
    }

    wintest::Session session_;
    testkit::TempDir tmp_{"mibforge_program"};
    std::string dir_, dict_;
    std::deque<std::string> files_;
    std::vector<mibforge::OpenRequest> requests_;
    std::deque<std::function<void()>> steps_;
    std::deque<std::function<void()>> answers_;
    std::vector<Asked> asked_;
};

// One long run covers the whole path: create the database, compile two standard MIBs, cut a branch
// of a third module, compile a broken one, and page both log files. The steps copy what the
// windows show into locals, and the checks follow once the program has ended.
TEST_F(ProgramTest, AScriptedSessionCompilesBrowsesCutsAndPagesTheFiles) {
    std::string wide = dir_ + "/WIDE.MIB";
    std::ofstream(wide) << wideModule();
    std::string bad = dir_ + "/BAD.MIB";
    // The closing brace is left out on purpose, to bring up the syntax error.
    std::ofstream(bad) << "BAD-MIB DEFINITIONS ::= BEGIN\nfoo OBJECT IDENTIFIER ::= { enterprises 7 \nEND\n";

    wintest::answerNextBox(IDYES); // "Create a new Database ...?"
    std::string sysName, sysId, sysSyntax, sysAccess, sysStatus, afterCut, viewerCaption, errText;
    std::string finalPercent;
    int historyPages = 0, added = 0;
    bool closeRefused = false, resizeRefused = false, forwardDisabledAtEnd = false;

    // At the pass-1 question of the first compile: closing and resizing
    // are refused while it runs.
    answers_.push_back([&] {
        RECT before, after;
        GetWindowRect(app().main, &before);
        // Sent messages are handled before the call returns, so the refusal's title can be read
        // straight away. Each refusal shows its own string, 23 for closing and 22 for resizing.
        SendMessage(app().main, WM_SYSCOMMAND, SC_CLOSE, 0);
        closeRefused = IsWindow(app().main) && field(mibforge::kIdTitleLine) == mibforge::stringText(23);
        SendMessage(app().main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        GetWindowRect(app().main, &after);
        resizeRefused = field(mibforge::kIdTitleLine) == mibforge::stringText(22) && before.right == after.right &&
                        before.bottom == after.bottom;
        // A scripted answer replaces the default one, so it has to press OK itself or the compile
        // would wait on.
        post(mibforge::kBtnOk);
    });
    addMib(sharedMib("RFC1213-MIB.txt"));
    addMib(sharedMib("RFC1271-MIB.txt"));
    // Runs after both standard MIBs have compiled, because steps wait until no question is open
    // and the loop is idle. The percentage and the added count therefore belong to the second
    // file.
    steps_.push_back([&] {
        show("sysDescr");
        sysName = field(mibforge::kIdNameField);
        sysId = field(mibforge::kIdIdentifierField);
        sysSyntax = field(mibforge::kIdSyntaxField);
        sysAccess = field(mibforge::kIdAccessField);
        sysStatus = field(mibforge::kIdStatusField);
        finalPercent = panelField(mibforge::kIdPercentText);
        added = std::atoi(panelField(mibforge::kIdAddedField).c_str());
        EXPECT_TRUE(hubwin::saveWindowPng(app().main, picture("mibforge-main.png")));
        EXPECT_TRUE(wintest::textsFit(app().main));
    });
    addMib(wide);
    addMib(bad);
    // The Cut acts on the selected node, so wide is shown first. Its confirmation falls to the
    // default OK in next().
    steps_.push_back([&] {
        show("wide");
        post(mibforge::kCmdCut);
    });
    steps_.push_back([&] {
        afterCut = field(mibforge::kIdNameField);
        post(mibforge::kCmdViewError);
    });
    steps_.push_back([&] {
        viewerCaption = wintest::text(app().viewer->window());
        errText = wintest::text(GetDlgItem(app().viewer->window(), mibforge::kIdViewerEdit));
        post(mibforge::kCmdViewHistory);
    });
    steps_.push_back([&] {
        HWND viewer = app().viewer->window();
        historyPages = 1;
        // Paging ends when Forward is disabled; the limit of 100 keeps a button that never turns
        // off from hanging the test.
        while (IsWindowEnabled(GetDlgItem(viewer, mibforge::kBtnForward)) && historyPages < 100) {
            SendMessage(viewer, WM_COMMAND, mibforge::kBtnForward, 0);
            ++historyPages;
        }
        forwardDisabledAtEnd = !IsWindowEnabled(GetDlgItem(viewer, mibforge::kBtnForward));
        // Going back one page puts the viewer in the middle of the file for the picture.
        SendMessage(viewer, WM_COMMAND, mibforge::kBtnBack, 0);
        EXPECT_TRUE(hubwin::saveWindowPng(app().main, picture("mibforge-viewer.png")));
        EXPECT_TRUE(wintest::textsFit(viewer));
    });

    ASSERT_EQ(run(dict_), 0);

    ASSERT_FALSE(wintest::boxes().empty());
    EXPECT_EQ(wintest::boxes()[0].text, "Create a new Database " + dict_ + " ?");
    // The counters moved: totals at the end of pass 1, records after it.
    ASSERT_FALSE(asked_.empty());
    EXPECT_EQ(asked_[0].text, "Pass 1 has completed - continue?");
    // At this question pass 1 has counted the objects but pass 2 has stored none, so the total is
    // already large and the current number is still 0.
    EXPECT_GT(std::atoi(asked_[0].totalObjects.c_str()), 150);
    EXPECT_EQ(asked_[0].currentObject, "0");
    EXPECT_EQ(finalPercent, "100% Complete") << "after RFC1271-MIB";
    EXPECT_GT(added, 50);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(resizeRefused);
    EXPECT_TRUE(asked(mibforge::stringText(19))) << "the Cut asks first";
    EXPECT_TRUE(asked(mibforge::stringText(14))) << "the broken module's syntax error";

    EXPECT_EQ(sysName, "sysDescr");
    EXPECT_EQ(sysId, "1.3.6.1.2.1.1.1");
    EXPECT_EQ(sysSyntax, "OctetString");
    EXPECT_EQ(sysAccess, "Read Only");
    EXPECT_EQ(sysStatus, "Mandatory");
    EXPECT_EQ(afterCut, "other") << "after cutting 1.3.6.1.4.1.99 the tree shows 1.3.6.1.4.1.98";

    std::string db = dump();
    EXPECT_NE(db.find(" sysDescr "), std::string::npos);
    EXPECT_NE(db.find(" etherStatsPkts "), std::string::npos);
    // The blanks around the name match the whole word, so neither a longer name nor part of one
    // can satisfy or spoil the check.
    EXPECT_EQ(db.find(" wide "), std::string::npos);
    EXPECT_EQ(db.find(" s60 "), std::string::npos);
    EXPECT_NE(db.find(" after "), std::string::npos);

    std::string his = readFile(dir_ + "/MIBS.HIS");
    EXPECT_NE(his.find("Successfully cut branch from 1.3.6.1.4.1.99"), std::string::npos);
    std::string lowerDir = dir_;
    for (char& ch : lowerDir)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(viewerCaption, lowerDir + "/mibs.err") << "the caption is the path in lower case";
    EXPECT_NE(errText.find("syntax error"), std::string::npos) << errText;
    EXPECT_GE(historyPages, 2) << his.size() << " bytes of history";
    EXPECT_TRUE(forwardDisabledAtEnd);
    EXPECT_EQ(app().exitCode, 0);

    // The second Add Mib offers the last MIB by its name in its folder, so
    // that the dialog's list shows it.
    std::vector<const mibforge::OpenRequest*> adds;
    // The recorder takes the requests of every open dialog, so they are sorted out by title before
    // the second one is examined.
    for (const auto& r : requests_)
        if (r.title == "Open MIB for Compiling")
            adds.push_back(&r);
    ASSERT_GE(adds.size(), 2u);
    const mibforge::OpenRequest& second = *adds[1];
    ASSERT_GE(second.filters.size(), 2u);
    EXPECT_EQ(second.filters[0], "Last MIB");
    EXPECT_EQ(second.filters[1], "RFC1213-MIB.txt");
    EXPECT_EQ(second.file, "RFC1213-MIB.txt");
    EXPECT_EQ(second.directory, fs::path(sharedMib("RFC1213-MIB.txt")).parent_path().string());
}

// Two cuts of the same branch fail, one for lack of disk space and one by Cancel, and the dump
// taken beforehand must match the one afterwards.
TEST_F(ProgramTest, LowDiskSpaceOrCancelLeavesTheDatabaseAsItWasAndCloseIsRefusedDuringACut) {
    std::string wide = dir_ + "/WIDE.MIB";
    std::ofstream(wide) << wideModule();
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    mibforge::HeadlessPanel headless;
    // Compiling without the window puts the branch in place, so the run itself starts with the
    // database already filled.
    ASSERT_TRUE(mibforge::compileFiles(dict_, {wide}, &headless, hubclock::localNow(), nullptr, &error));
    std::string before = dump();

    RECT rectBefore{}, rectAfter{};
    bool survived = false;
    steps_.push_back([&] {
        // The probe reports one kilobyte less than the Cut demands, the largest value that must
        // still be refused.
        mibforge::setFreeSpaceProbe([](const std::string&, uint64_t* kb) {
            *kb = mibforge::kCutMinFreeKb - 1;
            return true;
        });
        show("wide");
        post(mibforge::kCmdCut);
    });
    steps_.push_back([&] {
        mibforge::setFreeSpaceProbe(nullptr);
        show("wide");
        GetWindowRect(app().main, &rectBefore);
        // OK to the question, then, while the Cut runs: close, maximize
        // and Cancel.
        answers_.push_back([] {
            post(mibforge::kBtnOk);
            PostMessage(app().main, WM_SYSCOMMAND, SC_CLOSE, 0);
            PostMessage(app().main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            post(mibforge::kBtnCancel);
        });
        post(mibforge::kCmdCut);
    });
    steps_.push_back([&] {
        // The step itself shows that the program is still there after the close request; its size
        // is compared with the one from before the Cut.
        survived = IsWindow(app().main);
        GetWindowRect(app().main, &rectAfter);
    });

    ASSERT_EQ(run(dict_), 0);
    EXPECT_TRUE(survived);
    EXPECT_EQ(rectAfter.right - rectAfter.left, rectBefore.right - rectBefore.left);
    EXPECT_EQ(rectAfter.bottom - rectAfter.top, rectBefore.bottom - rectBefore.top);
    int failures = 0, lowDisk = 0;
    for (const auto& a : asked_) {
        // A true comparison adds 1, so the sums count questions by title. The low-space case shows
        // its own question and the failure report as well, hence one and two.
        failures += a.title == shown(mibforge::stringText(25));
        lowDisk += a.title == shown(mibforge::stringText(36));
    }
    EXPECT_EQ(lowDisk, 1);
    EXPECT_EQ(failures, 2) << "both cuts report that they failed";
    EXPECT_EQ(dump(), before);
    std::string his = readFile(dir_ + "/MIBS.HIS");
    EXPECT_NE(his.find("Failed to cut branch 1.3.6.1.4.1.99"), std::string::npos);
}

// Both contents are paged to the end and back. The first checks that pages begin on line starts,
// the second that a line longer than a page does not hold the viewer in place.
TEST_F(ProgramTest, TheViewerPagesWholeLinesAndNeverSticksOnALongLine) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    struct Case {
        const char* what;
        std::string content;
        int pages;
    } cases[] = {
        {"20000 bytes of 100-byte lines", "", 3},
        {"one line longer than a page", std::string(10000, 'x') + "\r\nend\r\n", 2},
    };
    for (int i = 0; i < 200; ++i) {
        char line[101];
        std::snprintf(line, sizeof line, "line %03d %089d\r\n", i, 0);
        cases[0].content += line;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The program appends its banner of about 50 bytes to this.
        std::ofstream(dir_ + "/MIBS.HIS", std::ios::binary) << c.content;
        std::vector<uint64_t> offsets;
        std::string firstAfterBack;
        bool backDisabledAtStart = false;
        steps_.push_back([&] { post(mibforge::kCmdViewHistory); });
        steps_.push_back([&] {
            HWND viewer = app().viewer->window();
            HWND edit = GetDlgItem(viewer, mibforge::kIdViewerEdit);
            offsets.push_back(app().viewer->offset());
            // The limit on the count ends the loop if the offset stops moving while Forward stays
            // enabled.
            while (IsWindowEnabled(GetDlgItem(viewer, mibforge::kBtnForward)) && offsets.size() < 10) {
                SendMessage(viewer, WM_COMMAND, mibforge::kBtnForward, 0);
                offsets.push_back(app().viewer->offset());
            }
            while (IsWindowEnabled(GetDlgItem(viewer, mibforge::kBtnBack)))
                SendMessage(viewer, WM_COMMAND, mibforge::kBtnBack, 0);
            backDisabledAtStart = app().viewer->offset() == 0;
            firstAfterBack = wintest::text(edit).substr(0, 8);
        });
        ASSERT_EQ(run(dict_), 0);
        EXPECT_EQ(static_cast<int>(offsets.size()), c.pages);
        // Strictly growing offsets mean that each Forward made progress, also inside the line of
        // 10000 characters.
        for (size_t k = 1; k < offsets.size(); ++k)
            EXPECT_GT(offsets[k], offsets[k - 1]);
        EXPECT_TRUE(backDisabledAtStart);
        EXPECT_EQ(firstAfterBack, c.content.substr(0, 8));
        if (c.pages == 3) {
            EXPECT_EQ(offsets[1], 8000u) << "the last line of a page shows again at the top of the next";
            EXPECT_EQ(offsets[2], 16000u);
        }
        // Each case is a full run of the program, so recorded boxes are dropped before the next
        // one.
        wintest::clearBoxes();
    }
}

TEST_F(ProgramTest, FailuresEndWithANonzeroStatus) {
    // Protected mode alone, with neither Standard nor Enhanced mode set, is what the program
    // refuses.
    hubwin::setWinFlags(WF_PMODE);
    EXPECT_EQ(run(""), 1);
    // The flags are global, so they are put back before the checks, where a failing ASSERT would
    // leave the function early.
    hubwin::setWinFlags(WF_PMODE | WF_CPU486 | WF_ENHANCED | WF_80x87);
    ASSERT_NE(wintest::lastBox(), nullptr);
    EXPECT_EQ(wintest::lastBox()->text, "Requires 'Standard Mode' or '386 Enhanced Mode'");
    EXPECT_EQ(wintest::lastBox()->caption, "Warning");
}

TEST_F(ProgramTest, FailedCompileSetUpsGiveTheirPoolMarksBack) {
    std::string wide = dir_ + "/WIDE.MIB";
    std::ofstream(wide) << wideModule();
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    // With the dictionary renamed the database cannot be opened, so the compiles queued below fail
    // during set-up.
    steps_.push_back([this] { fs::rename(dict_, dict_ + ".away"); });
    // More failed set-ups than the pool has marks.
    for (int i = 0; i < mibforge::pool::kMaxMarks + 1; ++i)
        addMib(wide);
    // The two start values differ, so the comparison at the end fails if the steps never ran.
    int blocks = -1, blocksAfter = -2;
    steps_.push_back([&] {
        fs::rename(dict_ + ".away", dict_);
        // Taken after the failed attempts and before the good one, so it is the level to which the
        // last compile must return. If failures had used up the marks, that compile could get none
        // and its blocks would stay.
        blocks = mibforge::pool::blockCount();
    });
    addMib(wide);
    steps_.push_back([&] { blocksAfter = mibforge::pool::blockCount(); });
    ASSERT_EQ(run(dict_), 0);
    int refused = 0;
    for (const auto& a : asked_)
        refused += a.title == mibforge::stringText(11);
    EXPECT_EQ(refused, mibforge::pool::kMaxMarks + 1);
    EXPECT_EQ(blocksAfter, blocks) << "the compile's memory was released by its mark";
    oidbook::Node node;
    oidbook::setDatabasePath(dict_);
    // s60 is the last object of the module, so finding it shows that the final compile stored
    // everything through to the end.
    EXPECT_TRUE(oidbook::findByName("s60", node));
}

TEST_F(ProgramTest, ATreeThatCannotReadTheDatabaseAfterACompileEndsTheProgramWithAFailure) {
    std::string wide = dir_ + "/WIDE.MIB";
    std::ofstream(wide) << wideModule();
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    // At the pass-1 question the dictionary goes away: the compile still
    // stores through its open task, the tree's reload then fails.
    answers_.push_back([this] {
        fs::remove(dict_);
        post(mibforge::kBtnOk);
    });
    addMib(wide);
    EXPECT_EQ(run(dict_), 1);
    EXPECT_TRUE(asked(mibforge::stringText(20)));
    ASSERT_FALSE(asked_.empty());
    // The last question of the run must be the one about the tree, after which the program ends
    // with status 1.
    EXPECT_EQ(asked_.back().text, mibforge::stringText(21));
}

// The name on the command line has no folder, so it is looked up in the data path that SetUp()
// pointed at the temporary folder.
TEST_F(ProgramTest, ACommandLineNameWithoutAFolderIsOpenedFromTheDataDirectory) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    bool opened = false;
    std::string menuState;
    steps_.push_back([&] {
        opened = app().databaseOpen && app().path == dict_;
        HMENU menu = GetMenu(app().main);
        // With a database open the menu changes over: Open is grayed and Add Mib can be chosen.
        opened = opened && (GetMenuState(menu, mibforge::kCmdOpen, MF_BYCOMMAND) & MF_GRAYED) &&
                 !(GetMenuState(menu, mibforge::kCmdAddMib, MF_BYCOMMAND) & MF_GRAYED);
    });
    ASSERT_EQ(run("MIBS.DBD"), 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(wintest::boxes().empty()) << "no dialog, no question";
    EXPECT_TRUE(requests_.empty());
}

TEST_F(ProgramTest, AMissingFileAnsweredNoLeavesTheMenusAsTheyWere) {
    // The command line names a file that does not exist, so the program offers to create it. After
    // No, nothing may be created and the menus stay in their state without a database.
    wintest::answerNextBox(IDNO);
    bool openEnabled = false, addGrayed = false;
    steps_.push_back([&] {
        HMENU menu = GetMenu(app().main);
        openEnabled = !(GetMenuState(menu, mibforge::kCmdOpen, MF_BYCOMMAND) & MF_GRAYED);
        addGrayed = GetMenuState(menu, mibforge::kCmdAddMib, MF_BYCOMMAND) & MF_GRAYED;
    });
    ASSERT_EQ(run(dict_), 0);
    EXPECT_TRUE(openEnabled);
    EXPECT_TRUE(addGrayed);
    EXPECT_FALSE(fs::exists(dict_));
}

TEST_F(ProgramTest, ThePanelShowsTheShareStoredInTextAndBar) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    struct Case {
        uint32_t total, current;
        const char* text;
        int per1000; // of the bar's width
    } const cases[] = {
        {1000, 700, "70% Complete", 700},
        {1000, 1000, "100% Complete", 1000},
        {0, 5, "0% Complete", 0},
        {4000000000u, 3000000000u, "75% Complete", 750},
    };
    std::vector<std::pair<std::string, int>> seen;
    int width = 0;
    steps_.push_back([&] {
        width = app().panel->barWidth();
        for (const auto& c : cases) {
            mibforge::Progress p;
            p.storing = true;
            p.total = c.total;
            p.current = c.current;
            // The panel is refreshed directly, without a compile, and both the text and the bar
            // are read back before the next row overwrites them.
            app().panel->refresh(mibforge::kRefreshCount, p);
            seen.emplace_back(panelField(mibforge::kIdPercentText), app().panel->barFilled());
        }
    });
    ASSERT_EQ(run(dict_), 0);
    ASSERT_GT(width, 0);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].text) << i;
        // The bar's length is rounded down: a width of 333 at 700 per thousand gives 233. The
        // product is formed in 64 bits before the division.
        EXPECT_EQ(seen[i].second, static_cast<int>(static_cast<int64_t>(width) * cases[i].per1000 / 1000)) << i;
    }
}

// The flag word is sent to the main window as if the tree had selected a node. With neither the
// read nor the write bit the access is None, and 0x0002 alone shows that a node without a status
// bit reads as Optional.
TEST_F(ProgramTest, TheDetailsSayAccessAndStatusOfTheSelectedNode) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    struct Case {
        LONG flags;
        const char* access;
        const char* status;
    } const cases[] = {
        {0x0001 | 0x0004, "Read Only", "Mandatory"},
        {0x0002, "Write Only", "Optional"},
        {0x0003 | 0x0008, "Read/Write", "Obsolete"},
        {0x0001 | 0x0200, "Read Only", "Deprecated"},
        {0x0100 | 0x0040, "None", "Optional"},
    };
    std::vector<std::pair<std::string, std::string>> seen;
    steps_.push_back([&] {
        for (const auto& c : cases) {
            SendMessage(app().main, OIDBOOK_FLAGS, 0, static_cast<LPARAM>(c.flags));
            seen.emplace_back(field(mibforge::kIdAccessField), field(mibforge::kIdStatusField));
        }
    });
    ASSERT_EQ(run(dict_), 0);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].access) << i;
        EXPECT_EQ(seen[i].second, cases[i].status) << i;
    }
}

TEST_F(ProgramTest, AMaximizedViewerFillsTheWindowAndRestoresBesideTheTree) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    bool treeHidden = false, filled = false, treeBack = false, detailsStayHidden = false, besideTree = false;
    int usersBefore = 0, usersMaximized = 0;
    // Opening the viewer is a step of its own, because the posted command is handled only after
    // the step returns.
    steps_.push_back([] { post(mibforge::kCmdViewHistory); });
    steps_.push_back([&] {
        HWND viewer = app().viewer->window();
        usersBefore = pollkit::databaseUsers();
        SendMessage(viewer, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        // Maximizing hides the details along with the tree, and the count of database users must
        // drop by one while they are away.
        usersMaximized = pollkit::databaseUsers();
        RECT client;
        GetClientRect(app().main, &client);
        treeHidden = !IsWindowVisible(tree());
        RECT w;
        GetWindowRect(viewer, &w);
        filled = w.right - w.left == client.right && w.bottom - w.top == client.bottom;
        SendMessage(viewer, WM_SYSCOMMAND, SC_RESTORE, 0);
        treeBack = IsWindowVisible(tree()) && IsWindowVisible(mibforge::mainChild(mibforge::kIdTitleLine));
        // After the restore the viewer still takes the place of the details, so the tree and the
        // title line come back but the details do not.
        detailsStayHidden = !IsWindowVisible(mibforge::mainChild(mibforge::kIdDetailsBox));
        RECT t;
        GetWindowRect(tree(), &t);
        GetWindowRect(viewer, &w);
        besideTree = w.left >= t.right;
    });
    ASSERT_EQ(run(dict_), 0);
    EXPECT_TRUE(treeHidden);
    EXPECT_TRUE(filled);
    EXPECT_EQ(usersMaximized, usersBefore - 1) << "the details' database use ends while maximized";
    EXPECT_TRUE(treeBack);
    EXPECT_TRUE(detailsStayHidden);
    EXPECT_TRUE(besideTree);
}

TEST_F(ProgramTest, AltXEndsTheProgram) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    bool laterStepRan = false;
    // Bit 29 of lParam is the context code, set while Alt is held down, which makes this X an
    // Alt+X.
    steps_.push_back([] { PostMessage(app().main, WM_SYSKEYDOWN, 'X', static_cast<LPARAM>(1) << 29); });
    // This step would run if the loop ran out of work after the key, so its flag tells an ending
    // by Alt+X from the normal Exit at the end of the script.
    steps_.push_back([&] { laterStepRan = true; });
    EXPECT_EQ(run(dict_), 0);
    EXPECT_FALSE(laterStepRan);
}

TEST_F(ProgramTest, CancelWithNothingRunningEndsTheProgram) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    bool laterStepRan = false;
    // During a Cut the same button stops the work; here nothing is running, so it closes the
    // program before the next step can be reached.
    steps_.push_back([] { post(mibforge::kBtnCancel); });
    steps_.push_back([&] { laterStepRan = true; });
    EXPECT_EQ(run(dict_), 0);
    EXPECT_FALSE(laterStepRan);
}

TEST_F(ProgramTest, TheSameFileViewedTwiceClosesAndAnEmptyIdentifierCutsNothing) {
    std::string error;
    ASSERT_TRUE(mibforge::createDatabase(dict_, &error)) << error;
    std::string before = dump();
    // The start values are the opposite of the expected ones, so a step that never ran cannot pass
    // for a good result.
    bool shownFirst = false, shownSecond = true;
    steps_.push_back([] { post(mibforge::kCmdViewHistory); });
    steps_.push_back([&] {
        shownFirst = app().viewer->visible();
        post(mibforge::kCmdViewHistory);
    });
    steps_.push_back([&] {
        shownSecond = app().viewer->visible();
        // The Cut takes its branch from this field, so clearing the field stands for having
        // nothing selected. It must stop before the confirmation, which is why no question is
        // recorded.
        SetWindowText(mibforge::mainChild(mibforge::kIdIdentifierField), "");
        post(mibforge::kCmdCut);
    });
    ASSERT_EQ(run(dict_), 0);
    EXPECT_TRUE(shownFirst);
    EXPECT_FALSE(shownSecond);
    EXPECT_TRUE(asked_.empty()) << "no confirmation for an empty identifier";
    EXPECT_EQ(dump(), before);
}

} // namespace
