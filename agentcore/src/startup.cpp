// The library's global objects, made at load in one place so that their
// order is the one written here, its settings, and its start-up calls.
#include "agentcore/agent.h"

namespace agentcore {

namespace {

AGENTCORE_SETTINGS g_settings;

// In load order: the streams, the persistent object table, the trap
// destination table, the global agent and the socket task list. The MIB
// root is a static node of the tree itself.
ONSTREAM g_cout(CFSTRING("cout"));
ISTREAM g_cin;
POMIB g_persistent(1500);
SNMPTRAPTABLE g_trapTable(8);
SNMPAGENT g_agent;
hubmfc::CObList g_socketTasks(10);

SNMPAGENT_T* g_streamAgent = nullptr;

// Records of sockets still open at unload are deleted with the list.
struct TaskListCleanup {
    ~TaskListCleanup() {
        while (!g_socketTasks.IsEmpty()) {
            hubmfc::POSITION pos = g_socketTasks.GetHeadPosition();
            delete g_socketTasks.GetNext(pos);
            g_socketTasks.RemoveAt(g_socketTasks.GetHeadPosition());
        }
    }
} g_taskListCleanup;

}  // namespace

const AGENTCORE_SETTINGS& SETTINGS() { return g_settings; }
void CONFIGURE(const AGENTCORE_SETTINGS& settings) { g_settings = settings; }

POMIB& PERSISTENT_OBJECTS() { return g_persistent; }
SNMPTRAPTABLE& TRAP_TABLE() { return g_trapTable; }
SNMPAGENT& GLOBAL_AGENT() { return g_agent; }
ONSTREAM& TRAP_STREAM() { return g_cout; }
ISTREAM& INPUT_STREAM() { return g_cin; }
hubmfc::CObList& SOCKET_TASKS() { return g_socketTasks; }

int16_t LibMain(uint16_t, uint16_t dataSegment, uint16_t heapSize, const char*) {
    if (heapSize != 0) {
        UnlockSegment(dataSegment);
        GlobalCompact(0xFFFFFFFFu);
    }
    return 1;
}

int16_t MORESOURCE::MAIN_INITIALIZE() { return g_persistent.INITIALIZE(); }

int16_t MORESOURCE::INITIALIZE() {
    int16_t r = g_trapTable.INITIALIZE();
    if (r < 0)
        return r;
    r = SNMPAGENT_T::GLOBAL_INITIALIZE();
    return r < 0 ? r : 1;
}

void ONSTREAM::ATTACH(SNMPAGENT_T* agent) { g_streamAgent = agent; }

int16_t ONSTREAM::SPECIAL() {
    ASN1SNMP_MESSAGE trap;
    if (trap.CREATE_TRAP(name_, CFINTEGER(6), CFINTEGER(44)) == 1) {
        trap.ADD_VARBIND(CFOID("1.3.6.1.4.1.64999"), CFTV(text_));
        SNMPAGENT_T* agent = g_streamAgent ? g_streamAgent : &g_agent;
        agent->SEND_TRAP_TO_COMMUNITY(trap);
    }
    text_.CLEAR();
    return 1;
}

}  // namespace agentcore
