// The engines against Debian's snmpd, started on a free loopback port:
// POLLKIT and DORIC read sysName and walk ifDescr, and must read what
// snmpget and snmpwalk print.
#include "testagent.h"

#include <gtest/gtest.h>

#include <sstream>

#include "doric.h"

namespace {

using testkit::unquoted;

using namespace enginetest;

TEST(SnmpdPeer, BothEnginesReadWhatTheSnmpToolsRead) {
    TESTKIT_REQUIRE_SNMPD();
    {
        testkit::Snmpd snmpd;
        ASSERT_TRUE(snmpd.ready());
        // With -Ovq the tool prints the bare value, and unquoted then drops the quotes, so the
        // text can be compared with the bytes that the engines deliver.
        std::string name = unquoted(snmpd.tool("snmpget", "-Ovq", "1.3.6.1.2.1.1.5.0"));
        std::vector<std::string> descrs;
        std::istringstream walk(snmpd.tool("snmpwalk", "-Ovq", "1.3.6.1.2.1.2.2.1.2"));
        for (std::string line; std::getline(walk, line);)
            descrs.push_back(unquoted(line));
        ASSERT_FALSE(name.empty());
        ASSERT_FALSE(descrs.empty());

        wintest::Session session;
        useTestEnvironment(snmpd.port());
        Recorder rec;
        constexpr UINT kComplete = 3000, kValue = 3001, kEnd = 3002;
        rec.valueMessage = kValue;
        rec.kinds[1] = 's';
        AgentAddress address = {};
        uint32_t ip = loopback();
        std::memcpy(address.ip, &ip, 4);

        // POLLKIT: the name by a get, the descriptions by a walk.
        CommClass cls = NEWCOMMCLSSTRUCT(1, "public", &address);
        uint16_t existed = 0;
        NEWREQUEST(cls, rec.hwnd(), 1, &existed, "SYSNAME", 0, kComplete, kValue, 0, kEnd);
        ADDATTRIBUTE(cls, 1, 1, "sysName", 0, 0, 0, nullptr, 0, 0);
        NEWREQUEST(cls, rec.hwnd(), 2, &existed, "IFDESCR", 0, kComplete, kValue, 0, kEnd);
        uint32_t zero = 0;
        ADDATTRIBUTE(cls, 2, 1, "ifDescr", 0, 0, 1, &zero, 0, 0);
        // The handler drives the walk: each completion of request 2 starts it again for the next
        // step. It is set before the first start so that no completion is missed.
        rec.onMessage = [&](const Received& m) {
            if (m.msg == kComplete && m.wParam == 2)
                STARTREQUEST(cls, 2, nullptr, 1);
        };
        // The name request has to start first, because the loop below takes the first value
        // message as sysName and the later ones as descriptions, without looking at the request
        // number.
        STARTREQUEST(cls, 1, "SYSNAME", 0);
        STARTREQUEST(cls, 2, "IFDESCR", 1);
        wintest::pumpUntilIdle();
        std::string pollName;
        std::vector<std::string> pollDescrs;
        bool walkEnded = false;
        for (const auto& m : rec.messages) {
            if (m.msg == kValue && pollName.empty())
                pollName = bytesText(m);
            else if (m.msg == kValue)
                pollDescrs.push_back(bytesText(m));
            // The walk counts as ended only by an end message for request 2 whose lParam is -1 in
            // its low 32 bits.
            walkEnded = walkEnded || (m.msg == kEnd && m.wParam == 2 && static_cast<LONG>(m.lParam) == -1);
        }
        EXPECT_EQ(pollName, name);
        EXPECT_EQ(pollDescrs, descrs);
        EXPECT_TRUE(walkEnded);
        DELETECOMMCLS(cls);

        // DORIC: the same through templates, the walk led by the tail of
        // each answer.
        HINSTANCE module = LoadLibrary("DORICTESTTEMPLATES.DLL");
        ASSERT_NE(module, 0);
        rec.messages.clear();
        // The old handler holds cls by reference, and that class has just been deleted, so it must
        // not run again.
        rec.onMessage = nullptr;
        rec.fixedBlocks[DORICM_DATA] = 64;
        ASSERT_EQ(DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(700), nullptr), 0);
        wintest::pumpUntilIdle();
        ASSERT_EQ(rec.messages.size(), 1u);
        ASSERT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_DATA));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.messages[0].block.data())), name);

        std::vector<std::string> doricDescrs;
        uint8_t instance[1] = {0};
        // The text takes 64 bytes and the identifier tail 3 more: a count byte at 64, the column
        // at 65 and the row index at 66.
        rec.fixedBlocks[DORICM_DATA] = 64 + 3;
        // Each answer's row index becomes the instance byte of the next request. Starting from 0
        // asks for whatever follows row 0, and 256 steps are enough for every value an index byte
        // can have.
        for (int step = 0; step < 256; ++step) {
            rec.messages.clear();
            ASSERT_EQ(DORICGETNEXT(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(701), instance), 0);
            wintest::pumpUntilIdle();
            ASSERT_EQ(rec.messages.size(), 1u);
            if (rec.messages[0].msg != DORICM_DATA)
                break;
            const auto& b = rec.messages[0].block;
            // A tail still inside ifDescr has two arcs, column 2 and a row. The row must also
            // grow, so an agent that repeats an index ends the loop instead of adding the same
            // text again.
            if (b[64] != 2 || b[65] != 2 || b[66] <= instance[0])
                break; // left the column (or an index beyond a byte)
            doricDescrs.push_back(std::string(reinterpret_cast<const char*>(b.data())));
            instance[0] = b[66];
        }
        EXPECT_EQ(doricDescrs, descrs);
        FreeLibrary(module);
    }
}

} // namespace
