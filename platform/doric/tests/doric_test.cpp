// DORIC against an agent on loopback: templates read from a library's
// resources, instance bytes, every syntax code packed and sent, the
// failure codes, exactly one reply per request, a window cycling through
// templates back to idle, and trap notices.
#include "testagent.h"

#include <agentcore/snmp.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "doric.h"

namespace {

using namespace enginetest;

const char kPrefix[] = "1.3.6.1.4.1.64999.";

std::string ent(const char* tail) { return std::string(kPrefix) + tail; }

// Puts the managed objects of the templates under test on an Agent on loopback and holds the
// window, module and address each request needs. Tests read or change the objects directly to see
// what a set did.
class Doric : public ::testing::Test {
protected:
    Doric()
        : deviceName(CFOID(ent("1.1.1.2").c_str()), MO_READWRITE, CFSTRING("Hub One")),
          slots(CFOID(ent("1.2.1.1.4").c_str()), MO_READWRITE, CFINTEGER(0x0B)),
          hlm(CFOID(ent("1.6.1.3.4").c_str()), MO_READWRITE, CFINTEGER(2)),
          sysUpTime(CFOID("1.3.6.1.2.1.1.3"), MO_READONLY, CFTIMETICKS(4321u)),
          sysLocation(CFOID("1.3.6.1.2.1.1.6"), MO_READWRITE, CFSTRING("a location longer than its field")),
          admin(ent("1.2.2.4.1.3").c_str()), bytes(ent("1.2.2.4.2.13").c_str()), seenBoard(ent("1.2.1.7.1").c_str()),
          seenPort(ent("1.2.1.7.2").c_str()), redundAddr(ent("1.2.1.8.13").c_str()),
          boardNames(ent("1.2.2.3.1.2").c_str()), boardTags(ent("1.2.2.3.1.4").c_str()) {
        useTestEnvironment(agent.port());
        // Rows are keyed by their index arcs, so {5, 2} is the object named by admin's column
        // followed by .5.2; the instance bytes 5 and 2 lead there.
        admin.rows[{5, 2}] = CFTV(CFINTEGER(2));
        bytes.rows[{5, 2}] = CFTV(CFCOUNTER(0xDEADBEEFu));
        seenBoard.rows[{0, 1, 2, 3, 4, 5}] = CFTV(CFINTEGER(3));
        seenPort.rows[{0, 1, 2, 3, 4, 5}] = CFTV(CFINTEGER(7));
        redundAddr.rows[{1, 2}] = CFTV(CFIPADDRESS("10.1.2.3"));
        boardNames.rows[{1}] = CFTV(CFSTRING("alpha"));
        boardNames.rows[{3}] = CFTV(CFSTRING("gamma"));
        boardTags.rows[{1}] = CFTV(CFSTRING("tag"));
        boardTags.rows[{3}] = CFTV(CFSTRING("tag"));
        module = LoadLibrary("DORICTESTTEMPLATES.DLL");
        uint32_t ip = loopback();
        std::memcpy(address.ip, &ip, 4);
        rec.fixedBlocks[DORICM_DATA] = 0;
    }
    ~Doric() override { FreeLibrary(module); }

    // The replies so far, and clears them.
    std::vector<Received> take() {
        auto m = rec.messages;
        rec.messages.clear();
        return m;
    }

    // An accepted request returns 0, and its reply comes only when messages are pumped. size is
    // the length of the value block the reply should carry and has to be set before the reply
    // arrives. An empty instance is passed as null.
    uint16_t get(uint16_t number, const std::vector<uint8_t>& instance = {}, size_t size = 0) {
        rec.fixedBlocks[DORICM_DATA] = size;
        return DORICGET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(number),
                        instance.empty() ? nullptr : instance.data());
    }

    wintest::Session session;
    Agent agent;
    MO_STRING deviceName;
    MO_INTEGER slots, hlm;
    MO_TIMETICKS sysUpTime;
    MO_STRING sysLocation;
    Column admin, bytes, seenBoard, seenPort, redundAddr, boardNames, boardTags;
    HINSTANCE module = 0;
    AgentAddress address = {};
    Recorder rec;
};

// Low byte first, as pack lays out integers, ticks and counters: le(0x0B) is 0B 00 00 00.
std::vector<uint8_t> le(uint32_t v, size_t n = 4) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}

// A field as packAll leaves it: the bytes of s up to the field's width, zeros behind. It adds no
// NUL when s fills the field, so the caller then appends one.
std::vector<uint8_t> text(const std::string& s, size_t field) {
    std::vector<uint8_t> b(field, 0);
    std::memcpy(b.data(), s.data(), std::min(s.size(), field));
    return b;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Doric, GetPacksEveryEntryInTheTemplatesLayout) {
    ASSERT_NE(module, 0);
    // The fixture's values make the edges visible: sysLocation is cut after 20 characters to keep
    // its NUL, 0xDEADBEEF uses all 32 bits of a counter, and 504 packs two integers into one byte
    // each.
    const struct {
        uint16_t number;
        std::vector<uint8_t> instance;
        std::vector<uint8_t> expected;
    } cases[] = {
        {400, {}, join({text("Hub One", 21), le(0x0B), le(2)})},
        {403, {5, 2, 0, 13}, join({le(2), le(0xDEADBEEFu)})},
        // A text keeps its NUL; the identifier is sent with no instance.
        {425, {}, join({le(4321), text("a location longer th", 20), {0}})},
        {504, {0, 1, 2, 3, 4, 5}, {3, 7}},
        // The address in network order, then the last 8 arcs of its name,
        // one byte each (64999 as its low byte).
        {467, {1, 2}, join({{10, 1, 2, 3}, {8, 0xE7, 1, 2, 1, 8, 13, 1, 2}})},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(get(c.number, c.instance, c.expected.size()), 0) << c.number;
        EXPECT_TRUE(rec.messages.empty()) << "nothing from inside the call";
        wintest::pumpUntilIdle();
        auto m = take();
        ASSERT_EQ(m.size(), 1u) << c.number;
        EXPECT_EQ(m[0].msg, static_cast<UINT>(DORICM_DATA)) << c.number << " lParam " << m[0].lParam;
        EXPECT_EQ(m[0].wParam, c.number);
        EXPECT_EQ(m[0].block, c.expected) << c.number;
    }
}

TEST_F(Doric, GetNextDeliversWhatTheAgentAnswersWithItsTail) {
    rec.fixedBlocks[DORICM_DATA] = 21 + 8;
    ASSERT_EQ(DORICGETNEXT(0, module, rec.hwnd(), 5, &address, "public", MAKEINTRESOURCE(555), nullptr), 0);
    wintest::pumpUntilIdle();
    auto m = take();
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0].msg, static_cast<UINT>(DORICM_DATA));
    // The full name ends in 64999.1.2.2.3.1.2.1, the first row of boardNames; the last seven arcs
    // start just behind 64999.
    EXPECT_EQ(m[0].block, join({text("alpha", 21), {7, 1, 2, 2, 3, 1, 2, 1}})) << "the last 7 arcs of the name that answered";
}

TEST_F(Doric, EveryFailureIsOneMessageWithItsCode) {
    const struct {
        const char* what;
        uint16_t number;
        bool next;
        UINT msg;
        int32_t code;
    } cases[] = {
        {"no such object", 403, false, DORICM_RECVFAIL, DORIC_NO_SUCH_OBJECT},
        {"end of the agent's view", 901, true, DORICM_RECVFAIL, DORIC_END_OF_VIEW},
        {"not a template", 900, false, DORICM_RECVFAIL, DORIC_BAD_TEMPLATE},
        {"not a resource of the module", 999, false, DORICM_RECVFAIL, DORIC_BAD_TEMPLATE},
        {"a reply that does not fit", 426, false, DORICM_RECVFAIL, DORIC_REPLY_MISFIT},
    };
    // Row 9.9 exists in neither admin nor bytes, which is what makes the get of template 403 fail
    // with no such object.
    const uint8_t missing[] = {9, 9, 0, 13};
    for (const auto& c : cases) {
        uint16_t r = c.next ? DORICGETNEXT(0, module, rec.hwnd(), 5, &address, "public", MAKEINTRESOURCE(c.number), missing)
                            : DORICGET(0, module, rec.hwnd(), 5, &address, "public", MAKEINTRESOURCE(c.number), missing);
        EXPECT_EQ(r, 0) << c.what << ": failures are answered, not refused";
        wintest::pumpUntilIdle();
        auto m = take();
        ASSERT_EQ(m.size(), 1u) << c.what;
        EXPECT_EQ(m[0].msg, c.msg) << c.what;
        EXPECT_EQ(m[0].wParam, c.number) << c.what;
        EXPECT_EQ(static_cast<LONG>(m[0].lParam), c.code) << c.what;
    }
    // Refused: nothing sent, nothing comes.
    AgentAddress none = {};
    // Four calls that lack something a request or its reply cannot do without: an address, a
    // nonzero address, a window, a community. They return nonzero, and the pump below shows that
    // no message follows.
    EXPECT_NE(DORICGET(0, module, rec.hwnd(), 5, nullptr, "public", MAKEINTRESOURCE(400), nullptr), 0);
    EXPECT_NE(DORICGET(0, module, rec.hwnd(), 5, &none, "public", MAKEINTRESOURCE(400), nullptr), 0);
    EXPECT_NE(DORICGET(0, module, 0, 5, &address, "public", MAKEINTRESOURCE(400), nullptr), 0);
    EXPECT_NE(DORICGET(0, module, rec.hwnd(), 5, &address, nullptr, MAKEINTRESOURCE(400), nullptr), 0);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(rec.messages.empty());

    // No answer: one message after every retry.
    agent.answering = false;
    hubsnmp::setWaitForAnswers(false);
    ASSERT_EQ(get(400), 0);
    // The clock moves twelve seconds in steps of one, so that the timers of successive retries get
    // their turn. The single message shows that retries are not reported one by one.
    wintest::advanceInSteps(12000, 1000);
    auto m = take();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, static_cast<UINT>(DORICM_NORESPONSE));
    EXPECT_EQ(m[0].wParam, 400);
}

TEST_F(Doric, SetsSendEachSyntaxAndEchoTheValues) {
    const uint8_t port[] = {5, 2};
    uint8_t state[4];
    auto one = le(1);
    std::memcpy(state, one.data(), 4);
    rec.fixedBlocks[DORICM_DATA] = 4;
    ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 32, &address, "private", MAKEINTRESOURCE(412), state, port), 0);
    state[0] = 9; // the caller may reuse its block at once
    wintest::pumpUntilIdle();
    auto m = take();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, static_cast<UINT>(DORICM_DATA));
    EXPECT_EQ(m[0].block, le(1)) << "the echo of the set";
    // The echo alone would not prove a write, so the agent's own object is checked too.
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(admin.rows[{5, 2}])), 1);

    // A text goes out up to its NUL, octets whole.
    auto values = join({text("New name", 33), {1, 0, 2, 0, 3, 0}});
    // Row 3 in both boardNames and boardTags. The block is a text field of 33 and an octets field
    // of 6.
    const uint8_t board[] = {3};
    rec.fixedBlocks[DORICM_DATA] = values.size();
    ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 32, &address, "private", MAKEINTRESOURCE(501), values.data(), board), 0);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, static_cast<UINT>(DORICM_DATA));
    CFSTRING name(boardNames.rows[{3}]);
    // valueToSend stops the text at its first NUL, so 8 of the 33 bytes go out.
    EXPECT_EQ(std::string(name.TEXT(), name.LENGTH()), "New name");
    CFSTRING tag(boardTags.rows[{3}]);
    // The second octet is 0; a length of 6 shows that octets are not cut there.
    EXPECT_EQ(tag.LENGTH(), 6);

    // A one-byte integer goes out as a number, an address in its octets.
    seenBoard.rows[{7}] = CFTV(CFINTEGER(0));
    redundAddr.rows[{7, 1}] = CFTV(CFIPADDRESS("0.0.0.0"));
    // seenBoard takes only the 7 as its row, redundAddr takes 7.1.
    const uint8_t both[] = {7, 1};
    const uint8_t small[] = {0xC8, 192, 168, 1, 20};
    rec.fixedBlocks[DORICM_DATA] = sizeof small;
    ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 32, &address, "private", MAKEINTRESOURCE(702), small, both), 0);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].msg, static_cast<UINT>(DORICM_DATA));
    // As a signed byte 0xC8 would be -56; valueToSend builds the number in a uint32_t and so sends
    // 200.
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(seenBoard.rows[{7}])), 200) << "zero-extended, not sign-extended";
    EXPECT_EQ(static_cast<uint32_t>(CFIPADDRESS(redundAddr.rows[{7, 1}])), 0xC0A80114u);

    // Refused by the agent: the set's failure.
    ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 32, &address, "public", MAKEINTRESOURCE(412), state, port), 0);
    wintest::pumpUntilIdle();
    m = take();
    ASSERT_EQ(m.size(), 1u);
    // The community public does not allow writing here, so a set on the object that private could
    // change fails.
    EXPECT_EQ(m[0].msg, static_cast<UINT>(DORICM_SETFAIL));
}

// A window that polls as the template libraries do: a tick starts a cycle
// when it is idle with nothing outstanding, each data reply names the next
// template, and the last returns it to idle.
struct ChainWindow {
    // kIdle is a marker for the window's state; no request is sent for 404.
    static constexpr uint16_t kIdle = 404, kFirst = 400;
    uint16_t current = kIdle;
    int outstanding = 0;
    int cycles = 0;
    HINSTANCE module = 0;
    AgentAddress address = {};
    HWND hwnd = 0;

    // current and outstanding change before the request goes out, so onTimer and onData see the
    // window as busy from here on.
    void send(uint16_t number, const uint8_t* instance) {
        current = number;
        ++outstanding;
        DORICGET(0, module, hwnd, 8986, &address, "public", MAKEINTRESOURCE(number), instance);
    }
    void onTimer() {
        if (current == kIdle && outstanding == 0)
            send(kFirst, nullptr);
    }
    // 400 leads to 403, 403 to 425, and 425 back to idle. A number other than current changes
    // nothing, not even outstanding.
    void onData(WPARAM number) {
        if (number != current)
            return; // not the answer to the request in flight
        // Counted down before the next send counts up, so outstanding stays at most 1 and is 0 at
        // the end of a cycle.
        --outstanding;
        static const uint8_t port[] = {5, 2, 0, 13};
        if (number == 400)
            send(403, port);
        else if (number == 403)
            send(425, nullptr);
        else {
            current = kIdle;
            ++cycles;
        }
    }
};

TEST_F(Doric, AWindowRunsACycleOfTemplatesAndReturnsToIdle) {
    ChainWindow w;
    w.module = module;
    w.address = address;
    w.hwnd = rec.hwnd();
    rec.onMessage = [&](const Received& m) {
        if (m.msg == DORICM_DATA)
            w.onData(m.wParam);
    };
    for (int tick = 1; tick <= 2; ++tick) {
        w.onTimer();
        w.onTimer(); // a second tick while busy starts nothing
        // One pump runs the whole cycle, because each reply's handler sends the next request.
        wintest::pumpUntilIdle();
        EXPECT_EQ(w.current, ChainWindow::kIdle);
        EXPECT_EQ(w.outstanding, 0);
        EXPECT_EQ(w.cycles, tick);
    }
    std::vector<WPARAM> order;
    // Had the second tick of a round started something, another 400 would stand in the list.
    for (const auto& m : rec.messages)
        order.push_back(m.wParam);
    EXPECT_EQ(order, (std::vector<WPARAM>{400, 403, 425, 400, 403, 425}));
}

TEST_F(Doric, RegisteredWindowsGetTrapNotices) {
    uint16_t port = freePort();
    // The port is set before the window registers, and the trap below goes to the same one.
    setenv("HUBDESK_TRAPPORT", std::to_string(port).c_str(), 1);
    Recorder other;
    ASSERT_EQ(DORICREGISTERWINDOW(rec.hwnd()), 0);
    rec.fixedBlocks.erase(DORICM_NOTIFY);
    std::vector<uint8_t> block;
    // The block is copied within the handler and the checks below use the copy, so they do not
    // depend on how long the pointer in lParam stays valid.
    rec.onMessage = [&](const Received& m) {
        if (m.msg != DORICM_NOTIFY)
            return;
        const DoricNotice* n = reinterpret_cast<const DoricNotice*>(m.lParam);
        EXPECT_EQ(n->reserved, 0);
        block.assign(n->block, n->block + kDoricTrapBlockSize);
    };
    ASN1SNMP_MESSAGE trap;
    // Generic trap 6 is enterprise-specific in SNMP v1, so 523 is the specific code that should
    // turn up in the block.
    trap.CREATE_TRAP(CFSTRING("public"), CFINTEGER(6), CFINTEGER(523));
    std::vector<uint8_t> out(1024);
    uint16_t used = 0;
    ASSERT_EQ(trap.ENCODE_TO(out.data(), static_cast<uint16_t>(out.size()), used), 1);
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(sendto(s, out.data(), used, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), used);
    close(s);
    // The datagram comes through a real socket, so its arrival is waited for in up to 100 rounds.
    // Both the descriptors and the message queue have to be served before the notice can reach the
    // window.
    for (int i = 0; i < 100 && rec.messages.empty(); ++i) {
        hubwin::pumpDescriptors(20);
        wintest::pumpUntilIdle();
    }
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_NOTIFY));
    ASSERT_EQ(block.size(), kDoricTrapBlockSize);
    // The sender's address lies at 82 to 85 in network order, the trap's code at 94 and 95 in the
    // host's order.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 82, block.begin() + 86), (std::vector<uint8_t>{127, 0, 0, 1}));
    uint16_t code = 0;
    std::memcpy(&code, block.data() + 94, 2);
    EXPECT_EQ(code, 523);
    EXPECT_TRUE(other.messages.empty()) << "only registered windows";
    // Undone here so that the tests that follow start without this registration and without the
    // port setting.
    DORICUNREGISTERWINDOW(rec.hwnd());
    unsetenv("HUBDESK_TRAPPORT");
}

} // namespace

namespace {

TEST_F(Doric, RepliesReachTheWindowWhileAModalBoxIsUp) {
    // The "WAITING" pattern: send, then wait in a modal loop that the reply
    // ends.
    const uint8_t port[] = {5, 2};
    auto values = le(2);
    bool answeredInsideTheBox = false;
    // Plays the user at the box: it pumps until a reply is recorded, at most 50 times, then
    // answers OK.
    wintest::onBox([&](const hubwin::RecordedBox&) {
        for (int i = 0; i < 50 && rec.messages.empty(); ++i)
            wintest::pumpUntilIdle();
        answeredInsideTheBox = !rec.messages.empty();
        return IDOK;
    });
    rec.fixedBlocks[DORICM_DATA] = 4;
    ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 9155, &address, "private", MAKEINTRESOURCE(412), values.data(), port), 0);
    EXPECT_TRUE(rec.messages.empty());
    MessageBox(rec.hwnd(), "WAITING", "Set", MB_OK);
    EXPECT_TRUE(answeredInsideTheBox);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, static_cast<UINT>(DORICM_DATA));
}

} // namespace

namespace {

// Has no way to close the dialog itself; that is left to EndDialog in the test's message handler.
BOOL CALLBACK waitingProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(Doric, TheReplyEndsAModalWaitingDialog) {
    // The set is sent first and only then the dialog opens; the reply, which
    // arrives while the dialog's own loop runs, ends it.
    const uint8_t port[] = {5, 2};
    auto values = le(1);
    HWND waiting = 0;
    ASSERT_EQ(DORICSET(0, module, rec.hwnd(), 9155, &address, "private", MAKEINTRESOURCE(412), values.data(), port), 0);
    // A message posted now is taken by the dialog's own loop: the dialog is
    // up by then.
    PostMessage(rec.hwnd(), WM_USER + 77, 0, 0);
    // Order matters: the posted message has to be taken first, since it records the dialog's
    // handle, and a reply that found waiting still 0 would leave the dialog open.
    rec.onMessage = [&](const Received& m) {
        if (m.msg == WM_USER + 77)
            waiting = GetActiveWindow();
        if (m.msg == DORICM_DATA && waiting)
            EndDialog(waiting, 7);
    };
    // DialogBox runs its own loop and returns the value given to EndDialog, so 7 can come only
    // from the handler above.
    int result = DialogBox(module, "WAITING", rec.hwnd(), waitingProc);
    EXPECT_EQ(result, 7) << "the dialog was ended by the reply";
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().msg, static_cast<UINT>(DORICM_DATA));
}

} // namespace
