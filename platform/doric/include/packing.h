// Values between SNMP bindings and a template's TemplateValues: what a
// reply packs into each entry's place, and what a set sends from it. The
// agent's data is never trusted: a value that does not fit its entry's
// syntax makes the whole reply a misfit, texts keep their NUL, octets are
// cut to their field.
#pragma once

#include <agentcore/values.h>

#include <cstdint>
#include <vector>

#include "reqtemplate.h"
#include "snmpcore.h"

namespace doric {

// The reply's bindings packed in the template's layout; false when their
// number or a value does not fit.
bool packAll(const RequestTemplate& t, const std::vector<hubsnmp::Binding>& bindings, std::vector<uint8_t>& block);
// The value a set sends for entry e from its place `in`; false for an entry
// that cannot be set (an identifier tail).
bool valueToSend(const TemplateEntry& e, const uint8_t* in, agentcore::CFTV& out);

} // namespace doric
