// The front panel redundancy window ("OrlnFPRedundancy"): its window
// words, children and requests.
#pragma once

#include <cstdint>

namespace orln {

constexpr int kFpWidth = 416, kFpHeight = 182;
// Window extra bytes: long 0 the comm class, word 4 the place k of the
// address walk (from 1), word 6 1 once the walk has ended.
constexpr int kFpWordPlace = 4, kFpWordWalkEnded = 6;
constexpr int kFpBanner = 1, kFpList = 3, kFpAdd = 4, kFpDelete = 5, kFpInterval = 8, kFpRetrys = 9,
              kFpIntervalPop = 10, kFpRetrysPop = 11, kFpAui1Primary = 13, kFpAui2Primary = 14, kFpOk = 20,
              kFpReset = 21, kFpHelp = 22, kFpCancel = 23, kFpEnable = 24, kFpDisable = 25;
constexpr uint16_t kReqFpPoll = 14, kReqFpAddress = 17;
constexpr uint16_t kAttrFpActivePort = 1, kAttrFpAddress = 2, kAttrFpEnable = 3, kAttrFpNumAddr = 4,
                   kAttrFpInterval = 5, kAttrFpRetrys = 6;

} // namespace orln
