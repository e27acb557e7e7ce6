// BRK3's entry: LibMain registers the fifteen window classes and keeps the
// library's instance; the export table gives the create functions and the
// window and dialog procedures their ordinals.
#include "brk3.h"

#include "hubmodule.h"

namespace brk3 {

// Stays 0 until LibMain has registered the classes and checked the heap.
HINSTANCE g_instance = 0;

// The third value becomes cbWndExtra and must cover every window word the procedure uses: the
// board summary's last word lies at offset 12, hence 14. An entry added here needs kClassCount
// raised too, and a count above the number of entries would leave empty ones for LibMain to
// register.
const LibraryClass kClasses[kClassCount] = {
    {kStatusClass, B3STATUSWINDPROC, 38},
    {kStatsClass, B3STATSWNDPROC, 12},
    {kTimerStatsClass, B3TIMERSTATSWNDPROC, 20},
    {kSummaryStatsClass, B3SUMMARYSTATSPROC, 14},
    {kFrameSizeClass, B3FRAMESIZEWNDPROC, 12},
    {kBoardSummaryClass, B3BOARDSUMMARYSTATSPROC, 14},
    {kPerfGraphClass, B3PERFGRAPHWNDPROC, 16},
    {kProtocolClass, B3PROTOCOLWNDPROC, 12},
    {kAlarmClass, B3ALARMWNDPROC, 12},
    {kChassisClass, B3CHASSISWNDPROC, 6},
    {kUpsClass, B3UPSWNDPROC, 4},
    {kUpsSetupClass, B3UPSSETUPWNDPROC, 4},
    {kSourceAddressingClass, B3SOURCEADDRESSINGPROC, 14},
    {kPortAssociationClass, B3PORTASSOCIATIONPROC, 14},
    {kRedundancyClass, B3REDUNDANCYPROC, 40},
};

bool RegisterLibraryClass(HINSTANCE instance, const LibraryClass& c) {
    // Zeroing covers the fields not set below: no class extra bytes, no menu and, for all but the
    // graph class, no icon.
    WNDCLASS wc = {};
    // CS_GLOBALCLASS lets a window be created with an instance other than the library's, as the
    // create functions that pass on their caller's instance may do.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = c.extraBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour is given as its index plus 1, so that index 0 is not taken for a null brush.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    if (c.proc == B3PERFGRAPHWNDPROC) {
        wc.hIcon = LoadIcon(0, IDI_APPLICATION);
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    }
    wc.lpszClassName = c.name;
    // RegisterClass answers 0 on failure, for instance when the name is already registered.
    return RegisterClass(&wc) != 0;
}

} // namespace brk3

namespace {

// The instance is stored only after each check has passed; 0 tells the loader to refuse the
// library, 1 to keep it.
int FAR PASCAL LibMain(HINSTANCE instance, WORD, WORD heapSize, LPSTR) {
    // The classes first, in the order of the table; the first refusal (or a
    // missing local heap after them) refuses the load without a word, the
    // classes registered before it staying registered.
    for (const brk3::LibraryClass& c : brk3::kClasses)
        if (!brk3::RegisterLibraryClass(instance, c))
            return 0;
    if (heapSize == 0)
        return 0;
    // (Win16 unlocked the data segment here; this layer has no segments.)
    brk3::g_instance = instance;
    return 1;
}

// The Win16 exit procedure; it has no work of its own and reports success.
int FAR PASCAL WEP(int) { return 1; }

} // namespace

// Callers may import by ordinal, so an entry keeps its number; the gaps at 9, 10 and 19 to 25 must
// not be closed by renumbering. LibMain's 0 marks an export by name only. Create functions missing
// here, such as the board summary's, can be called only from inside the library.
HUBWIN_EXPORTS({0, "LibMain", HUBWIN_PROC(LibMain)}, {1, "WEP", HUBWIN_PROC(WEP)},
               {2, "B3STATUSCREATE", HUBWIN_PROC(B3STATUSCREATE)},
               {3, "B3TIMERSTATSWNDPROC", HUBWIN_PROC(B3TIMERSTATSWNDPROC)},
               {4, "B3TIMERSTATSDEVICECREATE", HUBWIN_PROC(B3TIMERSTATSDEVICECREATE)},
               {5, "B3STATSCREATE", HUBWIN_PROC(B3STATSCREATE)},
               {6, "B3STATSWNDPROC", HUBWIN_PROC(B3STATSWNDPROC)},
               {7, "B3SUMMARYSTATSPROC", HUBWIN_PROC(B3SUMMARYSTATSPROC)},
               {8, "EDITONETITLEPROC", HUBWIN_PROC(EDITONETITLEPROC)},
               {11, "B3FRAMESIZECREATE", HUBWIN_PROC(B3FRAMESIZECREATE)},
               {12, "B3FRAMESIZEWNDPROC", HUBWIN_PROC(B3FRAMESIZEWNDPROC)},
               {13, "B3BOARDSUMMARYSTATSPROC", HUBWIN_PROC(B3BOARDSUMMARYSTATSPROC)},
               {14, "B3PERFGRAPHWNDPROC", HUBWIN_PROC(B3PERFGRAPHWNDPROC)},
               {15, "B3PROTOCOLCREATE", HUBWIN_PROC(B3PROTOCOLCREATE)},
               {16, "B3PROTOCOLWNDPROC", HUBWIN_PROC(B3PROTOCOLWNDPROC)},
               {17, "B3ALARMCREATE", HUBWIN_PROC(B3ALARMCREATE)},
               {18, "B3ALARMWNDPROC", HUBWIN_PROC(B3ALARMWNDPROC)},
               {26, "B3SOURCEADDRESSINGPROC", HUBWIN_PROC(B3SOURCEADDRESSINGPROC)},
               {27, "B3PORTASSOCIATIONPROC", HUBWIN_PROC(B3PORTASSOCIATIONPROC)},
               {28, "B3REDUNDANCYPROC", HUBWIN_PROC(B3REDUNDANCYPROC)},
               {29, "B3CHASSISWNDPROC", HUBWIN_PROC(B3CHASSISWNDPROC)},
               {30, "B3CHASSISCREATE", HUBWIN_PROC(B3CHASSISCREATE)},
               {31, "B3UPSWNDPROC", HUBWIN_PROC(B3UPSWNDPROC)},
               {32, "B3UPSCREATE", HUBWIN_PROC(B3UPSCREATE)},
               {33, "B3UPSSETUPWNDPROC", HUBWIN_PROC(B3UPSSETUPWNDPROC)},
               {34, "B3UPSSETUPCREATE", HUBWIN_PROC(B3UPSSETUPCREATE)},
               {35, "B3WAITINGDLGPROC", HUBWIN_PROC(B3WAITINGDLGPROC)},
               {36, "B3STATUSWINDPROC", HUBWIN_PROC(B3STATUSWINDPROC)});
