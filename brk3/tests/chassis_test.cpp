// The simulated third-generation chassis answers the library's own
// templates, sent through DORIC from BRK3's resources: every template's
// objects are served (but the variant flag, which this chassis lacks, and
// the redundancy's circuit columns), the values are the ones the snmp
// tools read, and the sets the library sends reach the chassis with the
// syntax of their objects.
#include <cstring>

#include "brk3test.h"

namespace brk3test {
namespace {

// One reply DORIC posted to the test's window.
struct Reply {
    UINT msg;
    WORD templ;
    LPARAM lParam;
    std::vector<uint8_t> values;  // copied during the message
};
std::vector<Reply> g_replies;
size_t g_valuesSize = 0;  // what a data reply of the template in question holds

LRESULT CALLBACK recordReplies(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= DORICM_RECVFAIL && msg <= DORICM_NORESPONSE) {
        Reply r{msg, WORD(wParam), lParam, {}};
        if (msg == DORICM_DATA && lParam)
            r.values.assign(reinterpret_cast<const uint8_t*>(lParam),
                            reinterpret_cast<const uint8_t*>(lParam) + g_valuesSize);
        g_replies.push_back(std::move(r));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Brk3Chassis : public Brk3Test {
protected:
    void SetUp() override {
        Brk3Test::SetUp();
        WNDCLASS wc = {};
        wc.lpfnWndProc = recordReplies;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "b3testreplies";
        RegisterClass(&wc);
        window = CreateWindow("b3testreplies", "", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr), nullptr);
        ASSERT_TRUE(window);
        address.ip[0] = 127;
        address.ip[3] = 1;
        g_replies.clear();
    }
    void TearDown() override {
        DestroyWindow(window);
        UnregisterClass("b3testreplies", GetModuleHandle(nullptr));
        Brk3Test::TearDown();
    }
    // A get of `templ` with `instance`, and its one reply.
    Reply get(WORD templ, std::vector<uint8_t> instance, size_t valuesSize = 0) {
        g_replies.clear();
        g_valuesSize = valuesSize;
        EXPECT_EQ(DORICGET(0, library, window, brk3::kMapCodePoll, &address, kCommunity, MAKEINTRESOURCE(templ),
                           instance.empty() ? nullptr : instance.data(), 0),
                  0)
            << templ;
        wintest::pumpUntilIdle();
        EXPECT_EQ(g_replies.size(), 1u) << templ;
        return g_replies.empty() ? Reply{0, 0, 0, {}} : g_replies.front();
    }
    Reply set(WORD templ, const void* values, std::vector<uint8_t> instance) {
        g_replies.clear();
        g_valuesSize = 0;
        EXPECT_EQ(DORICSET(0, library, window, brk3::kMapCodeSet, &address, kCommunity, MAKEINTRESOURCE(templ), values,
                           instance.empty() ? nullptr : instance.data(), 0),
                  0)
            << templ;
        wintest::pumpUntilIdle();
        EXPECT_EQ(g_replies.size(), 1u) << templ;
        return g_replies.empty() ? Reply{0, 0, 0, {}} : g_replies.front();
    }
    static uint32_t word32(const std::vector<uint8_t>& v, size_t at) {
        uint32_t x = 0;
        if (at + 4 <= v.size())
            std::memcpy(&x, v.data() + at, 4);
        return x;
    }
    static std::string text(const std::vector<uint8_t>& v, size_t at, size_t size) {
        if (at + size > v.size())
            return {};
        const char* p = reinterpret_cast<const char*>(v.data() + at);
        return std::string(p, strnlen(p, size));
    }

    HWND window = 0;
    AgentAddress address = {};
};

TEST_F(Brk3Chassis, AnswersEveryTemplateButTheVariantAndTheCircuitColumns) {
    // The templates whose objects this chassis does not have: the variant
    // flag (a chassis that is not the variant) and the unused three-index
    // port value. Its circuits answer (circuit 1, its address 1, its
    // members 1 and 2).
    const std::vector<WORD> absent = {503, 516};
    const uint8_t mac[6] = {0x08, 0x00, 0x2B, 0x11, 0x22, 0x33};
    for (WORD templ : brk3::kTemplates) {
        std::vector<uint8_t> instance = {1, 1, 2, 5, 0, 0};
        if (templ == 504)
            instance.assign(mac, mac + 6);
        if (templ == 468 || templ == 469)
            instance = {0, 0, 0, 0, 0, 0};  // the redundancy's scalars
        Reply r = get(templ, instance);
        const bool missing = std::find(absent.begin(), absent.end(), templ) != absent.end();
        if (missing) {
            EXPECT_EQ(r.msg, UINT(DORICM_RECVFAIL)) << templ;
            EXPECT_EQ(r.lParam, DORIC_NO_SUCH_OBJECT) << templ;
        } else {
            EXPECT_EQ(r.msg, UINT(DORICM_DATA)) << templ << " (lParam " << r.lParam << ")";
        }
        EXPECT_EQ(r.templ, templ);
    }
}

TEST_F(Brk3Chassis, TheBoardRepliesHoldWhatTheSnmpToolsRead) {
    // 402, the Ethernet board of slot 1: name, slot, ports, type, the
    // association, the occupied slots.
    Reply r = get(402, {1}, 45);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(text(r.values, 0, 21), "Ethernet 1-12");
    EXPECT_EQ(word32(r.values, 21), 1u);
    EXPECT_EQ(word32(r.values, 25), uint32_t(served(tail("1.2.2.3.1.4.1"))));
    EXPECT_EQ(word32(r.values, 25), 12u);
    EXPECT_EQ(word32(r.values, 29), 20u);
    EXPECT_EQ(word32(r.values, 33), 5u);
    EXPECT_EQ(word32(r.values, 37), 0xFFu);
    // 406, the token ring board of slot 3: ports, type, ring ports, speed.
    r = get(406, {3}, 24);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(word32(r.values, 4), 3u);
    EXPECT_EQ(word32(r.values, 8), 12u);
    EXPECT_EQ(word32(r.values, 12), 49u);
    EXPECT_EQ(word32(r.values, 16), 2u);
    EXPECT_EQ(word32(r.values, 20), 16u);
    // 409 and 517: the token ring slots (3 and 4), the probed slot (5).
    r = get(409, {5}, 12);
    EXPECT_EQ(word32(r.values, 0), 0x0Cu);
    EXPECT_EQ(word32(r.values, 4), 0x10u);
    // 417, the bus of slots 3 and 4: joined on the right of 3 and the left of 4.
    r = get(417, {3}, 16);
    EXPECT_EQ(word32(r.values, 0), 1u);
    EXPECT_EQ(word32(r.values, 4), 2u);
    EXPECT_EQ(word32(r.values, 8), 1u);
    r = get(417, {4}, 16);
    EXPECT_EQ(word32(r.values, 0), 2u);
    // 407, station ports 3 and 4 of slot 3: port 3 is not inserted.
    r = get(407, {3, 3, 4}, 40);
    EXPECT_EQ(word32(r.values, 24), 1u);
    EXPECT_EQ(word32(r.values, 28), 2u);
    // 403, ports 1 and 2 of slot 1 with the CRC column: port 2 disabled.
    r = get(403, {1, 1, 2, 9}, 100);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(word32(r.values, 20), 1u);
    EXPECT_EQ(word32(r.values, 24), 2u);
    EXPECT_EQ(word32(r.values, 36), 2u) << "port 1's administrative state";
    EXPECT_EQ(word32(r.values, 40), 1u) << "port 2's administrative state";
    EXPECT_EQ(word32(r.values, 48), 2u) << "port 2's link";
    // 504: where 08-00-2B-11-22-33 was seen: slot 1, port 3, one byte each.
    r = get(504, {0x08, 0x00, 0x2B, 0x11, 0x22, 0x33}, 2);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(r.values, (std::vector<uint8_t>{1, 3}));
    // 425: the uptime and the location, whole identifiers.
    r = get(425, {}, 25);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(text(r.values, 4, 21), "Wiring closet 5");
    // 401: time and date.
    r = get(401, {}, 18);
    EXPECT_EQ(text(r.values, 0, 9), "093015");
    EXPECT_EQ(text(r.values, 9, 9), "122726");
}

TEST_F(Brk3Chassis, TheCountersMoveWithTheClockAndShowInTheReplies) {
    Reply before = get(453, {}, 48);
    advance(10000);
    Reply after = get(453, {}, 48);
    ASSERT_EQ(before.msg, UINT(DORICM_DATA));
    ASSERT_EQ(after.msg, UINT(DORICM_DATA));
    // The device's bytes (third value) and packets (fourth) rose.
    EXPECT_GT(word32(after.values, 8), word32(before.values, 8));
    EXPECT_GT(word32(after.values, 12), word32(before.values, 12));
    EXPECT_EQ(int64_t(word32(after.values, 8)), served(tail("1.2.1.1.16.0")));
}

TEST_F(Brk3Chassis, TheLibrarysSetsReachTheChassisWithTheirObjectsSyntax) {
    const int32_t disable = 1, lock = 2, automode = 2;
    const uint32_t ip = 0x0302010A;  // 10.1.2.3 in network order
    char date[9] = "010227";
    const struct {
        WORD templ;
        const void* values;
        std::vector<uint8_t> instance;
        std::string oid, want;
    } cases[] = {
        {430, &disable, {1, 6}, tail("1.2.2.4.1.3.1.6"), "INTEGER: 1"},
        {505, &lock, {0, 0}, tail("1.2.1.1.28.0"), "INTEGER: 2"},
        {423, &automode, {3, 0}, tail("1.2.2.3.3.3.3"), "INTEGER: 2"},
        {513, &ip, {}, tail("1.1.1.3.0"), "IpAddress: 10.1.2.3"},
        {433, date, {}, tail("1.1.1.5.0"), "STRING: \"010227\""},
    };
    for (const auto& s : cases) {
        Reply r = set(s.templ, s.values, s.instance);
        EXPECT_EQ(r.msg, UINT(DORICM_DATA)) << s.templ;
        EXPECT_EQ(value(s.oid).find(s.want) != std::string::npos, true) << s.templ << ": " << value(s.oid);
    }
    // Each went out once, as a SetRequest with the library's community.
    std::vector<Pdu> got = sets();
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].community, kCommunity);
        ASSERT_EQ(got[i].oids.size(), 1u);
        EXPECT_EQ(got[i].oids[0], cases[i].oid);
    }
    // A state outside its range is refused.
    const int32_t three = 3;
    EXPECT_EQ(set(505, &three, {0, 0}).msg, UINT(DORICM_SETFAIL));
}

using Brk3ChassisVariants = Brk3Chassis;

TEST_F(Brk3ChassisVariants, ATestsOwnChassisEditsTheScenario) {
    // The variant (516 answers 2), no extra port (426 noSuchName), and a
    // hostile port number.
    hub.stop();
    startHost({}, scenarioWith({{"columns=devicePortAssociation:state.assoc",
                                 "columns=devicePortAssociation:state.assoc,deviceChassisVariant:=2"},
                                {"table entry=deviceBusPortsInfo", "# table entry=deviceBusPortsInfo"},
                                {"portNumber:port", "portNumber:=99"}}));
    Reply r = get(516, {}, 4);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(word32(r.values, 0), 2u);
    r = get(426, {});
    EXPECT_EQ(r.msg, UINT(DORICM_RECVFAIL));
    EXPECT_EQ(r.lParam, DORIC_NO_SUCH_OBJECT);
    r = get(506, {7, 1, 2}, 56);
    ASSERT_EQ(r.msg, UINT(DORICM_DATA));
    EXPECT_EQ(word32(r.values, 16), 99u);
}

} // namespace
} // namespace brk3test
