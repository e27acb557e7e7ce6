// The bridge status window ("XEWBrStat", "XEWVQM Status"): its window
// words, children, requests and messages, for the window and its tests.
#pragma once

#include <cstdint>

#include "xewvqm.h"

namespace xewvqm {

constexpr const char kStatusCaption[] = "XEWVQM Status";
constexpr int kStatusWidth = 274, kStatusHeight = 302;

// Window extra bytes (32).
constexpr int kStWordState = 0, kStLongCommClass = 2, kStWordDevice = 6, kStWordPorts = 12, kStWordFirst = 14,
              kStWordIfNumber = 16, kStWordRowIcon = 18, kStWordIcons = 26;
// The port table's entries: ports 1 to 32.
constexpr int kStPortEntries = 32;

// Children.
constexpr int kStIdBanner = 201, kStIdHelp = 202, kStIdCancel = 203, kStIdUpTime = 209, kStIdFirmware = 207,
              kStIdBridge = 212, kStIdDate = 213, kStIdTime = 214, kStIdPopDate = 215, kStIdPopTime = 216,
              kStIdPort = 217, kStIdState = 221, kStIdType = 225, kStIdSpeed = 229, kStIdPrev = 233,
              kStIdNext = 234;

// Menu commands.
constexpr int kStCmdSpanningTree = 402, kStCmdFilterDb = 403, kStCmdSpecialDb = 404, kStCmdDisableBridge = 407,
              kStCmdEnableBridge = 408, kStCmdConfigure = 410, kStCmdGraph = 415, kStCmdPortGraph = 416,
              kStCmdSystemGroup = 420, kStCmdPortDisable = 422;

// Requests and their messages (complete, other, end, value).
constexpr uint16_t kStReqPort = 11, kStReqModule = 33, kStReqDb = 34, kStReqSdb = 39;
constexpr UINT kStMsgPortComplete = 1550, kStMsgPortOther = 1551, kStMsgPortEnd = 1552, kStMsgPortValue = 1553;
constexpr UINT kStMsgModComplete = 1554, kStMsgModOther = 1555, kStMsgModEnd = 1556, kStMsgModValue = 1557;
constexpr UINT kStMsgDbComplete = 1558, kStMsgDbOther = 1559, kStMsgDbEnd = 1560, kStMsgDbValue = 1561;
constexpr UINT kStMsgSdbComplete = 1562, kStMsgSdbOther = 1563, kStMsgSdbEnd = 1564, kStMsgSdbValue = 1565;
constexpr UINT kStMsgSetDone = 1570, kStMsgSetFailed = 1571;
// QVALINK's message: the device's reference is ready (or changed).
constexpr UINT kStMsgStart = 1624;

} // namespace xewvqm
