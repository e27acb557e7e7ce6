// The source address search of a status window (FindSourceAddress): the
// entered address becomes the instance of the request that asks the
// searched network where it saw that address.
#include <handylib.h>
#include <pollreq.h>

#include "orln.h"

namespace orln {

namespace {

const devwin::PollAttribute kSourceAttributes[] = {
    {kAttrSourceBoard, "rptrSrcAddrSrcTableEntryPortGroup", nullptr, 0, 0},
    {kAttrSourcePort, "rptrSrcAddrSrcTableEntryPort", nullptr, 0, 0},
};
const devwin::PollRequestDef kSourceRequest = {
    kReqSourceAddress, "OLSRCREQ", 0, kMsgSourceComplete, kMsgSourceValue, kMsgSourceOther, kMsgSourceEnd,
    kSourceAttributes, 2};

} // namespace

int FindSourceAddress(HWND window, CommClass cls, LPCSTR text, LPCSTR community, int bannerId) {
    BYTE mac[6] = {};
    if (!text || HANDYPARSEMAC(text, mac) == 0 || !window || !GetDlgItem(window, bannerId))
        return 0;
    // Without a comm class (before the device's reference is ready) no
    // request can start: nothing is searched.
    if (!cls)
        return 0;
    uint32_t subids[6];
    for (int i = 0; i < 6; ++i)
        subids[i] = mac[i];
    if (community)
        SETCOMMUNITYNAME(cls, community);
    devwin::StartPollRequest(cls, window, kSourceRequest, 6, subids, 0, community);
    return 1;
}

} // namespace orln
