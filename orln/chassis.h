// The chassis window ("olchasis", "Chassis") and the UPS window ("olups",
// "UPS"), opened by the status window's "Chassis" and "UPS" buttons: their
// texts, which the windows build from the values they read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orln {

// ---- The chassis window -----------------------------------------------------
constexpr int kChassisWidth = 265, kChassisHeight = 220;
// Window extra bytes: long 0 the comm class, word 4 the last "chassisHLM",
// word 6 the opener's CommunityIndex.
constexpr int kChassisWordHlm = 4, kChassisWordIndex = 6;
// Children.
constexpr int kChassisBanner = 1, kChassisUptime = 3, kChassisType = 5, kChassisHwRev = 7, kChassisAlarmBox = 8,
              kChassisAlarmNotice = 9, kChassisQuiet = 10, kChassisOk = 11, kChassisHelp = 12, kChassisCancel = 13,
              kChassisTime = 16, kChassisDate = 17, kChassisTimePop = 18, kChassisDatePop = 19;
// Requests and their attributes.
constexpr uint16_t kReqChassisPoll = 14, kReqChassisOnce = 17;
constexpr uint16_t kAttrHwRev = 1, kAttrChassisType = 2, kAttrHlm = 3, kAttrAlarmEna = 4, kAttrAlarmState = 5,
                   kAttrDeviceTime = 6, kAttrDeviceDate = 7, kAttrSysUpTime = 8;

// "%d days " (when there is a day) and hh:mm:ss of an up time in
// hundredths of seconds.
void FormatDeviceUptime(uint32_t ticks, char* out, size_t size);
// The chassis type's text, "-HLM" appended when the chassis has the bus.
void FormatChassisType(uint32_t type, bool hlm, char* out, size_t size);
// "hh:mm:ss" of a time of day and "mm/dd/yy" of a calendar day, two digits
// each: the only texts the device's clock is set to.
bool IsTimeOfDay(const char* text);
bool IsCalendarDate(const char* text);

// ---- The UPS window ---------------------------------------------------------
constexpr int kUpsWidth = 275, kUpsHeight = 385;
constexpr int kUpsWordIndex = 4;
constexpr int kUpsBanner = 1, kUpsModel = 3, kUpsUptime = 5, kUpsLine = 7, kUpsBattery = 9, kUpsCapacity = 11,
              kUpsBar = 12, kUpsTest = 16, kUpsResult = 17, kUpsDisconnect = 18, kUpsHelp = 19, kUpsCancel = 20,
              kUpsModelList = 22, kUpsOk = 23;
constexpr uint16_t kReqUpsPoll = 14;
constexpr uint16_t kAttrUpsId = 1, kAttrUpsUptime = 2, kAttrUpsTest = 3, kAttrUpsCapacity = 4, kAttrUpsLine = 5,
                   kAttrUpsBattery = 6;
// The model set's own replies.
constexpr unsigned kMsgModelDone = 3404, kMsgModelFailed = 3405;
constexpr uint32_t kFirstUpsModel = 257, kUpsModels = 6;

// "Model 370" to "Model 2000" for 257 to 262, else "Model Unknown".
const char* UpsModelText(uint32_t id);
// "%d day(s) %d hour(s)" from 24 hours on, else "%d hour(s)".
void FormatUpsUptime(uint32_t hours, char* out, size_t size);

} // namespace orln
