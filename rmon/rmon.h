// The RMON console: what its windows share. The device record is the one
// block of data the interfaces window hands to every window it opens; the
// texts and the few settings are static helpers.
#pragma once

#include <devwin.h>
#include <pollkit.h>
#include <pollreq.h>

#include <cstddef>
#include <cstdint>

#include "windows.h"

namespace rmon {

// The window helpers every device window shares, and the define-and-start
// of a polled request.
using devwin::ChildControl;
using devwin::ChildLook;
using devwin::CloseClass;
using devwin::CompositeValue;
using devwin::CopyStringValue;
using devwin::CountOf;
using devwin::CreateChildControls;
using devwin::CreateLabel;
using devwin::EnableChildren;
using devwin::FormatPhysAddress;
using devwin::FreeLockedBlock;
using devwin::FreeRowBlock;
using devwin::KeepLockedBlock;
using devwin::kKeepColour;
using devwin::LockedRow;
using devwin::NumberValue;
using devwin::OpenCommClass;
using devwin::PercentOf;
using devwin::PollAttribute;
using devwin::PollRequestDef;
using devwin::SetUpList;
using devwin::SetUpListInItsFont;
using devwin::ShowChildren;
using devwin::ShowWindowIfValid;
using devwin::StartPollRequest;

// ---- Program-wide state ------------------------------------------------
extern HINSTANCE g_instance;
// The modeless dialog that gets its keyboard messages from the loop.
extern HWND g_activeDialog;
// Interfaces windows alive; the last one to go ends the program.
extern int g_interfacesWindows;

// Registers the console's window classes in table order; false when one
// after the first fails.
bool RegisterClasses(HINSTANCE instance);
// The whole program: start, the first window from the command line, the
// message loop, the end. Answers the exit code.
int RunConsole(HINSTANCE instance, LPCSTR commandLine);

// The picture mode (HUBDESK_RMON_PICTURES): nothing when the setting is
// not given.
void StartPictureTour(HWND interfaces);

// ---- Strings of the console's table ------------------------------------
constexpr WORD kStrSetFailed = 1006;        // "Set Failed."
constexpr WORD kStrReceptionFailure = 1007; // "Reception Failure."
constexpr WORD kStrLowMemory = 1022;

// ---- Engine messages shared by every window ------------------------------
constexpr UINT kMsgOther = 2025;
constexpr UINT kMsgEnd = 2026;
constexpr UINT kMsgValue = 2027;
constexpr UINT kMsgSetFailed = 2029;

// True for the end status of a walk that ran past its table.
inline bool isNormalEnd(LONG status) { return status == -1 || status == 10; }

// ---- The device record ---------------------------------------------------
constexpr int kSlots = 7; // interfaces with ifIndex 1 to 7 keep their data
constexpr size_t kAddressText = 16;
constexpr size_t kCommunityText = 64;
constexpr size_t kDescrText = 128;
constexpr uint32_t kCompTypeArcs = 86;

#pragma pack(push, 1)
struct InterfaceSlot {
    int32_t ifIndex;
    char descr[kDescrText];
    uint16_t ifType;
    uint8_t spare[24];
};
static_assert(sizeof(InterfaceSlot) == 158, "interface slots are 158 bytes apart");

struct ComponentRecord {
    HGLOBAL handle; // row buffer only
    int32_t id;
    int32_t adminStatus;
    uint32_t typeCount;
    uint32_t typeArcs[kCompTypeArcs];
    int32_t type; // the last arc of the type identifier
    char roCommunity[32];
    char rwCommunity[64];
    uint8_t spare[458 - 2 - 4 - 4 - 4 - 4 * kCompTypeArcs - 4 - 32 - 64];
};
static_assert(sizeof(ComponentRecord) == 458, "component records are 458 bytes");

struct DeviceRecord {
    HGLOBAL handle;
    char address[kAddressText];
    char community[kCommunityText];
    AgentAddress agent;
    int32_t selectedIf;
    InterfaceSlot slots[kSlots]; // [0] is ifIndex 1
    ComponentRecord probe;
    ComponentRecord collector;
    ComponentRecord unused;
    uint8_t spare[2990 - 2 - 16 - 64 - 10 - 4 - 7 * 158 - 3 * 458];
};
static_assert(sizeof(DeviceRecord) == 2990, "the device record is 2990 bytes");
#pragma pack(pop)

// The slot of an interface, or null for an ifIndex outside 1 to 7.
const InterfaceSlot* SlotOf(const DeviceRecord* record, int32_t ifIndex);
// The probe's and the collector's community: read-write, else read-only,
// else the record's own (the first that is not empty); at most 63
// characters and a NUL into `out`.
void ProbeCommunity(const DeviceRecord* record, char* out);
void CollectorCommunity(const DeviceRecord* record, char* out);

// ---- Text helpers --------------------------------------------------------
void FormatTimeTicks(uint32_t ticks, char* out, size_t size);
void FormatDateTime(uint32_t seconds, char* out, size_t size);
void RateBaseText(uint16_t value, char* out, size_t size);
void EntryStatusText(uint16_t value, char* out, size_t size);
void EventTypeText(uint16_t value, char* out, size_t size);
void RingStateText(uint16_t value, char* out, size_t size);
void StationStatusText(uint16_t value, char* out, size_t size);
// The name of a MIB-II ifType 1 to 32; null otherwise.
LPCSTR IfTypeName(uint16_t ifType);
// 0 and the vendor's name (at most 8 characters) for a known prefix; -1.
int VendorName(const uint8_t* mac, char* out, size_t size);
// Shows a window just created, or tells the opener there is none.
void ShowNewWindow(HWND opener, HWND window);
// The management station's address from the platform's ini file.
void GetManagerAddress(char* out, WORD size);
// The owner prefix of the rows the console creates.
extern const char kOwnerPrefix[];

// ---- What the windows share ---------------------------------------------
// The window's comm class in its long at classOffset, for the probe's
// community and the banner's address; a box and false when none.
bool OpenProbeClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset);
// The same for the host and matrix collector's community.
bool OpenCollectorClass(HWND hwnd, HWND banner, const DeviceRecord* record, int classOffset);
// "n - description" of an interface into child `id`.
void SetInterfaceText(HWND hwnd, int id, const DeviceRecord* record, int32_t ifIndex);
// The record's description of an interface alone into child `id`; empty
// for an interface the record has no slot for.
void SetInterfaceDescription(HWND hwnd, int id, const DeviceRecord* record, int32_t ifIndex);

// ---- Windows -------------------------------------------------------------
HWND CreateInterfacesWindow(HWND parent, HINSTANCE instance, int x, int y, LPCSTR commandLine);
HWND CreateStatsListWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y,
                           DeviceRecord* record);
// ifIndex names the interface of the caption; 0 takes the entry index.
HWND CreateStatisticsWindow(HWND parent, HINSTANCE instance, int32_t entry, int x, int y,
                            DeviceRecord* record, int32_t ifIndex = 0);
HWND CreateRingStationWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record);
HWND CreateRingStationStatsWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, const BYTE* mac, int x, int y,
                                  DeviceRecord* record);
HWND CreateTokenRingStatisticsWindow(HWND parent, HINSTANCE instance, int32_t entry, int x, int y,
                                     DeviceRecord* record, int32_t ifIndex = 0);

HWND CreateHistoryListWindow(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record);

// The alarm and event list window: alarms are created on the interface
// given (their variable's instance).
HWND CreateAlarmEventList(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record);
LRESULT CALLBACK RMONALARMEVENTLISTWNDPROC(HWND, UINT, WPARAM, LPARAM);

// The top-N list window: the top-N rows of one host table (hostIndex),
// the interface number for its text; and the report of one finished
// measurement, its start in station seconds (0: not started) and its
// duration in seconds.
HWND CreateTopNListWindow(HWND parent, HINSTANCE instance, int32_t hostIndex, int32_t ifNumber, int x, int y,
                          DeviceRecord* record);
HWND CreateTopNReportWindow(HWND parent, HINSTANCE instance, LPCSTR rateBase, uint32_t start, int32_t index,
                            uint32_t duration, int32_t ifNumber, int x, int y, DeviceRecord* record);
LRESULT CALLBACK RMONTOPNLISTWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONHOSTTOPNWNDPROC(HWND, UINT, WPARAM, LPARAM);

// The log of one event; startTime is the agent's start in seconds.
HWND CreateEventLog(HWND parent, HINSTANCE instance, int32_t event, LPCSTR title, uint32_t startTime, int x, int y,
                    DeviceRecord* record);

// The history windows: the samples of one history control row, Ethernet
// or token ring.
HWND CreateHistoryWindow(HWND parent, HINSTANCE instance, int32_t index, int x, int y, DeviceRecord* record);
HWND CreateTokenRingHistoryWindow(HWND parent, HINSTANCE instance, int32_t index, int x, int y, DeviceRecord* record);
LRESULT CALLBACK RMONHISTORYWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONTRHISTORYWNDPROC(HWND, UINT, WPARAM, LPARAM);
// The host and matrix control list of an interface, and the host table
// and matrix windows of one of its control rows.
HWND CreateHostList(HWND parent, HINSTANCE instance, int32_t ifIndex, int x, int y, DeviceRecord* record);
HWND CreateHostTable(HWND parent, HINSTANCE instance, uint32_t control, int32_t ifIndex, int x, int y,
                     DeviceRecord* record);
HWND CreateMatrix(HWND parent, HINSTANCE instance, uint32_t control, int32_t ifIndex, int x, int y,
                  DeviceRecord* record);
LRESULT CALLBACK RMONHOSTLISTWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONHOSTWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONMATRIXWNDPROC(HWND, UINT, WPARAM, LPARAM);

LRESULT CALLBACK RMONHISTORYLISTWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONEVENTLOGWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONINTERFACESWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONSTATSLISTWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONSTATSWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONTRSTATSWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONTRNGWNDPROC(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK RMONTRSTATIONSTATSWNDPROC(HWND, UINT, WPARAM, LPARAM);

} // namespace rmon
