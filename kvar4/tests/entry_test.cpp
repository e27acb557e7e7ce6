// KVAR4 loads as ORLN loads it, registers its six classes and exports its
// create functions at ORLN's ordinals; a window that cannot get its
// device's communities is not made, and says why.
#include "host.h"

namespace k4test {
namespace {

using Kvar4Library = Kvar4Host;

TEST_F(Kvar4Library, LoadsWithItsClassesAndExportsAtTheirOrdinals) {
    for (const char* cls : {kvar4::kAlarmClass, kvar4::kPerfGraphClass, kvar4::kProtocolClass, kvar4::kDetailClass,
                            kvar4::kSrcAddrClass, kvar4::kStatClass}) {
        WNDCLASS wc = {};
        EXPECT_TRUE(GetClassInfo(library, cls, &wc)) << cls;
    }
    // Four of the six classes have a create function here; the detail graph and protocol windows
    // export just their window procedure.
    const struct {
        int ordinal;
        const char* name;
    } exports[] = {{2, "KVAR4_ALARMCREATE"},      {3, "KVAR4_ALARMWNDPROC"},    {4, "KVAR4_DETAILGRAPHWNDPROC"},
                   {5, "KVAR4_PERFGRAPHCREATE"},  {6, "KVAR4_PERFGRAPHWNDPROC"}, {7, "KVAR4_PROTOCOLWNDPROC"},
                   {8, "KVAR4_SRCADDRCREATE"},    {9, "KVAR4_SRCADDRWNDPROC"},  {10, "KVAR4_STATCREATE"},
                   {11, "KVAR4_STATWNDPROC"}};
    for (const auto& e : exports) {
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCE(e.ordinal));
        // Checked on its own because two failed lookups would both be null and pass the comparison
        // below.
        EXPECT_TRUE(byOrdinal) << e.name;
        EXPECT_EQ(byOrdinal, GetProcAddress(library, e.name)) << e.name;
    }
}

// No host fixture here: the test makes its own session, so that the load under test is the one it
// starts itself.
TEST(Kvar4Load, WithoutAHeapTheLibraryRefusesToLoad) {
    wintest::Session session;
    hubwin::setLibMainHeapSize(0);
    HINSTANCE refused = LoadLibrary("KVAR4.DLL");
    // Put back right after the load, ahead of the checks, so that a failing assertion cannot leave
    // later tests without a heap.
    hubwin::setLibMainHeapSize(0x2000);
    // LoadLibrary reports failure as a value below 32, not only as null.
    EXPECT_LT(uintptr_t(refused), 32u);
    ASSERT_EQ(wintest::boxes().size(), 1u);
    EXPECT_EQ(wintest::boxes()[0].text, "LibMain Error -- No Heap Available.");
    EXPECT_EQ(wintest::boxes()[0].caption, "KVAR4.DLL Error");
    WNDCLASS wc = {};
    // The classes are looked up without an instance since the refused load gave no usable handle.
    EXPECT_FALSE(GetClassInfo(0, kvar4::kStatClass, &wc)) << "no class is registered";
    EXPECT_FALSE(GetClassInfo(0, kvar4::kAlarmClass, &wc));
}

TEST(Kvar4Load, AClassThatCannotBeRegisteredRefusesTheLoadWithoutABox) {
    wintest::Session session;
    // Another module's global class of the fourth name in the order.
    WNDCLASS wc = {};
    // A global class is visible to every module, so its name is already taken when the library
    // comes to register its own.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kvar4::kDetailClass;
    ASSERT_NE(RegisterClass(&wc), 0);
    HINSTANCE refused = LoadLibrary("KVAR4.DLL");
    EXPECT_LT(uintptr_t(refused), 32u);
    EXPECT_TRUE(wintest::boxes().empty());
    WNDCLASS later = {};
    // The address class comes fifth, directly after the one that failed, so its absence shows that
    // registration stopped there.
    EXPECT_FALSE(GetClassInfo(0, kvar4::kSrcAddrClass, &later)) << "nothing after it is registered";
    // The class belongs to the test's module; left registered, it would make later loads of the
    // library fail as well.
    UnregisterClass(kvar4::kDetailClass, GetModuleHandle(nullptr));
}

// The registry lacks the network community the window needs. (QVALINK
// always has a device community, index 2: the platform's own for the
// device when the registry has none.)
struct MissingCommunity {
    // 0 matches none of the six indexes registered, so nothing is left out; that case asks for 7,
    // which is never among them.
    WORD missing;      // taken out of the registry
    WORD asked;        // the index the window is opened with
    const char* why;   // QVALINK's text
};
class Kvar4Refusal : public Kvar4Host, public ::testing::WithParamInterface<MissingCommunity> {
    // Takes the place of the host's own registration, so the device is saved with one community
    // fewer before the window is tried.
    void registerDevice() override {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : {2, 3, 4, 5, 6, 14})
            if (i != GetParam().missing)
                d.communities[i] = communityOf(i);
        ASSERT_TRUE(devreg::save(d));
    }
};

TEST_P(Kvar4Refusal, AWindowWithoutItsCommunitiesIsNotMade) {
    const MissingCommunity m = GetParam();
    Call c = {"network stat", kStat, 20, 20, 1, 0, 0, m.asked, "ORLN Net A"};
    // Drops whatever was shown earlier, because the texts are compared as a complete list: first
    // the general message, then the reason.
    wintest::clearBoxes();
    EXPECT_EQ(open(c), HWND(0));
    EXPECT_EQ(wintest::boxTexts(), (std::vector<std::string>{"Can't Create Window", m.why}));
    for (const auto& box : wintest::boxes())
        EXPECT_EQ(box.caption, "ORLN Net A Statistics");
    EXPECT_FALSE(wintest::findTopLevel(kvar4::kStatClass)) << "no window stays open";
    // The refusal comes before any polling, so a missing community costs the device no traffic.
    EXPECT_TRUE(requests().empty()) << "nothing was asked of the device";
}

// Tests are named after the index asked for, such as "index7"; names must be unique within the
// suite, so each row needs a different one.
INSTANTIATE_TEST_SUITE_P(Indexes, Kvar4Refusal,
                         ::testing::Values(MissingCommunity{3, 3, "The device has no community for this index."},
                                           MissingCommunity{4, 4, "The device has no community for this index."},
                                           MissingCommunity{14, 14, "The device has no community for this index."},
                                           MissingCommunity{0, 7, "The device has no community for this index."}),
                         [](const auto& info) { return "index" + std::to_string(info.param.asked); });

TEST_F(Kvar4Library, AnOpenerWithoutAReferenceMakesNoWindow) {
    // Has the host's window class but was never given a device reference, so the class alone does
    // not entitle a window to open others.
    HWND stranger = CreateWindow("K4TestHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr),
                                 nullptr);
    Call c = {"board stat", kStat, 50, 20, kBoardA.board, 0, 1, kBoardA.communityIndex, "ORLN Board"};
    // The same call is repeated below from the host, which leaves the opener as the only
    // difference between refusal and success.
    EXPECT_EQ(open(c, stranger), HWND(0));
    EXPECT_EQ(wintest::boxTexts(),
              (std::vector<std::string>{"Can't Create Window", "The opening window holds no device reference."}));
    EXPECT_FALSE(wintest::findTopLevel(kvar4::kStatClass));
    // The host, which holds one, still opens it.
    HWND w = open(c);
    EXPECT_TRUE(w && wintest::exists(w));
    DestroyWindow(stranger);
}

TEST_F(Kvar4Library, AClosedWindowDropsItsReference) {
    Call c = callerTable()[0];
    HWND w = open(c);
    ASSERT_TRUE(w);
    char community[32];
    // Shows that the window holds a reference while open; without this, the missing one after
    // closing would prove nothing.
    EXPECT_EQ(QVLGETCMTYNAME(w, 3, community), QVL_OK);
    DestroyWindow(w);
    // Deleting serves as the probe: it would succeed if the closed window's reference were still
    // there.
    EXPECT_EQ(QVLDELETEREFERENCE(w), QVL_NO_REFERENCE) << "dropped at WM_DESTROY";
    EXPECT_EQ(QVLGETCMTYNAME(host, 3, community), QVL_OK) << "the opener keeps its own";
}

} // namespace
} // namespace k4test
