// DORIC against a hostile agent: every kind of wrong, late, doubled,
// oversized or broken answer gives exactly one of the four replies, with
// the code of its kind; and templates are kept parsed per module.
#include "hostileagent.h"

#include <gtest/gtest.h>

#include "doric.h"
#include "testagent.h"

namespace {

using namespace enginetest;
using ber::Bound;

// Template 425: sysUpTime.0 (ticks) and sysLocation.0 (a text of 21).
const Arcs kUpTime = {1, 3, 6, 1, 2, 1, 1, 3, 0};
const Arcs kLocation = {1, 3, 6, 1, 2, 1, 1, 6, 0};

std::vector<Reply> one(Bytes b) { return {Reply{std::move(b)}}; }

// A reply that fits template 425. Its 77 ticks are the number the data cases look for, and tag
// 0x43 marks them as TimeTicks.
Bytes good(int32_t id, const std::string& where = "here") {
    return ber::response(id, {{kUpTime, ber::unsignedNumber(77, 0x43)}, {kLocation, ber::octets(where)}});
}

// One row per behaviour: script turns each request into the replies to send, msg and code say what
// the window must get, and attempts how many requests the agent must have seen. release lets held
// replies go while the request may still be open.
struct Case {
    const char* what;
    bool next;
    std::function<std::vector<Reply>(const Asked&)> script;
    UINT msg;
    int32_t code; // lParam of a failure
    size_t attempts;
    bool release;
};

// GoogleTest finds this by its argument type and prints the phrase in place of the raw bytes of a
// Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class DoricHostile : public ::testing::TestWithParam<Case> {
protected:
    DoricHostile() {
        useTestEnvironment(helper.port());
        module = LoadLibrary("DORICTESTTEMPLATES.DLL");
        uint32_t ip = agent.ipv4();
        std::memcpy(address.ip, &ip, 4);
        rec.fixedBlocks[DORICM_DATA] = 4 + 21;
    }
    ~DoricHostile() override { FreeLibrary(module); }

    // Sends one request for template 425 and plays time forward. Held replies go out after the
    // first 1000 ms if release is set, otherwise only after 3000 ms more, when the request should
    // have been given up. The last release and pump run in both cases, so a late answer that
    // caused a second message would show in the result.
    std::vector<Received> run(bool next, bool release) {
        uint16_t r = next ? DORICGETNEXT(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(425), nullptr)
                          : DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(425), nullptr);
        EXPECT_EQ(r, 0);
        wintest::pumpUntilIdle();
        wintest::advance(1000);
        if (release)
            agent.release();
        wintest::pumpUntilIdle();
        wintest::advanceInSteps(3000, 500);
        agent.release();
        wintest::pumpUntilIdle();
        return rec.messages;
    }

    wintest::Session session;
    Agent helper;
    HostileAgent agent;
    QuickTimeouts quick;
    Recorder rec;
    HINSTANCE module = 0;
    AgentAddress address = {};
};

TEST_P(DoricHostile, GivesExactlyOneReplyOfTheRightKind) {
    const Case& c = GetParam();
    ASSERT_NE(module, 0);
    agent.script = c.script;
    auto m = run(c.next, c.release);
    ASSERT_EQ(m.size(), 1u) << c.what << ": exactly one reply";
    EXPECT_EQ(m[0].msg, c.msg) << c.what;
    EXPECT_EQ(m[0].wParam, 425u) << c.what;
    if (c.msg == DORICM_DATA) {
        uint32_t ticks = 0;
        std::memcpy(&ticks, m[0].block.data(), 4);
        EXPECT_EQ(ticks, 77u) << c.what;
    } else if (c.msg == DORICM_RECVFAIL) {
        // Only this failure has its code compared; for DORICM_NORESPONSE the code in the table is
        // not looked at.
        EXPECT_EQ(static_cast<LONG>(m[0].lParam), c.code) << c.what;
    }
    if (c.attempts)
        EXPECT_EQ(agent.asked.size(), c.attempts) << c.what;
}

// Answers with an error status: the names asked for come back with null values, and the error
// index is 0.
std::vector<Reply> echoWith(const Asked& a, int32_t status) {
    std::vector<Bound> echo;
    for (const auto& n : a.names)
        echo.push_back({n, ber::null()});
    return one(ber::response(a.id, echo, status, 0));
}

// Where a case expects DORICM_DATA from several replies, each of them carries 77, so it is the
// count of messages that shows the extra one was dropped. The text of 1000 bytes is still data,
// since pack cuts it to the 20 bytes that fit before the NUL.
const Case kCases[] = {
    {"a sound get", false, [](const Asked& a) { return one(good(a.id)); }, DORICM_DATA, 0, 1, false},
    {"an answer from another port, then the agent's", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{good(a.id, "forged"), true}, Reply{good(a.id)}}; },
     DORICM_DATA, 0, 1, false},
    {"an answer with another id, then the right one", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{good(a.id ^ 0x100)}, Reply{good(a.id)}}; }, DORICM_DATA, 0,
     1, false},
    {"the answer twice", false, [](const Asked& a) { return std::vector<Reply>{Reply{good(a.id)}, Reply{good(a.id)}}; },
     DORICM_DATA, 0, 1, false},
    {"answers late, after the retry went", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{good(a.id), false, true}}; }, DORICM_DATA, 0, 2, true},
    {"answers later than every attempt", false,
     [](const Asked& a) { return std::vector<Reply>{Reply{good(a.id), false, true}}; }, DORICM_NORESPONSE, 0, 2, false},
    {"silent", false, [](const Asked&) { return std::vector<Reply>{}; }, DORICM_NORESPONSE, 0, 2, false},
    {"more bindings than asked", false,
     [](const Asked& a) {
         // The first two bindings are right on their own; packAll wants as many bindings as
         // entries, and three against two fails.
         return one(ber::response(a.id, {{kUpTime, ber::unsignedNumber(77, 0x43)}, {kLocation, ber::octets("x")},
                                         {kLocation, ber::octets("y")}}));
     },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"fewer bindings than asked", false,
     [](const Asked& a) { return one(ber::response(a.id, {{kUpTime, ber::unsignedNumber(77, 0x43)}})); },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"the bindings reordered", false,
     [](const Asked& a) {
         // The names are swapped but the types stay in place, ticks first and octets second. pack
         // would accept both values, so only a comparison of the names can refuse this reply.
         return one(ber::response(a.id, {{kLocation, ber::unsignedNumber(5, 0x43)}, {kUpTime, ber::octets("x")}}));
     },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"wrong identifiers", false,
     [](const Asked& a) {
         return one(ber::response(a.id, {{{1, 3, 6, 1, 2, 1, 1, 7, 0}, ber::unsignedNumber(77, 0x43)},
                                         {kLocation, ber::octets("x")}}));
     },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"a wrong type", false,
     [](const Asked& a) { return one(ber::response(a.id, {{kUpTime, ber::octets("x")}, {kLocation, ber::octets("x")}})); },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"a string of 1000 bytes", false, [](const Asked& a) { return one(good(a.id, std::string(1000, 'a'))); },
     DORICM_DATA, 0, 1, false},
    {"a reply of 60000 bytes", false, [](const Asked& a) { return one(good(a.id, std::string(59950, 'a'))); },
     DORICM_RECVFAIL, DORIC_UNDECODABLE, 1, false},
    {"truncated BER", false,
     [](const Asked& a) {
         Bytes b = good(a.id);
         // The lengths at the front still announce the full message, so it ends inside its last
         // value.
         b.resize(b.size() - 3);
         return one(b);
     },
     DORICM_RECVFAIL, DORIC_UNDECODABLE, 1, false},
    {"an application tag no SNMP v1 agent sends", false,
     [](const Asked& a) {
         // The number is the same 77 as in good; only the tag 0x46 instead of 0x43 makes the
         // message undecodable.
         return one(ber::response(a.id, {{kUpTime, ber::unsignedNumber(77, 0x46)}, {kLocation, ber::octets("x")}}));
     },
     DORICM_RECVFAIL, DORIC_UNDECODABLE, 1, false},
    {"tooBig to everything", false, [](const Asked& a) { return echoWith(a, 1); }, DORICM_RECVFAIL, 1, 3, false},
    {"noSuchName with an error-index out of range", false,
     [](const Asked& a) { return one(ber::response(a.id, {}, 2, -5)); }, DORICM_RECVFAIL, DORIC_NO_SUCH_OBJECT, 1,
     false},
    {"a get-next answering a lower identifier", true,
     [](const Asked& a) {
         // 1.3.6.1.2.1.1.3 is a prefix of the name asked for and so sorts before it. The second
         // binding does move forward, which does not save the reply.
         return one(ber::response(a.id, {{{1, 3, 6, 1, 2, 1, 1, 3}, ber::unsignedNumber(0, 0x43)},
                                         {{1, 3, 6, 1, 2, 1, 1, 7, 0}, ber::octets("x")}}));
     },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"a get-next answering the same identifiers", true, [](const Asked& a) { return one(good(a.id)); },
     DORICM_RECVFAIL, DORIC_REPLY_MISFIT, 1, false},
    {"a get-next answering what lies beyond", true,
     [](const Asked& a) {
         // 4.0 sorts after the 3.0 asked for and 7.0 after 6.0, and the types fit the entries, so
         // other objects than those named are accepted here, unlike in a get.
         return one(ber::response(a.id, {{{1, 3, 6, 1, 2, 1, 1, 4, 0}, ber::unsignedNumber(77, 0x43)},
                                         {{1, 3, 6, 1, 2, 1, 1, 7, 0}, ber::octets("x")}}));
     },
     DORICM_DATA, 0, 1, false},
    {"a get-next answered noSuchName", true, [](const Asked& a) { return one(ber::response(a.id, {}, 2, 1)); },
     DORICM_RECVFAIL, DORIC_END_OF_VIEW, 1, false},
};

// caseName makes the test's name out of the phrase; GoogleTest needs those names unique and free
// of spaces, so two rows must not share a phrase.
INSTANTIATE_TEST_SUITE_P(Answers, DoricHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.what); });

// Two values of one type swapped are not taken as each other's.
TEST_F(DoricHostile, AGetWhoseIntegersComeSwappedIsABadAnswer) {
    const Arcs slots = {1, 3, 6, 1, 4, 1, 64999, 1, 2, 1, 1, 4, 0}, hlm = {1, 3, 6, 1, 4, 1, 64999, 1, 6, 1, 3, 4, 0},
               name = {1, 3, 6, 1, 4, 1, 64999, 1, 1, 1, 2, 0};
    bool swap = false;
    agent.script = [&](const Asked& a) {
        // The swap below exchanges whole bindings, each name staying with its value. Both are
        // integers, so pack would take either in either place.
        std::vector<Bound> b = {{name, ber::octets("hub")}, {slots, ber::integer(11)}, {hlm, ber::integer(2)}};
        if (swap)
            std::swap(b[1], b[2]);
        return one(ber::response(a.id, b));
    };
    rec.fixedBlocks[DORICM_DATA] = 21 + 4 + 4;
    // The straight order runs first to show that this reply is data when nothing is swapped; 11
    // lands at offset 21, behind the name's field, and 2 at 25.
    for (bool s : {false, true}) {
        swap = s;
        rec.messages.clear();
        ASSERT_EQ(DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(400), nullptr), 0);
        wintest::pumpUntilIdle();
        ASSERT_EQ(rec.messages.size(), 1u);
        if (!s) {
            ASSERT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_DATA));
            EXPECT_EQ(rec.messages[0].block[21], 11);
            EXPECT_EQ(rec.messages[0].block[25], 2);
        } else {
            EXPECT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_RECVFAIL));
            EXPECT_EQ(static_cast<LONG>(rec.messages[0].lParam), DORIC_REPLY_MISFIT);
        }
    }
}

// A template is parsed at its first use and kept for its module; a freed
// module's templates go with it.
TEST_F(DoricHostile, TemplatesAreKeptPerModuleUntilItIsFreed) {
    agent.script = [](const Asked& a) { return one(good(a.id)); };
    // Two loads need two FreeLibrary calls before the module is really gone.
    HINSTANCE second = LoadLibrary("DORICTESTTEMPLATES.DLL");
    ASSERT_EQ(second, module) << "a second load shares the module";
    auto get = [&] {
        return DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(425), nullptr);
    };
    ASSERT_EQ(get(), 0);
    ASSERT_EQ(get(), 0);
    wintest::pumpUntilIdle();
    // Two gets, one entry: the second found the template the first had parsed.
    EXPECT_EQ(doric::cachedTemplates(module), 1u);
    HINSTANCE freed = module;
    FreeLibrary(second);
    FreeLibrary(module);
    // get reads the member module, so the old handle is put back just for this call and cleared
    // afterwards, which keeps the fixture's destructor from freeing it once more.
    module = freed;
    ASSERT_EQ(get(), 0) << "a freed module's template is not a resource: answered, not refused";
    module = 0;
    wintest::pumpUntilIdle();
    EXPECT_EQ(doric::cachedTemplates(freed), 0u);
    ASSERT_EQ(rec.messages.size(), 3u);
    EXPECT_EQ(rec.messages[2].msg, static_cast<UINT>(DORICM_RECVFAIL));
    EXPECT_EQ(static_cast<LONG>(rec.messages[2].lParam), DORIC_BAD_TEMPLATE);
}

} // namespace
