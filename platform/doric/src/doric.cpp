// The DORIC face of the request engines: template requests, their values
// packed in the template's layout, and trap notices to registered windows.
// The agent framework's headers come before the window layer's, whose
// memory flags are macros.
#include <agentcore/snmp.h>

#include "doric.h"

#include <arpa/inet.h>
#include <hubwin.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "packing.h"
#include "reqtemplate.h"
#include "snmpcore.h"

using namespace agentcore;
using doric::RequestTemplate;
using doric::packAll;
using doric::valueToSend;
using doric::TemplateEntry;

namespace {

enum class Op { Get, GetNext, Set };

// Reads at most max characters, so a text without a terminator can't run on past that.
std::string boundedText(const char* s, size_t max) { return std::string(s, strnlen(s, max)); }

// The template as the module holds it; false when it has none by that name
// or the bytes are not a template.
bool loadTemplate(HINSTANCE module, const char* name, RequestTemplate& out) {
    HRSRC res = FindResource(module, name, RT_RCDATA);
    if (!res)
        return false;
    HGLOBAL block = LoadResource(module, res);
    if (!block)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(block));
    DWORD size = SizeofResource(module, res);
    std::string why;
    // Parsing fills vectors that belong to out, so the resource can be unlocked and freed right
    // afterwards.
    bool ok = bytes && doric::parseTemplate(bytes, size, out, &why);
    if (bytes)
        UnlockResource(block);
    FreeResource(block);
    if (!ok)
        hubsnmp::trace("template %u of module %u is not usable: %s", LOWORD(reinterpret_cast<uintptr_t>(name)),
                       module, why.c_str());
    return ok;
}

// Templates parsed at their first use, by module and number; a module's go
// when it is freed (its usage count is 0 at the next request).
using TemplateCache = std::map<HINSTANCE, std::map<uint16_t, std::shared_ptr<const RequestTemplate>>>;

TemplateCache& templateCache() {
    static TemplateCache cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        hubsnmp::onReset([] { templateCache().clear(); });
    }
    return cache;
}

// Drops the templates of freed modules first, so that a handle given out again doesn't find
// another module's templates. Only numbered templates are cached; named ones are parsed at each
// request, and a failed load is tried again next time. The shared pointer lets a request in
// progress keep its template after the cache has let go of it.
std::shared_ptr<const RequestTemplate> findTemplate(HINSTANCE module, const char* name) {
    TemplateCache& cache = templateCache();
    for (auto it = cache.begin(); it != cache.end();)
        it = GetModuleUsage(it->first) > 0 ? std::next(it) : cache.erase(it);
    bool numbered = IS_INTRESOURCE(name);
    uint16_t number = numbered ? LOWORD(reinterpret_cast<uintptr_t>(name)) : 0;
    if (numbered) {
        auto m = cache.find(module);
        if (m != cache.end()) {
            auto t = m->second.find(number);
            if (t != m->second.end())
                return t->second;
        }
    }
    auto t = std::make_shared<RequestTemplate>();
    if (!loadTemplate(module, name, *t))
        return nullptr;
    if (numbered && GetModuleUsage(module) > 0)
        cache[module][number] = t;
    return t;
}

// Whether the answer's bindings are the ones asked: a get's name the
// objects asked, in order; a get-next's each beyond the one asked.
bool answersFit(Op op, const std::vector<hubsnmp::Binding>& asked, const std::vector<hubsnmp::Binding>& got) {
    // A set has already been carried out by the agent, so its reply is not held against the names
    // asked.
    if (op == Op::Set)
        return true;
    if (asked.size() != got.size())
        return false;
    for (size_t j = 0; j < got.size(); ++j) {
        if (op == Op::Get && got[j].oid != asked[j].oid)
            return false;
        if (op == Op::GetNext && !std::lexicographical_compare(asked[j].oid.begin(), asked[j].oid.end(),
                                                               got[j].oid.begin(), got[j].oid.end()))
            return false;
    }
    return true;
}

void reply(HWND hwnd, UINT msg, WPARAM number, int32_t code, std::vector<uint8_t> block = {}) {
    hubsnmp::deliver(hwnd, msg, number, static_cast<LPARAM>(static_cast<LONG>(code)), std::move(block), nullptr);
}

// Checks the arguments, turns the template into bindings and submits them. The checks up to the
// zero address return 1 and send nothing; from the template lookup on, each path returns 0 and
// owes the window exactly one reply message. An exit added below must keep to that, or the caller
// waits for an answer that never comes.
uint16_t request(Op op, HINSTANCE module, HWND notify, const AgentAddress* address, const char* community,
                 const char* templateName, const uint8_t* values, const uint8_t* instance) {
    if (!notify || !IsWindow(notify) || !address || !community || !templateName)
        return 1;
    uint32_t ipv4 = 0;
    std::memcpy(&ipv4, address->ip, 4);
    if (ipv4 == 0)
        return 1;
    // A template asked for by name reports number 0 in its replies.
    WPARAM number = IS_INTRESOURCE(templateName) ? LOWORD(reinterpret_cast<uintptr_t>(templateName)) : 0;
    UINT failure = op == Op::Set ? DORICM_SETFAIL : DORICM_RECVFAIL;
    std::shared_ptr<const RequestTemplate> tmpl = findTemplate(module, templateName);
    if (!tmpl) {
        reply(notify, failure, number, DORIC_BAD_TEMPLATE);
        return 0;
    }
    const RequestTemplate& t = *tmpl;
    // Everything is copied now: the caller may reuse its buffers at once.
    hubsnmp::Request q;
    q.ipv4 = ipv4;
    q.kind = op == Op::Get ? hubsnmp::PduKind::Get : op == Op::GetNext ? hubsnmp::PduKind::GetNext : hubsnmp::PduKind::Set;
    q.community = hubsnmp::effectiveCommunity(boundedText(community, 255));
    std::vector<uint8_t> sent;
    if (op == Op::Set) {
        if (!values) {
            reply(notify, failure, number, DORIC_BAD_TEMPLATE);
            return 0;
        }
        // The caller's block must hold at least valuesSize(t) bytes. The copy feeds the bindings
        // below and may also serve as the reply's values.
        sent.assign(values, values + doric::valuesSize(t));
    }
    // Walks the values block in step with the entries: after widths of 4 and 6, the third entry
    // starts at byte 10. The offset advances for gets too, where it isn't used.
    size_t offset = 0;
    for (size_t j = 0; j < t.entries.size(); ++j) {
        hubsnmp::Binding b;
        b.oid = doric::entryOid(t, j, instance);
        // One entry that can't be set refuses the whole request, and nothing has been submitted by
        // then.
        if (op == Op::Set && !valueToSend(t.entries[j], sent.data() + offset, b.value)) {
            reply(notify, failure, number, DORIC_BAD_TEMPLATE);
            return 0;
        }
        offset += doric::valueWidth(t.entries[j]);
        q.bindings.push_back(std::move(b));
    }
    // Keeps the names asked for the outcome handler, which compares the reply with them.
    auto asked = std::make_shared<const std::vector<hubsnmp::Binding>>(q.bindings);
    // The first function supplies the request, the second turns its outcome into the one reply.
    // Both capture by value, since this call's locals may be gone when they run.
    hubsnmp::submit(
        [q](hubsnmp::Request& out) {
            out = q;
            return true;
        },
        [op, notify, number, tmpl, sent, asked](const hubsnmp::Outcome& o) {
            UINT failMsg = op == Op::Set ? DORICM_SETFAIL : DORICM_RECVFAIL;
            if (o.status == -2 || o.status == -4) {
                reply(notify, DORICM_NORESPONSE, number, 0);
                return;
            }
            if (o.status == -3) {
                reply(notify, failMsg, number, DORIC_UNDECODABLE);
                return;
            }
            if (o.status != 0) {
                int32_t code = o.status;
                // Error-status 2 depends on the operation: a get-next reports 10, the end of the
                // view, while a get and a set report 2.
                if (op == Op::Get && code == 2)
                    code = DORIC_NO_SUCH_OBJECT;
                else if (op == Op::GetNext && code == 2)
                    code = DORIC_END_OF_VIEW;
                reply(notify, failMsg, number, code);
                return;
            }
            // Names are checked before values, so a value of the right type from the wrong object
            // isn't packed. A set passes here and falls back to its sent values below, so it never
            // ends in DORICM_RECVFAIL.
            if (!answersFit(op, *asked, o.bindings)) {
                hubsnmp::trace("template %u: the reply names other objects than asked", static_cast<unsigned>(number));
                reply(notify, DORICM_RECVFAIL, number, DORIC_REPLY_MISFIT);
                return;
            }
            std::vector<uint8_t> block;
            if (!packAll(*tmpl, o.bindings, block)) {
                if (op != Op::Set) {
                    hubsnmp::trace("template %u: the reply does not fit", static_cast<unsigned>(number));
                    reply(notify, DORICM_RECVFAIL, number, DORIC_REPLY_MISFIT);
                    return;
                }
                block = sent; // the set was carried out: its values stand
            }
            reply(notify, DORICM_DATA, number, 0, std::move(block));
        });
    return 0;
}

// ---- Trap notices -------------------------------------------------------------
struct Notices {
    std::set<HWND> windows;
    int socket = -1;
};

Notices& notices() {
    static Notices n;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        hubsnmp::onReset([] { notices().windows.clear(); });
    }
    return n;
}

void onTrap(const uint8_t* bytes, size_t n, uint32_t fromIp, uint16_t) {
    ASN1SNMP_MESSAGE m;
    int16_t type = 0;
    // The length test comes first because the decoder takes a 16-bit length, and the type is asked
    // only of a message that decoded.
    if (n > 0xFFFF || m.DECODE_FROM(bytes, static_cast<uint16_t>(n)) < 0 || m.GET_PDU_TYPE(type) != 1 ||
        type != TAG_TRAP) {
        hubsnmp::trace("dropped a datagram on the trap port that is no trap");
        return;
    }
    CFIPADDRESS agent;
    CFINTEGER generic, specific;
    m.GET_TRAP_AGENT_ADDR(agent);
    m.GET_TRAP_GENERIC(generic);
    m.GET_TRAP_SPECIFIC(specific);
    // One buffer holds the notice and, right behind it, the trap block. It starts zeroed, so the
    // block's bytes outside the address and code read as 0.
    std::vector<uint8_t> record(sizeof(DoricNotice) + kDoricTrapBlockSize, 0);
    uint8_t* block = record.data() + sizeof(DoricNotice);
    uint32_t a = agent;
    if (a != 0) {
        uint8_t x[4] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16), static_cast<uint8_t>(a >> 8),
                        static_cast<uint8_t>(a)};
        std::memcpy(block + 82, x, 4);
    } else {
        std::memcpy(block + 82, &fromIp, 4);
    }
    // Generic trap 3 gives 0x103; generic 6 with specific 5 gives 5. Only the low 16 bits of a
    // specific number are kept, so 65537 arrives as 1.
    uint16_t code = static_cast<int32_t>(generic) == 6 ? static_cast<uint16_t>(static_cast<int32_t>(specific))
                                                        : static_cast<uint16_t>(0x100 + static_cast<int32_t>(generic));
    std::memcpy(block + 94, &code, 2);
    // The notice holds a pointer into its own record, so it can be written only where the
    // delivered copy lies; a pointer into this local buffer would dangle. The other function looks
    // the window up in the live set, not in a copy made now.
    for (HWND w : notices().windows)
        hubsnmp::deliver(w, DORICM_NOTIFY, 0, record, [w] { return notices().windows.count(w) > 0; },
                         [](uint8_t* where) {
                             DoricNotice n = {0, where + sizeof(DoricNotice)};
                             std::memcpy(where, &n, sizeof n);
                         });
}

// The trap port ("TrapPort", 162) is opened with the first registration.
void openTrapPort() {
    Notices& n = notices();
    if (n.socket >= 0)
        return;
    // A setting that isn't a number reads as 0 and, like one out of range, falls back to 162.
    long port = std::strtol(hubsnmp::settingText("TrapPort", "162").c_str(), nullptr, 10);
    if (port <= 0 || port > 65535)
        port = 162;
    // After a failure the socket stays negative, so the next registration tries again.
    n.socket = hubsnmp::listenUdp(static_cast<uint16_t>(port), onTrap);
    if (n.socket < 0)
        hubsnmp::trace("the trap port %ld cannot be opened; registered windows get no notices", port);
}

} // namespace

extern "C" {

// The reserved and option arguments have no effect, here and in the two calls below.
uint16_t DORICGET(uint16_t, HINSTANCE templates, HWND notify, uint16_t, const AgentAddress* address,
                  const char* community, const char* templateName, const uint8_t* instance, uint16_t) {
    return request(Op::Get, templates, notify, address, community, templateName, nullptr, instance);
}

uint16_t DORICGETNEXT(uint16_t, HINSTANCE templates, HWND notify, uint16_t, const AgentAddress* address,
                      const char* community, const char* templateName, const uint8_t* instance, uint16_t) {
    return request(Op::GetNext, templates, notify, address, community, templateName, nullptr, instance);
}

uint16_t DORICSET(uint16_t, HINSTANCE templates, HWND notify, uint16_t, const AgentAddress* address,
                  const char* community, const char* templateName, const void* values, const uint8_t* instance,
                  uint16_t) {
    return request(Op::Set, templates, notify, address, community, templateName,
                   static_cast<const uint8_t*>(values), instance);
}

uint16_t DORICREGISTERWINDOW(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd))
        return 1;
    // The window counts as registered even if the port can't be opened: the failure is only traced
    // and the result is still 0.
    notices().windows.insert(hwnd);
    openTrapPort();
    return 0;
}

uint16_t DORICUNREGISTERWINDOW(HWND hwnd) {
    // Erasing a window that was never registered does nothing. The trap port stays open after the
    // last one goes.
    notices().windows.erase(hwnd);
    return 0;
}

} // extern "C"

namespace doric {
size_t cachedTemplates(HINSTANCE module) {
    // Looks up without inserting, so asking about an unknown module leaves no empty entry. A freed
    // module's templates still count until the next request clears them out.
    auto it = templateCache().find(module);
    return it == templateCache().end() ? 0 : it->second.size();
}
} // namespace doric
