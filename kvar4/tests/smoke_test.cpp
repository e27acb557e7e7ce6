// KVAR4 loads as ORLN loads it, registers its six classes and exports its
// create functions at ORLN's ordinals.
#include "host.h"

namespace k4test {
namespace {

using Kvar4Library = Kvar4Host;

TEST_F(Kvar4Library, LoadsWithItsClassesAndExportsAtTheirOrdinals) {
    // The lookup passes the library's own instance handle, so a class of the same name registered
    // by another module does not satisfy it.
    for (const char* cls : {kvar4::kAlarmClass, kvar4::kPerfGraphClass, kvar4::kProtocolClass, kvar4::kDetailClass,
                            kvar4::kSrcAddrClass, kvar4::kStatClass}) {
        WNDCLASS wc = {};
        EXPECT_TRUE(GetClassInfo(library, cls, &wc)) << cls;
    }
    const struct {
        int ordinal;
        const char* name;
    } exports[] = {{2, "KVAR4_ALARMCREATE"},      {3, "KVAR4_ALARMWNDPROC"},    {4, "KVAR4_DETAILGRAPHWNDPROC"},
                   {5, "KVAR4_PERFGRAPHCREATE"},  {6, "KVAR4_PERFGRAPHWNDPROC"}, {7, "KVAR4_PROTOCOLWNDPROC"},
                   {8, "KVAR4_SRCADDRCREATE"},    {9, "KVAR4_SRCADDRWNDPROC"},  {10, "KVAR4_STATCREATE"},
                   {11, "KVAR4_STATWNDPROC"}};
    for (const auto& e : exports) {
        // MAKEINTRESOURCE puts the number itself where the name pointer would go, which makes
        // GetProcAddress search by ordinal.
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCE(e.ordinal));
        // Checked apart from the comparison below, because two failed lookups both give null and
        // would compare equal.
        EXPECT_TRUE(byOrdinal) << e.name;
        EXPECT_EQ(byOrdinal, GetProcAddress(library, e.name)) << e.name;
    }
}

} // namespace
} // namespace k4test
