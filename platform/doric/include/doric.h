// DORIC, the template engine: get, get-next and set requests built from
// numbered request templates that the calling library keeps as RCDATA
// resources, with instance bytes in the templates' placeholders, answered
// with the values packed in the template's layout. SNMP version 1 over UDP,
// through the same exchange as POLLKIT.
#pragma once

#include <pollkit.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Reply messages; wParam is always the template number.
#define DORICM_RECVFAIL 0x4C9   // lParam: failure code (below)
#define DORICM_SETFAIL 0x4CA    // lParam: the agent's error-status, or a code below
#define DORICM_DATA 0x4CB       // lParam: the TemplateValues of the reply
#define DORICM_NORESPONSE 0x4CD
#define DORICM_NOTIFY 0x4CE     // lParam: a DoricNotice (registered windows only)

// Failure codes besides the agent's error-status.
constexpr int32_t DORIC_NO_SUCH_OBJECT = 2;   // a get answered noSuchName
constexpr int32_t DORIC_END_OF_VIEW = 10;     // a get-next answered noSuchName
constexpr int32_t DORIC_BAD_TEMPLATE = 256;   // not a resource of the module, or not a template
constexpr int32_t DORIC_REPLY_MISFIT = 257;   // the reply does not fit the template
constexpr int32_t DORIC_UNDECODABLE = 258;    // the reply cannot be decoded

// What lParam of DORICM_NOTIFY points to: word 0, then (at byte 2) a
// pointer to the received trap's block of kDoricTrapBlockSize bytes: bytes
// 82-85 the sender's IPv4 address in network order, the word at byte 94
// its code (the specific-trap number of an enterprise-specific trap, else
// 0x100 + the generic-trap number).
#pragma pack(push, 1)
struct DoricNotice {
    uint16_t reserved;
    const uint8_t* block;
};
#pragma pack(pop)
constexpr size_t kDoricTrapBlockSize = 96;

extern "C" {

// Every call returns at once: 0 sent (exactly one of DORICM_DATA,
// DORICM_RECVFAIL, DORICM_SETFAIL or DORICM_NORESPONSE follows), nonzero
// refused (no window, no address or community, address 0.0.0.0).
uint16_t DORICGET(uint16_t reserved, HINSTANCE templates, HWND notify, uint16_t option, const AgentAddress* address,
                  const char* community, const char* templateName, const uint8_t* instance, uint16_t reserved2 = 0);
uint16_t DORICGETNEXT(uint16_t reserved, HINSTANCE templates, HWND notify, uint16_t option,
                      const AgentAddress* address, const char* community, const char* templateName,
                      const uint8_t* instance, uint16_t reserved2 = 0);
uint16_t DORICSET(uint16_t reserved, HINSTANCE templates, HWND notify, uint16_t option, const AgentAddress* address,
                  const char* community, const char* templateName, const void* values, const uint8_t* instance,
                  uint16_t reserved2 = 0);
uint16_t DORICREGISTERWINDOW(HWND hwnd);
uint16_t DORICUNREGISTERWINDOW(HWND hwnd);

} // extern "C"

namespace doric {
// How many templates of a module are kept parsed (for tests).
size_t cachedTemplates(HINSTANCE module);
} // namespace doric
