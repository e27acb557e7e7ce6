// The source address search asks the searched network where it saw the
// address (the six octets as the instance) and refuses what is no address.
#include <testagent.h>

#include "orlntest.h"

namespace orlntest {
namespace {

using OrlnSourceSearch = OrlnTest;

TEST_F(OrlnSourceSearch, AsksTheSearchedNetworkWithTheAddressAsTheInstance) {
    enginetest::Recorder rec;
    rec.valueMessage = orln::kMsgSourceValue;
    HWND banner = CreateWindow("static", "banner", WS_CHILD, 0, 0, 10, 10, rec.hwnd(), HMENU(8),
                               GetModuleHandle(nullptr), nullptr);
    ASSERT_TRUE(banner);
    AgentAddress address = {};
    std::memcpy(address.ip, &kDeviceId, 4);
    CommClass cls = NEWCOMMCLSSTRUCT(GetModuleHandle(nullptr), kDeviceCommunity, &address);
    ASSERT_NE(cls, 0u);
    // No address, no banner: nothing is asked.
    for (const char* text : {"", "08-00-2B-11-22", "hello", "08:00:2B:11:22:33"})
        EXPECT_EQ(orln::FindSourceAddress(rec.hwnd(), cls, text, kNetACommunity, 8), 0) << text;
    EXPECT_EQ(orln::FindSourceAddress(rec.hwnd(), cls, "08-00-2B-11-22-33", kNetACommunity, 9), 0);
    EXPECT_EQ(orln::FindSourceAddress(rec.hwnd(), 0, "08-00-2B-11-22-33", kNetACommunity, 8), 0);
    wintest::pumpUntilIdle();
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(requests().empty());

    ASSERT_EQ(orln::FindSourceAddress(rec.hwnd(), cls, "08-00-2B-11-22-33", kNetACommunity, 8), 1);
    wintest::pumpUntilIdle();
    ASSERT_EQ(rec.messages.size(), 3u);
    EXPECT_EQ(rec.messages[0].wParam, orln::kAttrSourceBoard);
    EXPECT_EQ(enginetest::number(rec.messages[0]), 2u);
    EXPECT_EQ(rec.messages[1].wParam, orln::kAttrSourcePort);
    EXPECT_EQ(enginetest::number(rec.messages[1]), 1u);
    EXPECT_EQ(rec.messages[2].msg, orln::kMsgSourceComplete);
    const std::vector<Pdu> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, "GetRequest");
    EXPECT_EQ(sent[0].community, kNetACommunity);
    ASSERT_EQ(sent[0].oids.size(), 2u);
    EXPECT_EQ(sent[0].oids[0], oidOf("rptrSrcAddrSrcTableEntryPortGroup", ".8.0.43.17.34.51"));

    // An address network B never saw: the request ends.
    rec.messages.clear();
    ASSERT_EQ(orln::FindSourceAddress(rec.hwnd(), cls, "08-00-2B-11-22-33", kNetBCommunity, 8), 1);
    wintest::pumpUntilIdle();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].msg, orln::kMsgSourceEnd);
    DELETECOMMCLS(cls);
}

} // namespace
} // namespace orlntest
