// Templates and replies from anywhere: parsing a template, building its
// identifiers and packing an answer into its values must never go outside
// their blocks. Input: a count of template words, the words, six instance
// bytes, then one SNMP message as it might come from the network.
#include <agentcore/snmp.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "packing.h"
#include "reqtemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    size_t templateBytes = std::min<size_t>(size - 1, size_t{data[0]} * 2);
    const uint8_t* rest = data + 1 + templateBytes;
    size_t restSize = size - 1 - templateBytes;
    doric::RequestTemplate t;
    if (!doric::parseTemplate(data + 1, templateBytes, t))
        return 0;
    uint8_t instance[256] = {};
    std::memcpy(instance, rest, std::min<size_t>(restSize, 6));
    for (size_t j = 0; j < t.entries.size(); ++j)
        if (doric::entryOid(t, j, instance).empty())
            std::abort();
    if (restSize <= 6)
        return 0;
    agentcore::ASN1SNMP_MESSAGE m;
    // As the engines decode answers: any string the datagram holds.
    if (restSize - 6 > 0xFFFF || m.DECODE_FROM(rest + 6, static_cast<uint16_t>(restSize - 6), 0xFFFF) < 0)
        return 0;
    std::vector<hubsnmp::Binding> bindings;
    m.RESET_LIST_TO_BEGIN();
    agentcore::CFOID name;
    agentcore::CFTV value;
    while (m.GET_NEXT_VARBIND(name, value) == 1) {
        hubsnmp::Binding b;
        b.oid.assign(name.ARCS(), name.ARCS() + name.LENGTH());
        b.value = value;
        bindings.push_back(b);
        name.CLEAR();
        value.RESET();
    }
    std::vector<uint8_t> block;
    if (doric::packAll(t, bindings, block) && block.size() != doric::valuesSize(t))
        std::abort();
    std::vector<uint8_t> values(doric::valuesSize(t) + 1, 0x41);
    size_t offset = 0;
    for (const auto& e : t.entries) {
        agentcore::CFTV out;
        doric::valueToSend(e, values.data() + offset, out);
        offset += doric::valueWidth(e);
    }
    return 0;
}
