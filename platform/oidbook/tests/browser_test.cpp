/*
 * Runs the browser inside a real dialog and checks the lines it shows and the messages it sends.
 * makeDatabase() builds a small database on disk, openDialog() creates the dialog whose procedure
 * makes and roots the browser, and lines() and clickLine() then read and click the list inside it.
 * Messages land in received(), a process-wide list that has to be cleared before the picks being
 * counted. The database must be chosen or opened before openDialog(), because rooting reads it
 * during WM_INITDIALOG.
 */
#include "browser.h"
#include "dialog_template.h"
#include "profile.h"
#include "snapshot_expect.h"
#include "wintest.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Arcs = std::vector<uint32_t>;

constexpr int kBrowserId = 180;

// What the dialog got from the browser, with the payloads copied while
// they were valid.
struct Received {
    UINT msg;
    WPARAM wParam;
    std::string name;
    std::vector<int32_t> longs; // the whole 48-long identifier buffer
    LONG value;
};
std::vector<Received>& received() {
    static std::vector<Received> r;
    return r;
}
HWND& browser() {
    static HWND b = 0;
    return b;
}

// Creates the browser as the alarm dialog does: shown without activation,
// then rooted by name.
BOOL CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        browser() = OIDBOOKNEWBROWSER(dlg, GetModuleHandle(nullptr), kBrowserId, 350, 60, 260, 200, "rmon");
        if (browser()) {
            EXPECT_FALSE(IsWindowVisible(browser())) << "the dialog shows it";
            ShowWindow(browser(), SW_SHOWNA);
            SendMessage(browser(), OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("rmon"));
        }
        // FALSE keeps the dialog manager from setting the keyboard focus itself.
        return FALSE;
    case OIDBOOK_NAME:
        received().push_back({msg, wParam, reinterpret_cast<const char*>(lParam), {}, 0});
        return TRUE;
    case OIDBOOK_IDENTIFIER: {
        auto* oid = reinterpret_cast<const int32_t*>(lParam);
        // All 48 longs are copied, not just the counted arcs, so that a test can check the unused
        // tail for zeros.
        received().push_back({msg, wParam, "", std::vector<int32_t>(oid, oid + oidbook::kOidLongs), 0});
        return TRUE;
    }
    case OIDBOOK_DESCRIPTION:
    case OIDBOOK_SYNTAX:
    case OIDBOOK_FLAGS:
        received().push_back({msg, wParam, "", {}, static_cast<LONG>(lParam)});
        return TRUE;
    }
    return FALSE;
}

// A node to store. parent is the dotted identifier of a node already in the database and arc the
// number added to it: "1.3.6.1.2.1" with 16 becomes 1.3.6.1.2.1.16. Rows must therefore list a
// parent before its children.
struct NodeSpec {
    const char* parent;
    uint32_t arc;
    const char* name;
    uint16_t type;
    uint16_t flags;
};
// The RMON branch, stored out of arc order; mgmt comes with a new database.
const NodeSpec kNodes[] = {
    {"1.3.6.1.2", 1, "mib-2", 0, 0},
    {"1.3.6.1.2.1", 16, "rmon", 0, 0},
    {"1.3.6.1.2.1.16", 3, "alarm", 0, 0},
    {"1.3.6.1.2.1.16", 1, "statistics", 0, 0},
    {"1.3.6.1.2.1.16.1", 20, "etherStatsOwner", 8, oidbook::kFlagRead | oidbook::kFlagWrite},
    {"1.3.6.1.2.1.16.1", 5, "etherStatsPkts", 4, oidbook::kFlagRead | oidbook::kFlagMandatory},
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        received().clear();
        browser() = 0;
        dir_ = tmp_.str();
    }
    void TearDown() override {
        // Destroying the dialog takes the browser, its child window, with it. The two paths reset
        // below are process-wide and would otherwise send the next test to this one's folder.
        if (dialog_)
            DestroyWindow(dialog_);
        oidbook::setDatabasePath("");
        oidbook::setDefaultDataPath("");
    }

    // A new database in its own folder; withRmon adds the branch above.
    std::string makeDatabase(const std::string& folder, bool withRmon) {
        fs::create_directories(dir_ + "/" + folder);
        std::string dict = dir_ + "/" + folder + "/DBMIB.DBD";
        // The dictionary is 816 bytes: a 6-byte signature and 810 zeros. The temporary stream
        // closes at the end of the statement, so the file is complete before open() reads it.
        std::ofstream(dict, std::ios::binary) << std::string("V3.00\x1A", 6) << std::string(810, '\0');
        VistaTask task;
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method returns a
        // string.
        EXPECT_EQ(oidbook::open(dict, vista::OpenMode::Shared, true, &task), 0);
        if (withRmon)
            for (const auto& n : kNodes)
                addNode(&task, n);
        oidbook::close(&task);
        return dict;
    }

    // Stores the node, connects it to its parent and marks the parent as
    // having children, as the compiler leaves them.
    static void addNode(VistaTask* task, const NodeSpec& spec) {
        oidbook::MibInfo parent;
        ASSERT_TRUE(parent.setOid(spec.parent));
        unsigned char buf[vista::kMibInfoSize];
        // The packed image doubles as the search key: the identifier lies at its start, so nothing
        // else needs to be filled in to find the parent.
        parent.pack(buf);
        ASSERT_EQ(d_keyfind(vista::OID_CODE, buf, task, 0), 0) << spec.name;
        ASSERT_EQ(d_recread(buf, task, 0), 0);
        parent.unpack(buf);
        // The flag is added to the record just read, not to the one built for the search; writing
        // the latter back would wipe the parent's name and links.
        parent.flags |= oidbook::kFlagChild;
        parent.pack(buf);
        ASSERT_EQ(d_recwrite(buf, task, 0), 0);
        // The parent's address is taken while it is still the current record, because d_fillnew()
        // below makes the new node current.
        DB_ADDR parentAddr = 0;
        d_crget(&parentAddr, task, 0);

        oidbook::MibInfo node;
        ASSERT_TRUE(node.setOid(std::string(spec.parent) + "." + std::to_string(spec.arc)));
        node.setName(spec.name);
        node.parent = parentAddr;
        node.types = spec.type;
        // Each node added here carries kFlagParent on top of its own flags, so a comparison with
        // NodeSpec::flags has to mask that bit out.
        node.flags = static_cast<uint16_t>(spec.flags | oidbook::kFlagParent);
        node.pack(buf);
        ASSERT_EQ(d_fillnew(vista::MIB_INFO, buf, task, 0), 0);
        DB_ADDR nodeAddr = 0;
        d_crget(&nodeAddr, task, 0);
        // d_setor() makes the current record the owner of the set, and d_connect() adds the
        // current record to that owner's set. The parent is therefore made current for the first
        // call and the node for the second; without the switch back the parent would be connected
        // instead of the node.
        ASSERT_EQ(d_crset(&parentAddr, task, 0), 0);
        ASSERT_EQ(d_setor(vista::SIBLINGS, task, 0), 0);
        ASSERT_EQ(d_crset(&nodeAddr, task, 0), 0);
        ASSERT_EQ(d_connect(vista::SIBLINGS, task, 0), 0);
    }

    void openDialog() {
        wintest::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 420, 165,
                                         "Create Alarm", 8, "Arial");
        t.item(0x82, 6, 8, 120, 8, 106, SS_LEFT, "Pick the variable to watch:");
        t.item(0x80, 6, 140, 44, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK");
        // WM_INITDIALOG is handled within this call, so browser() is already filled in, or 0 on
        // failure, when it returns.
        dialog_ = CreateDialogIndirect(GetModuleHandle(nullptr), t.data(), 0, DialogProc);
        ASSERT_NE(dialog_, 0);
        ShowWindow(dialog_, SW_SHOWNA);
        wintest::pumpUntilIdle();
    }

    // The list box lies two levels down: child 1 of the browser is a window that has the list box
    // as its own child 1.
    HWND list() const { return GetDlgItem(GetDlgItem(browser(), 1), 1); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessage(list(), LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[256] = {};
            SendMessage(list(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    // A click in the middle of the line, as the user picks it.
    void clickLine(int line, bool twice = false) {
        int h = static_cast<int>(SendMessage(list(), LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(h, 0);
        wintest::click(list(), 40, line * h + h / 2);
        // Windows delivers a double click as an ordinary click followed by WM_LBUTTONDBLCLK, so
        // the line is selected first and the messages of that pick arrive too.
        if (twice)
            wintest::send(list(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(40, line * h + h / 2));
        wintest::pumpUntilIdle();
    }

    wintest::Session session_;
    testkit::TempDir tmp_{"browser_test"};
    std::string dir_;
    HWND dialog_ = 0;
};

TEST_F(BrowserTest, SitsInTheDialogRootedAtTheNamedNode) {
    oidbook::setDatabasePath(makeDatabase("a", true));
    openDialog();
    ASSERT_NE(browser(), 0);
    EXPECT_EQ(GetParent(browser()), dialog_);
    EXPECT_EQ(GetDlgCtrlID(browser()), kBrowserId);
    EXPECT_TRUE(IsWindowVisible(browser()));
    RECT r;
    GetWindowRect(browser(), &r);
    POINT at{r.left, r.top};
    // GetWindowRect() answers screen coordinates, while the position given at creation is relative
    // to the dialog's client area.
    ScreenToClient(dialog_, &at);
    EXPECT_EQ(at.x, 350);
    EXPECT_EQ(at.y, 60);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 200);
    // alarm was stored before statistics, yet the lines follow the arcs, 1 before 3. "-" marks an
    // open node and "+" a closed one that has children.
    EXPECT_EQ(lines(), (std::vector<std::string>{"- rmon (16)", "   + statistics (1)", "     alarm (3)"}));
    EXPECT_TRUE(received().empty()) << "rooting selects nothing";

    // Rooting again elsewhere, then back.
    EXPECT_EQ(SendMessage(browser(), OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("statistics")), 1);
    // Arcs are compared as numbers, 5 before 20; sorting them as text, or keeping the stored
    // order, would put 20 first.
    EXPECT_EQ(lines(), (std::vector<std::string>{"- statistics (1)", "     etherStatsPkts (5)",
                                                 "     etherStatsOwner (20)"}));
    // An unknown name empties the tree instead of leaving the old root in place. A null name is
    // refused as well, and the tree can still be rooted afterwards.
    EXPECT_EQ(SendMessage(browser(), OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("noSuchNode")), 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(SendMessage(browser(), OIDBOOK_SHOWNAME, 0, 0), 0);
    EXPECT_EQ(SendMessage(browser(), OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("rmon")), 1);
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(BrowserTest, EachPickTellsTheDialogNameIdentifierTypeAndFlagsInThatOrder) {
    const wintest::ClippedTextAllowed deepest(
        {"              etherStatsPkts65to127Octets (15)", "              etherStatsPkts128to255Octets (16)",
         "              etherStatsPkts256to511Octets (17)", "              etherStatsPkts512to1023Octets (18)",
         "              etherStatsPkts1024to1518Octets (19)"},
        "the tree indents each level and does not scroll sideways: the statistics table's longest columns, "
        "four levels deep, run past the 219 pixels that this dialog, as RMON's Create RMON Alarm, gives it");
    oidbook::setDatabasePath(makeDatabase("a", true));
    openDialog();
    ASSERT_NE(browser(), 0);
    // The three lines become five, as the two children of statistics move in between it and alarm.
    clickLine(1, true); // opens statistics
    ASSERT_EQ(lines().size(), 5u);
    ASSERT_EQ(lines()[2], "        etherStatsPkts (5)");

    // Lines count from 0 with statistics left open: rmon, statistics, its two children, alarm. The
    // Child bit expected for rmon is the one addNode() set when it stored rmon's first child.
    struct Pick {
        int line;
        const char* name;
        Arcs oid;
        WPARAM type;
        LONG flags;
    } picks[] = {
        {2, "etherStatsPkts", {1, 3, 6, 1, 2, 1, 16, 1, 5}, 4, oidbook::kFlagRead | oidbook::kFlagMandatory},
        {3, "etherStatsOwner", {1, 3, 6, 1, 2, 1, 16, 1, 20}, 8, oidbook::kFlagRead | oidbook::kFlagWrite},
        {4, "alarm", {1, 3, 6, 1, 2, 1, 16, 3}, 0, 0},
        {0, "rmon", {1, 3, 6, 1, 2, 1, 16}, 0, oidbook::kFlagChild},
    };
    for (const auto& p : picks) {
        SCOPED_TRACE(p.name);
        received().clear();
        clickLine(p.line);
        // Exactly four messages: a pick in the browser sends no OIDBOOK_DESCRIPTION.
        ASSERT_EQ(received().size(), 4u);
        std::vector<UINT> order;
        for (const auto& r : received())
            order.push_back(r.msg);
        EXPECT_EQ(order, (std::vector<UINT>{OIDBOOK_NAME, OIDBOOK_IDENTIFIER, OIDBOOK_SYNTAX, OIDBOOK_FLAGS}));
        EXPECT_EQ(received()[0].name, p.name);
        const auto& longs = received()[1].longs;
        EXPECT_EQ(received()[1].wParam, p.type);
        ASSERT_EQ(longs[0], static_cast<int32_t>(p.oid.size()));
        EXPECT_EQ(Arcs(longs.begin() + 1, longs.begin() + 1 + longs[0]), p.oid);
        // For etherStatsPkts the count is 9, so the 48 - 1 - 9 = 38 longs after its arcs must all
        // be 0.
        EXPECT_EQ(std::count(longs.begin() + 1 + longs[0], longs.end(), 0),
                  oidbook::kOidLongs - 1 - longs[0]) << "the rest of the buffer is clear";
        EXPECT_EQ(received()[2].wParam, p.type);
        EXPECT_EQ(received()[3].wParam, 0u);
        // addNode() gave every picked node kFlagParent, which the table above leaves out.
        EXPECT_EQ(received()[3].value & ~oidbook::kFlagParent, p.flags);
    }
    // The picture is compared after the last pick, so it depends on the order above: statistics is
    // open and rmon was clicked last. HUBDESK_SOURCE_DIR has to be set, because a std::string
    // cannot be made from the null getenv() answers otherwise.
    EXPECT_TRUE(wintest::matchesReference(dialog_, std::string(std::getenv("HUBDESK_SOURCE_DIR")) +
                                                       "/platform/oidbook/tests/reference",
                                          "browser_in_dialog"));
}

// Which database the browser reads: the task this process has open, else
// the path the tree was given, else DBMIB.DBD in the default data folder.
TEST_F(BrowserTest, ReadsTheOpenTaskElseTheChosenPathElseTheDefaultDatabase) {
    std::string withRmon = makeDatabase("rmon", true);
    std::string without = makeDatabase("plain", false);
    enum Source { None, Rmon, Plain };
    // rooted tells whether "rmon" is found, which shows which database was read. In the second
    // case the open task lacks the node and the chosen path has it, so an empty tree proves that a
    // failed lookup does not move on to the next source.
    struct Case {
        const char* what;
        Source task, chosen, fallback;
        bool rooted;
    } cases[] = {
        {"the open task before the chosen path", Rmon, Plain, None, true},
        {"the open task even when the path has the node", Plain, Rmon, None, false},
        {"the chosen path before the default", None, Rmon, Plain, true},
        {"the chosen path even when only the default has the node", None, Plain, Rmon, false},
        {"the default database", None, None, Rmon, true},
        {"no database at all", None, None, None, false},
    };
    // None gives an empty path, which setDatabasePath() takes as no path chosen.
    auto pathOf = [&](Source s) { return s == Rmon ? withRmon : s == Plain ? without : std::string(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VistaTask task;
        if (c.task != None)
            ASSERT_EQ(oidbook::open(pathOf(c.task), vista::OpenMode::Exclusive, false, &task), 0);
        oidbook::setDatabasePath(pathOf(c.chosen));
        // Without a fallback the override names a folder that does not exist. An empty text would
        // drop the override, and the profile files of the machine would decide the result.
        oidbook::setDefaultDataPath(c.fallback == None ? dir_ + "/missing" : fs::path(pathOf(c.fallback)).parent_path().string());
        received().clear();
        openDialog();
        ASSERT_NE(browser(), 0) << "the browser is made even without a database";
        EXPECT_EQ(lines().empty(), !c.rooted);
        // With an empty tree the click lands on no line and must send nothing.
        clickLine(0);
        EXPECT_EQ(received().size(), c.rooted ? 4u : 0u);
        if (c.task != None)
            oidbook::close(&task);
        // The handle is cleared so that TearDown() does not destroy the same dialog again; if an
        // ASSERT above ends the test early, TearDown() still does it.
        DestroyWindow(dialog_);
        dialog_ = 0;
    }
}

TEST_F(BrowserTest, NoDialogNoBrowser) {
    EXPECT_EQ(OIDBOOKNEWBROWSER(0, GetModuleHandle(nullptr), kBrowserId, 0, 0, 100, 100, "rmon"), 0);
}

} // namespace
