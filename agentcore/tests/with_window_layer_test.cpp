// The window layer's headers first, then the framework's: nothing of one
// may change the meaning of the other.
#include <windows.h>

#include <gtest/gtest.h>

#include "agentcore/agent.h"

TEST(WithWindowLayerTest, HeadersGoTogether) {
    void* block = agentcore::LocalAlloc(agentcore::ZERO_FILL, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(agentcore::LocalSize(block), 16u);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
    agentcore::LocalFree(block);
    agentcore::ASN1SNMP_MESSAGE m;
    EXPECT_EQ(m.CREATE_GET_REQUEST(agentcore::CFSTRING("public"), agentcore::CFINTEGER(1)), 1);
    EXPECT_EQ(LPTR, 0x0040);  // the window layer's own flags are untouched
}
