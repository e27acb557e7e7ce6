// The configuration window ("XEWConfig", "XEWVQM Configuration"): its
// window words, children, requests and messages, for the window and its
// tests.
#pragma once

#include <cstdint>

#include "xewvqm.h"

namespace xewvqm {

constexpr const char kConfigCaption[] = "XEWVQM Configuration";
constexpr int kConfigWidth = 235, kConfigHeight = 190;

// Window extra bytes (6).
constexpr int kCfgLongCommClass = 0, kCfgWordBlock = 4;

// Children.
constexpr int kCfgIdBanner = 201, kCfgIdHelp = 202, kCfgIdCancel = 203, kCfgIdOk = 204, kCfgIdFirmware = 206,
              kCfgIdHardware = 208, kCfgIdT1 = 209, kCfgIdNvram = 210, kCfgIdDate = 211, kCfgIdPopDate = 212,
              kCfgIdTime = 213, kCfgIdPopTime = 214;

// Requests and their messages.
constexpr uint16_t kCfgReqModule = 35, kCfgReqDb = 36, kCfgReqClock = 37;
constexpr UINT kCfgMsgComplete = 1550, kCfgMsgOther = 1551, kCfgMsgEnd = 1552, kCfgMsgValue = 1553;
constexpr UINT kCfgMsgClockComplete = 1566, kCfgMsgClockOther = 1567, kCfgMsgClockEnd = 1568,
               kCfgMsgClockValue = 1569;
constexpr UINT kCfgMsgSetDone = 1548, kCfgMsgSetFailed = 1549;

} // namespace xewvqm
