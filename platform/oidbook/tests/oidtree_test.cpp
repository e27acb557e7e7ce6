/*
 * Drives the tree window through its messages against a small database built afresh in a temporary
 * directory. The fixture stores two extra nodes under 1.3.6.1.4, closes the database and makes the
 * tree window inside a parent whose procedure copies what the tree reports into a shared list. A
 * test first sends OIDBOOK_SETPATH, since until then the tree has no lines, then sends commands
 * and compares the list box's text and the recorded reports. SetUp empties the shared list because
 * it outlives a single test.
 */
#include "oidtree.h"
#include "wintest.h"

#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Arcs = std::vector<uint32_t>;

struct Received {
    UINT msg;
    WPARAM wParam;
    std::string text;
    Arcs oid;
    LONG value;
};
std::vector<Received>& received() {
    static std::vector<Received> r;
    return r;
}

// Copies the text and the arcs while the message is handled: lParam points to data of the sender
// that is gone once its reporting function returns.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case OIDBOOK_NAME:
    case OIDBOOK_DESCRIPTION:
        received().push_back({msg, wParam, reinterpret_cast<const char*>(lParam), {}, 0});
        return 0;
    case OIDBOOK_IDENTIFIER: {
        // The count comes first and the arcs follow it: {6, 1, 3, 6, 1, 4, 9} gives 1.3.6.1.4.9.
        auto* oid = reinterpret_cast<const int32_t*>(lParam);
        Arcs arcs(oid + 1, oid + 1 + oid[0]);
        received().push_back({msg, wParam, "", arcs, 0});
        return 0;
    }
    case OIDBOOK_FLAGS:
    case OIDBOOK_SYNTAX:
        received().push_back({msg, wParam, "", {}, static_cast<LONG>(lParam)});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class OidTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        received().clear();
        dir_ = tmp_.str();
        dict_ = dir_ + "/DBMIB.DBD";
        std::ofstream(dict_, std::ios::binary) << std::string("V3.00\x1A", 6) << std::string(810, '\0');
        VistaTask task;
        ASSERT_EQ(oidbook::open(dict_, vista::OpenMode::Shared, true, &task), 0);
        // Stored out of order: the tree must list them by arc.
        addChild(&task, {1, 3, 6, 1, 4}, 9, "nine");
        addChild(&task, {1, 3, 6, 1, 4}, 3, "three");
        oidbook::close(&task);

        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "OidTreeTestParent";
        RegisterClass(&wc);
        parent_ = CreateWindow("OidTreeTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, 0, 0,
                               GetModuleHandle(nullptr), nullptr);
        tree_ = OIDBOOKNEWTREEWINDOW(parent_, GetModuleHandle(nullptr), 0, 0, 0, 300, 300, "internet", 24);
        ASSERT_NE(tree_, 0);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        // OIDBOOK_SETPATH hands the path on instead of keeping it in the window, so DestroyWindow
        // does not undo it.
        oidbook::setDatabasePath("");
    }

    // Stores one node and links it under its parent, which must already be in the database or the
    // key lookup fails the test. The set calls work on the current record, so both addresses are
    // saved and made current in turn: the parent for d_setor, which makes it the owner, then the
    // child for d_connect.
    static void addChild(VistaTask* task, const Arcs& parent, uint32_t arc, const char* name) {
        oidbook::MibInfo p;
        p.setOid(parent);
        unsigned char buf[vista::kMibInfoSize];
        p.pack(buf);
        ASSERT_EQ(d_keyfind(vista::OID_CODE, buf, task, 0), 0);
        DB_ADDR parentAddr = 0;
        // Taken now because d_fillnew makes the new record the current one.
        d_crget(&parentAddr, task, 0);
        oidbook::MibInfo child;
        Arcs oid = parent;
        oid.push_back(arc);
        child.setOid(oid);
        child.setName(name);
        child.parent = parentAddr;
        // Without kFlagChild the tree draws the node with neither plus nor minus.
        child.flags = oidbook::kFlagParent | oidbook::kFlagRead;
        child.types = 2;
        child.pack(buf);
        ASSERT_EQ(d_fillnew(vista::MIB_INFO, buf, task, 0), 0);
        DB_ADDR childAddr = 0;
        d_crget(&childAddr, task, 0);
        ASSERT_EQ(d_crset(&parentAddr, task, 0), 0);
        ASSERT_EQ(d_setor(vista::SIBLINGS, task, 0), 0);
        ASSERT_EQ(d_crset(&childAddr, task, 0), 0);
        ASSERT_EQ(d_connect(vista::SIBLINGS, task, 0), 0);
    }

    std::vector<std::string> lines() const {
        // Child 1 of the tree window is the control, and child 1 of the control is its list box.
        HWND control = GetDlgItem(tree_, 1);
        HWND list = GetDlgItem(control, 1);
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[256] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }

    // Declared first, so it is built before the temporary directory and destroyed after it.
    wintest::Session session_;
    testkit::TempDir tmp_{"oidtree_test"};
    std::string dir_, dict_;
    HWND parent_ = 0, tree_ = 0;
};

TEST_F(OidTreeTest, ListsChildrenByTheirLastArcAndReportsTheSelectedNode) {
    ASSERT_EQ(SendMessage(tree_, OIDBOOK_SETPATH, 0, reinterpret_cast<LPARAM>(dict_.c_str())), 1);
    // Three blanks per level, then a two-character mark: directory is at depth 1 and has no
    // children, hence five blanks.
    EXPECT_EQ(lines(), (std::vector<std::string>{"- internet (1)", "     directory (1)", "     mgmt (2)",
                                                 "     experimental (3)", "   + private (4)"}));

    // Showing nine opens private on the way, which adds three children to the five lines.
    ASSERT_EQ(SendMessage(tree_, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("nine")), 1);
    auto shown = lines();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[4], "   - private (4)");
    EXPECT_EQ(shown[5], "        enterprises (1)");
    EXPECT_EQ(shown[6], "        three (3)");
    EXPECT_EQ(shown[7], "        nine (9)");

    // One round of reports is expected: filling the tree through OIDBOOK_SETPATH notifies nobody.
    std::vector<UINT> order;
    for (const auto& r : received())
        order.push_back(r.msg);
    EXPECT_EQ(order, (std::vector<UINT>{OIDBOOK_NAME, OIDBOOK_IDENTIFIER, OIDBOOK_DESCRIPTION, OIDBOOK_SYNTAX,
                                        OIDBOOK_FLAGS}));
    EXPECT_EQ(received()[0].text, "nine");
    EXPECT_EQ(received()[1].oid, (Arcs{1, 3, 6, 1, 4, 9}));
    // The 2 is the types value that addChild stored.
    EXPECT_EQ(received()[1].wParam, 2u);
    EXPECT_EQ(received()[3].wParam, 2u);
    EXPECT_EQ(received()[4].value & oidbook::kFlagRead, oidbook::kFlagRead);
}

TEST_F(OidTreeTest, TakesNoInputDuringARunAndReloadKeepsWhatWasOpen) {
    SendMessage(tree_, OIDBOOK_SETPATH, 0, reinterpret_cast<LPARAM>(dict_.c_str()));
    SendMessage(tree_, OIDBOOK_RUNBEGINS, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(tree_, 1)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(tree_, 2)));
    // With a height of 300 and buttons of 24 the button row starts at 276, and Expand spans x from
    // 0 to 148, so this point lies on it.
    EXPECT_EQ(wintest::click(tree_, 5, 290), 0) << "Expand takes no click";
    SendMessage(tree_, OIDBOOK_RUNENDS, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(tree_, 2)));
    ASSERT_EQ(SendMessage(tree_, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("three")), 1);
    size_t before = lines().size();

    ASSERT_EQ(SendMessage(tree_, OIDBOOK_RELOAD, 0, 0), 1);
    EXPECT_EQ(lines().size(), before) << "private stays open";

    // Collapsing the selected private node hides its children.
    ASSERT_EQ(SendMessage(tree_, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("private")), 1);
    // Child 3 is Collapse: of the eight lines private's three go and five remain.
    wintest::command(tree_, 3, BN_CLICKED);
    EXPECT_EQ(lines().size(), 5u);

    // With both files gone the root lookup fails after the old lines have been cleared, so the
    // list ends up empty.
    fs::remove(oidbook::databaseFileOf(dict_));
    fs::remove(dict_);
    EXPECT_EQ(SendMessage(tree_, OIDBOOK_RELOAD, 0, 0), 0) << "a database that cannot be read fails the reload";
    EXPECT_TRUE(lines().empty());
}

TEST_F(OidTreeTest, ANameOutsideTheTreeSelectsNothing) {
    SendMessage(tree_, OIDBOOK_SETPATH, 0, reinterpret_cast<LPARAM>(dict_.c_str()));
    // The lookup by name fails before a line is opened or selected, so the parent hears nothing.
    EXPECT_EQ(SendMessage(tree_, OIDBOOK_SHOWNAME, 0, reinterpret_cast<LPARAM>("noSuchNode")), 0);
    EXPECT_TRUE(received().empty());
}

} // namespace
