// The 95 request templates of the library, read from its resources through
// DORIC's own template parser and checked against the library's table of
// templates: each entry's identifier (with its placeholders), value syntax
// and size, so the offset of every value in the reply; the offsets the
// status window reads by number; and no template beside the 95.
#include <oidbook.h>
#include <reqtemplate.h>

#include <map>
#include <sstream>

#include "brk3test.h"

namespace brk3test {
namespace {

// The table: each entry "tail syntax size", tails under the enterprise
// 1.3.6.1.4.1.64999 ("FULL " first: whole identifiers, no prefix); {i} is a
// placeholder replaced by instance byte i.
const struct Row {
    // The resource number given to FindResource. NoOtherNumberIsATemplate also uses it as an index
    // into 600 flags, so it must stay below 600.
    int id;
    // Entries stand in the order of the values in the reply, since the offsets are summed from
    // left to right. Adjacent literals join into one string, so a literal that is continued on the
    // next row must end in "; " or two entries run into one.
    const char* entries;
} kTable[] = {
    {400, "1.1.1.2.0 octets 21; 1.2.1.1.4.0 int 4; 1.6.1.3.4.0 int 4"},
    {401, "1.1.1.4.0 text 9; 1.1.1.5.0 text 9"},
    {402, "1.2.2.3.1.2.{0} octets 21; 1.2.2.3.1.1.{0} int 4; 1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.3.{0} int 4; "
          "1.6.2.7.4.0 int 4; 1.2.1.1.4.0 int 4"},
    {403, "1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.1.{0} int 4; 1.2.1.1.4.0 int 4; 1.2.2.3.1.3.{0} int 4; "
          "1.6.2.7.4.0 int 4; 1.2.2.4.1.1.{0}.{1} int 4; 1.2.2.4.1.1.{0}.{2} int 4; 1.2.2.4.2.3.{0}.{1} int 4; "
          "1.2.2.4.2.3.{0}.{2} int 4; 1.2.2.4.1.3.{0}.{1} int 4; 1.2.2.4.1.3.{0}.{2} int 4; "
          "1.2.2.4.2.2.{0}.{1} int 4; 1.2.2.4.2.2.{0}.{2} int 4; 1.2.2.4.2.13.{0}.{1} counter 4; "
          "1.2.2.4.2.13.{0}.{2} counter 4; 1.2.2.4.2.7.{0}.{1} counter 4; 1.2.2.4.2.7.{0}.{2} counter 4; "
          "1.2.2.4.2.6.{0}.{1} counter 4; 1.2.2.4.2.6.{0}.{2} counter 4; 1.2.2.4.2.4.{0}.{1} counter 4; "
          "1.2.2.4.2.4.{0}.{2} counter 4; 1.2.2.4.2.1.{0}.{1} int 4; 1.2.2.4.2.1.{0}.{2} int 4; "
          "1.2.2.4.2.{3}.{0}.{1} counter 4; 1.2.2.4.2.{3}.{0}.{2} counter 4"},
    {406, "1.2.1.1.4.0 int 4; 1.2.2.3.1.1.{0} int 4; 1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.3.{0} int 4; "
          "1.2.2.3.3.1.{0} int 4; 1.2.2.3.3.6.{0} int 4"},
    {407, "1.2.1.1.4.0 int 4; 1.2.2.3.1.1.{0} int 4; 1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.3.{0} int 4; "
          "1.2.2.4.1.1.{0}.{1} int 4; 1.2.2.4.1.1.{0}.{2} int 4; 1.2.2.4.3.1.1.{0}.{1} int 4; "
          "1.2.2.4.3.1.1.{0}.{2} int 4; 1.2.2.4.1.3.{0}.{1} int 4; 1.2.2.4.1.3.{0}.{2} int 4"},
    {408, "1.2.1.1.4.0 int 4; 1.2.2.3.1.1.{0} int 4; 1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.3.{0} int 4; "
          "1.2.2.4.1.1.{0}.{1} int 4; 1.2.2.4.1.1.{0}.{2} int 4; 1.2.2.4.1.3.{0}.{1} int 4; "
          "1.2.2.4.1.3.{0}.{2} int 4"},
    {409, "1.2.1.1.30.0 int 4; 1.2.1.1.52.0 int 4; 1.2.2.3.1.1.{0} int 4"},
    {410, "1.2.2.4.1.3.{0}.{1} int 4"},
    {411, "1.2.2.4.1.3.{0}.{1} int 4"},
    {412, "1.2.2.4.1.3.{0}.{1} int 4"},
    {413, "1.2.2.4.1.3.{0}.{1} int 4"},
    {414, "1.2.2.3.3.6.{0} int 4"},
    {415, "1.2.2.3.1.2.{0} octets 33; 1.2.2.3.1.1.{0} int 4"},
    {416, "1.2.2.3.1.2.{0} text 21"},
    {417, "1.6.1.1.1.{0} int 4; 1.6.1.1.2.{0} int 4; 1.6.1.1.3.{0} int 4; 1.2.2.3.1.1.{0} int 4"},
    {418, "1.6.1.1.1.{0} int 4"},
    {419, "1.6.1.1.1.{0} int 4"},
    {420, "1.6.1.1.2.{0} int 4"},
    {421, "1.6.1.1.3.{0} int 4"},
    {422, "1.2.2.3.1.3.{0} int 4; 1.2.2.3.1.1.{0} int 4; 1.2.1.1.4.0 int 4"},
    {423, "1.2.2.3.3.3.{0} int 4"},
    {424, "1.2.2.3.1.6.{0} int 4"},
    {425, "FULL 1.3.6.1.2.1.1.3.0 ticks 4; 1.3.6.1.2.1.1.6.0 text 21"},
    {426, "1.6.3.1.1.1.0 int 4"},
    {427, "1.1.1.1.0 int 4; 1.2.1.1.4.0 int 4; 1.2.1.1.7.0 counter 4; 1.2.1.1.8.0 counter 4; 1.2.1.1.16.0 counter 4"},
    {428, "1.1.1.1.0 int 4; 1.2.1.1.4.0 int 4; 1.2.2.3.2.1.{0} counter 4; 1.2.2.3.2.2.{0} counter 4; "
          "1.2.2.3.2.10.{0} counter 4"},
    {429, "1.1.1.1.0 int 4; 1.2.1.1.4.0 int 4; 1.2.2.4.2.4.{0}.{1} counter 4; 1.2.2.4.2.5.{0}.{1} counter 4; "
          "1.2.2.4.2.13.{0}.{1} counter 4"},
    {430, "1.2.2.4.1.3.{0}.{1} int 4"},
    {431, "1.2.1.1.19.0 int 4"},
    {432, "1.2.1.1.18.0 int 4"},
    {433, "1.1.1.5.0 text 9"},
    {434, "1.1.1.4.0 text 9"},
    {435, "1.1.1.2.0 text 21"},
    {436, "1.1.1.3.0 ipaddr 4"},
    {439, "1.2.1.1.4.0 int 4"},
    {440, "1.2.2.3.1.2.{0} octets 21; 1.2.2.3.1.3.{0} int 4; 1.2.2.3.2.10.{0} counter 4; "
          "1.2.2.3.2.2.{0} counter 4; 1.2.2.3.2.3.{0} counter 4; 1.2.2.3.2.4.{0} counter 4; "
          "1.2.2.3.2.1.{0} counter 4"},
    {441, "1.2.2.3.1.2.{0} text 21"},
    {443, "1.2.1.1.4.0 int 4"},
    {444, "1.2.2.3.1.2.{0} octets 21; 1.2.2.3.1.4.{0} int 4"},
    {445, "1.2.2.4.1.3.{0}.{1} int 4; 1.2.2.4.2.3.{0}.{1} int 4; 1.2.2.4.2.13.{0}.{1} counter 4; "
          "1.2.2.4.2.5.{0}.{1} counter 4; 1.2.2.4.2.6.{0}.{1} counter 4; 1.2.2.4.2.7.{0}.{1} counter 4; "
          "1.2.2.4.2.4.{0}.{1} counter 4"},
    {446, "1.2.1.1.16.0 counter 4; 1.2.1.1.7.0 counter 4; 1.2.1.1.10.0 counter 4; 1.2.1.1.9.0 counter 4; "
          "1.2.1.1.12.0 counter 4; 1.2.1.1.11.0 counter 4; 1.2.1.1.13.0 counter 4; 1.2.1.1.14.0 counter 4; "
          "1.2.1.1.8.0 counter 4; 1.2.1.1.17.0 counter 4"},
    {449, "1.2.1.1.19.0 int 4"},
    {450, "1.2.1.1.4.0 int 4"},
    {451, "1.1.1.1.0 int 4; 1.2.1.1.4.0 int 4; 1.2.2.4.2.13.{0}.{1} counter 4; 1.2.2.4.2.4.{0}.{1} counter 4; "
          "1.2.2.4.2.7.{0}.{1} counter 4; 1.2.2.4.2.6.{0}.{1} counter 4; 1.2.2.4.2.9.{0}.{1} counter 4; "
          "1.2.2.4.2.8.{0}.{1} counter 4; 1.2.2.4.2.10.{0}.{1} counter 4; 1.2.2.4.2.11.{0}.{1} counter 4; "
          "1.2.2.4.2.5.{0}.{1} counter 4; 1.2.2.4.2.14.{0}.{1} counter 4"},
    {452, "1.1.1.1.0 int 4; 1.2.1.1.4.0 int 4; 1.2.2.3.2.10.{0} counter 4; 1.2.2.3.2.1.{0} counter 4; "
          "1.2.2.3.2.4.{0} counter 4; 1.2.2.3.2.3.{0} counter 4; 1.2.2.3.2.6.{0} counter 4; "
          "1.2.2.3.2.5.{0} counter 4; 1.2.2.3.2.7.{0} counter 4; 1.2.2.3.2.8.{0} counter 4; "
          "1.2.2.3.2.2.{0} counter 4; 1.2.2.3.2.11.{0} counter 4"},
    {453, "1.1.1.1.0 int 4; 1.2.1.1.4.0 int 4; 1.2.1.1.16.0 counter 4; 1.2.1.1.7.0 counter 4; "
          "1.2.1.1.10.0 counter 4; 1.2.1.1.9.0 counter 4; 1.2.1.1.12.0 counter 4; 1.2.1.1.11.0 counter 4; "
          "1.2.1.1.13.0 counter 4; 1.2.1.1.14.0 counter 4; 1.2.1.1.8.0 counter 4; 1.2.1.1.17.0 counter 4"},
    {455, "1.6.2.7.4.0 int 4"},
    {456, "1.2.2.4.2.15.1.1 int 4; 1.2.2.4.2.15.1.2 int 4"},
    {457, "1.2.1.8.14.{0} int 4"},
    {458, "1.5.1.1.2.0 int 4"},
    {459, "1.2.1.1.33.0 int 4"},
    {460, "1.2.1.1.32.0 int 4"},
    {461, "1.2.2.3.1.8.{0} int 4"},
    {462, "1.2.2.4.1.6.{0}.{1} int 4"},
    {463, "1.1.1.2.0 octets 33; 1.1.1.1.0 int 4"},
    {464, "1.2.1.1.20.0 int 4"},
    {465, "1.2.1.8.5.{0} int 4; 1.2.1.8.4.{0} octets 21; 1.2.1.8.14.{0} int 4"},
    {466, "1.2.1.8.10.{0} int 4"},
    {467, "1.2.1.8.13.{0}.{1} ipaddr 4; 1.2.1.8.13.{0}.{1} oid-tail 8"},
    {468, "1.2.1.8.1.{0} int 4"},
    {469, "1.2.1.8.2.{0} octets 6"},
    {470, "1.2.1.1.4.0 int 4"},
    {471, "1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.3.{0} int 4"},
    {472, "1.2.1.8.6.{0} int 4"},
    {473, "1.2.1.8.7.{0}.{1} int 4; 1.2.1.8.8.{0}.{2} int 4; 1.2.1.8.7.{0}.{1} oid-tail 7; "
          "1.2.1.8.8.{0}.{2} oid-tail 7"},
    {474, "1.2.2.4.2.16.{0}.{1} int 4; 1.2.2.4.2.17.{0}.{1} int 4"},
    {475, "1.2.2.4.1.7.{0}.{1} octets 33; 1.2.2.3.1.1.{0} int 4; 1.2.2.4.1.1.{0}.{1} int 4"},
    {480, "1.2.1.1.25.0 int 4"},
    {481, "1.2.1.8.1.0 int 4"},
    {482, "1.2.1.8.3.0 int 4"},
    {483, "1.2.1.8.2.0 text 6"},
    {484, "1.2.1.8.4.{0} text 21"},
    {485, "1.2.1.8.14.{0} int 4"},
    {486, "1.2.1.8.15.{0} int 4"},
    {487, "1.2.1.8.5.{0} int 4"},
    {488, "1.2.1.8.11.{0} ipaddr 4"},
    {489, "1.2.1.8.12.{0} ipaddr 4"},
    {490, "1.2.2.4.2.16.{0}.{1} int 4"},
    {491, "1.2.2.4.2.17.{0}.{1} int 4"},
    {492, "1.2.2.4.2.15.{0}.{1} int 4"},
    {501, "1.2.2.3.1.2.{0} text 33"},
    {502, "1.2.1.1.26.0 int 4"},
    {503, "1.2.2.4.1.4.{0}.{1}.{2} octets 18"},
    {504, "1.2.1.7.1.{0}.{1}.{2}.{3}.{4}.{5} int 1; 1.2.1.7.2.{0}.{1}.{2}.{3}.{4}.{5} int 1"},
    {505, "1.2.1.1.28.0 int 4"},
    {506, "1.2.2.3.1.4.{0} int 4; 1.2.2.3.1.1.{0} int 4; 1.2.1.1.4.0 int 4; 1.2.2.3.1.3.{0} int 4; "
          "1.2.2.4.1.1.{0}.{1} int 4; 1.2.2.4.1.1.{0}.{2} int 4; 1.2.2.4.2.13.{0}.{1} counter 4; "
          "1.2.2.4.2.13.{0}.{2} counter 4; 1.2.2.4.2.7.{0}.{1} counter 4; 1.2.2.4.2.7.{0}.{2} counter 4; "
          "1.2.2.4.2.6.{0}.{1} counter 4; 1.2.2.4.2.6.{0}.{2} counter 4; 1.2.2.4.2.4.{0}.{1} counter 4; "
          "1.2.2.4.2.4.{0}.{2} counter 4"},
    {510, "1.1.1.2.0 octets 21"},
    {511, "1.1.1.2.0 octets 33; 1.2.2.3.1.2.{0} octets 33"},
    {512, "1.1.1.2.0 octets 33; 1.2.2.3.1.2.{0} octets 33"},
    {513, "1.1.1.3.0 ipaddr 4"},
    {514, "1.2.2.3.1.3.{0} int 4"},
    {515, "1.2.1.1.30.0 int 4; 1.2.1.1.4.0 int 4; 1.2.2.3.1.1.{0} int 4; 1.2.2.3.1.3.{0} int 4"},
    {516, "1.6.2.7.5.0 int 4"},
    {517, "1.2.1.1.30.0 int 4; 1.2.2.3.1.1.{0} int 4"},
};

// One table entry in two forms: the identifier as it is asked for, and the tail as the template
// stores it. For "1.2.2.3.1.2.{0}", arcs is the enterprise and then 1.2.2.3.1.2.11, stored is 1 2
// 2 3 1 2 0, and placeholders holds -1. Without placeholders the last 0 in stored could not be
// told from a real arc 0.
struct Expected {
    std::vector<uint32_t> arcs;       // the identifier with the sample instance's bytes in place
    std::vector<uint16_t> stored;     // the tail as stored (a placeholder holds its byte's index)
    // The last arc is -1. In 403's "1.2.2.4.2.{3}.{0}.{1}", eight parts long, {3} is part 5 and
    // gives 5 - 8 = -3; {0} and {1} give -2 and -1.
    std::vector<int16_t> placeholders;  // positions from the tail's end
    int16_t syntax = 0;
    uint16_t size = 0;
};

// The instance every identifier is built with: byte i is 11 + i.
const uint8_t kSample[6] = {11, 12, 13, 14, 15, 16};

// A name outside the map gives -1 and not 0, which would be int, so a misspelt syntax in the table
// shows as a mismatch and does not pass for a number.
int16_t syntaxCode(const std::string& name) {
    // The code of "oid-tail" must equal doric::kOidTail, because the expected width of a tail
    // value is worked out by comparing this code with that constant.
    static const std::map<std::string, int16_t> codes = {{"int", 0},    {"octets", 1}, {"ticks", 3}, {"counter", 4},
                                                         {"ipaddr", 6}, {"oid-tail", 10}, {"text", 15}};
    auto it = codes.find(name);
    return it == codes.end() ? int16_t(-1) : it->second;
}

// Turns one row of the table into the entries the parser should give, in the same order. The text
// comes by value because the "FULL " mark is cut off it; full tells the caller to expect an empty
// prefix.
std::vector<Expected> expectedEntries(std::string text, bool& full) {
    full = text.rfind("FULL ", 0) == 0;
    if (full)
        text = text.substr(5);
    std::vector<Expected> out;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ';')) {
        std::stringstream fields(item);
        std::string tail, syntax;
        int size = 0;
        fields >> tail >> syntax >> size;
        Expected e;
        e.syntax = syntaxCode(syntax);
        e.size = uint16_t(size);
        // The enterprise goes in before the loop appends the tail, so arcs reads from the root on.
        // A "FULL " tail such as 1.3.6.1.2.1.1.3.0 starts at the root itself and gets nothing in
        // front.
        if (!full)
            e.arcs = {1, 3, 6, 1, 4, 1, 64999};
        std::stringstream arcs(tail);
        std::string arc;
        std::vector<std::string> parts;
        while (std::getline(arcs, arc, '.'))
            parts.push_back(arc);
        // Both forms are filled in step, so arcs is longer than stored by the prefix alone.
        // front() needs a part that is not empty, so a tail may not hold two dots in a row.
        for (size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].front() == '{') {
                // substr(1) drops the opening brace and stoi stops at the closing one: "{3}"
                // becomes "3}" and then 3.
                const int byte = std::stoi(parts[k].substr(1));
                e.stored.push_back(uint16_t(byte));
                e.placeholders.push_back(int16_t(int(k) - int(parts.size())));
                // kSample has six bytes, so the table may name {0} to {5}; 504 uses all six. The
                // sample's bytes differ from one another, so an identifier that takes the wrong
                // byte comes out different.
                e.arcs.push_back(kSample[byte]);
            } else {
                e.stored.push_back(uint16_t(std::stoul(parts[k])));
                e.arcs.push_back(uint32_t(std::stoul(parts[k])));
            }
        }
        out.push_back(e);
    }
    return out;
}

std::string dotted(const std::vector<uint32_t>& arcs) {
    std::string s;
    for (uint32_t a : arcs)
        s += (s.empty() ? "" : ".") + std::to_string(a);
    return s;
}

// The library's template `id`, as DORIC reads it.
bool readTemplate(HINSTANCE library, int id, doric::RequestTemplate& out, std::string& why) {
    HRSRC r = FindResource(library, MAKEINTRESOURCE(id), RT_RCDATA);
    if (!r) {
        why = "no resource";
        return false;
    }
    HGLOBAL g = LoadResource(library, r);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(g));
    return bytes && doric::parseTemplate(bytes, SizeofResource(library, r), out, &why);
}

using Brk3Templates = Brk3Test;

// Checks the stored form, the built identifier and the width of each entry, then the two totals
// doric reports for the whole template. The expected side comes from the table's text and the
// sample bytes, with doric::kOidTail the one value taken from the code under test.
TEST_F(Brk3Templates, EveryTemplateHoldsItsEntriesWithTheirSyntaxesSizesAndOffsets) {
    ASSERT_EQ(std::size(kTable), 95u);
    for (const Row& row : kTable) {
        SCOPED_TRACE("template " + std::to_string(row.id));
        doric::RequestTemplate t;
        std::string why;
        ASSERT_TRUE(readTemplate(library, row.id, t, why)) << why;
        bool full = false;
        const std::vector<Expected> want = expectedEntries(row.entries, full);
        const std::vector<uint16_t> enterprise = {1, 3, 6, 1, 4, 1, 64999};
        EXPECT_EQ(t.prefix, full ? std::vector<uint16_t>() : enterprise);
        // Must hold before the loop, which indexes t.entries by the positions of want.
        ASSERT_EQ(t.entries.size(), want.size());
        // offset is the sum of the widths so far. used is the highest instance byte index met,
        // plus one, and stays 0 for a template without placeholders.
        size_t offset = 0, used = 0;
        for (size_t j = 0; j < want.size(); ++j) {
            SCOPED_TRACE("entry " + std::to_string(j));
            const doric::TemplateEntry& e = t.entries[j];
            EXPECT_EQ(e.tail, want[j].stored);
            EXPECT_EQ(e.syntax, want[j].syntax);
            EXPECT_EQ(e.size, want[j].size);
            // Both lists are sorted before they are compared, so the order in which a template
            // lists its placeholders does not matter.
            std::vector<int16_t> got = e.placeholders, expected = want[j].placeholders;
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected);
            EXPECT_EQ(dotted(doric::entryOid(t, j, kSample)), dotted(want[j].arcs));
            // The value's width in the reply, and so the next value's offset.
            const size_t width = want[j].syntax == doric::kOidTail ? want[j].size + 1u : want[j].size;
            // An identifier tail takes one byte more than its size, the other values exactly their
            // size. 473 comes to 4 + 4 + 8 + 8 = 24 bytes, though its sizes add up to 22.
            EXPECT_EQ(doric::valueWidth(e), width);
            offset += width;
            for (size_t k = 0; k < want[j].placeholders.size(); ++k) {
                // The position is negative and counts from the end: in a tail of eight, -3 gives
                // index 5. The addition wraps in size_t and still lands on the right index.
                const size_t at = want[j].stored.size() + want[j].placeholders[k];
                // At a placeholder, stored holds the index of an instance byte, and the + 1 turns
                // an index into a count: 473 names {0}, {1} and {2}, so it uses 3 bytes.
                used = std::max(used, size_t(want[j].stored[at]) + 1);
            }
        }
        EXPECT_EQ(doric::valuesSize(t), offset);
        EXPECT_EQ(doric::instanceBytesUsed(t), used);
    }
}

// Works from one flag a number: the library's own list may name nothing the table lacks, and the
// unlisted numbers from 380 to 599 must have no resource. That the listed numbers do have one is
// left to the test before this.
TEST_F(Brk3Templates, NoOtherNumberIsATemplate) {
    std::vector<bool> listed(600, false);
    for (const Row& row : kTable)
        listed[size_t(row.id)] = true;
    // The index is not range-checked, so the numbers in brk3::kTemplates must stay below 600 like
    // the table's.
    for (WORD id : brk3::kTemplates)
        EXPECT_TRUE(listed[id]) << id << " is in the library's list and the table";
    for (int id = 380; id < 600; ++id)
        if (!listed[size_t(id)])
            EXPECT_FALSE(FindResource(library, MAKEINTRESOURCE(id), RT_RCDATA)) << id;
}

// The value of entry j starts at the sum of the widths before it.
size_t offsetOf(const doric::RequestTemplate& t, size_t j) {
    size_t at = 0;
    for (size_t i = 0; i < j; ++i)
        at += doric::valueWidth(t.entries[i]);
    return at;
}

// The offsets are written out by hand and do not come from expectedEntries, so an entry that is
// moved or resized before one of these values fails here. The first entries of 403 are four bytes
// each, which puts entry 13 at 13 * 4 = 52.
TEST_F(Brk3Templates, TheValuesTheWindowsReadByOffsetStandWhereTheyReadThem) {
    const struct {
        int id;
        size_t entry, offset;
        const char* what;
    } reads[] = {
        {402, 2, 25, "the Ethernet board's port count"},  // after a name of 21 bytes
        {402, 3, 29, "the Ethernet board's type"},
        {406, 2, 8, "the token ring board's port count"},
        {406, 3, 12, "its type"},
        {406, 4, 16, "its ring-port value"},
        {403, 5, 20, "the first port's number"},
        {403, 6, 24, "the second port's number"},
        {403, 13, 52, "the first port's bytes"},
        {403, 14, 56, "the second port's bytes"},
        {403, 23, 92, "the first port's counter of the chosen column"},
        {467, 1, 4, "the identifier tail after the address"},
        {475, 1, 33, "the board's slot after the port name"},
        {504, 1, 1, "the port after the one-byte board"},
    };
    for (const auto& r : reads) {
        doric::RequestTemplate t;
        std::string why;
        ASSERT_TRUE(readTemplate(library, r.id, t, why)) << r.id << ": " << why;
        // offsetOf would read past the entries for an index that is too high, so the test ends
        // first.
        ASSERT_LT(r.entry, t.entries.size()) << r.id;
        EXPECT_EQ(offsetOf(t, r.entry), r.offset) << r.id << ": " << r.what;
    }
}

TEST_F(Brk3Templates, TheTableEdgeCasesHold) {
    doric::RequestTemplate t;
    std::string why;
    // 425: whole identifiers, sent with no instance.
    ASSERT_TRUE(readTemplate(library, 425, t, why)) << why;
    EXPECT_TRUE(t.prefix.empty());
    EXPECT_EQ(doric::instanceBytesUsed(t), 0u);
    EXPECT_EQ(dotted(doric::entryOid(t, 0, nullptr)), "1.3.6.1.2.1.1.3.0");
    EXPECT_EQ(dotted(doric::entryOid(t, 1, nullptr)), "1.3.6.1.2.1.1.6.0");
    // 403: its last two entries take their column from instance byte 3,
    // so one template serves every counter column.
    ASSERT_TRUE(readTemplate(library, 403, t, why)) << why;
    // Byte 0 is the board, bytes 1 and 2 are the ports and byte 3 is the column. Entry 23,
    // "1.2.2.4.2.{3}.{0}.{1}", so becomes 1.2.2.4.2.9.1.11, and entry 24 takes byte 2 in its last
    // place.
    const uint8_t crcOfPorts11And12[4] = {1, 11, 12, 9};
    EXPECT_EQ(dotted(doric::entryOid(t, 23, crcOfPorts11And12)), std::string(kEnterprise) + ".1.2.2.4.2.9.1.11");
    EXPECT_EQ(dotted(doric::entryOid(t, 24, crcOfPorts11And12)), std::string(kEnterprise) + ".1.2.2.4.2.9.1.12");
    EXPECT_EQ(doric::instanceBytesUsed(t), 4u);
    // 504: six placeholders an entry and one-byte values, two bytes in all.
    ASSERT_TRUE(readTemplate(library, 504, t, why)) << why;
    EXPECT_EQ(doric::valuesSize(t), 2u);
    // Each byte becomes one decimal arc: 0x2B gives 43 and 0x33 gives 51, and the zero byte keeps
    // an arc of its own.
    const uint8_t mac[6] = {0x08, 0x00, 0x2B, 0x11, 0x22, 0x33};
    EXPECT_EQ(dotted(doric::entryOid(t, 1, mac)), std::string(kEnterprise) + ".1.2.1.7.2.8.0.43.17.34.51");
    // 467: an address and a tail of eight arcs, 4 + 9 bytes.
    ASSERT_TRUE(readTemplate(library, 467, t, why)) << why;
    EXPECT_EQ(doric::valuesSize(t), 13u);
}

// The templates the library sends as sets.
bool isSetTemplate(int id) {
    // Kept by hand: the write check in the last test covers just the templates named here, so a
    // new set template must be added or the write flag of its objects goes unchecked.
    static const int sets[] = {410, 411, 412, 413, 419, 420, 421, 423, 424, 430, 432, 433, 434, 455,
                               480, 481, 482, 483, 484, 485, 486, 487, 488, 489, 490, 491, 492, 505, 513};
    return std::find(std::begin(sets), std::end(sets), id) != std::end(sets);
}

// The database's syntax codes a template's syntax may meet.
bool syntaxFits(int16_t syntax, uint16_t type) {
    // Two numberings meet here. syntaxCode gives ticks 3 and ipaddr 6, while the database has 6
    // for ticks and 3 for addresses, so comparing the codes directly would be wrong for both.
    switch (syntax) {
    case doric::kInteger: return type == 2;
    case doric::kCounter: return type == 4;
    case doric::kTicks: return type == 6;
    case doric::kIpAddress: return type == 3;
    case doric::kOctets:
    case doric::kText: return type == 7 || type == 8;
    default: return true;  // an identifier tail: the identifier the agent answered
    }
}

TEST_F(Brk3Templates, EveryObjectStandsInTheMibAtItsTemplatesTail) {
    for (const Row& row : kTable) {
        doric::RequestTemplate t;
        std::string why;
        ASSERT_TRUE(readTemplate(library, row.id, t, why)) << row.id << ": " << why;
        for (size_t j = 0; j < t.entries.size(); ++j) {
            SCOPED_TRACE("template " + std::to_string(row.id) + " entry " + std::to_string(j));
            const doric::TemplateEntry& e = t.entries[j];
            std::vector<uint32_t> oid = doric::entryOid(t, j, kSample);
            // The instance: the placeholders' arcs, or the 0 of a scalar
            // (or the two fixed arcs of 456's ports). 403's column arc is a
            // placeholder that names the object (the sample's 14: giants).
            size_t instance = e.placeholders.size();
            // With the sample, entry 23 ends in 1.2.2.4.2.14.11.12. Cutting off all three
            // placeholders would leave 1.2.2.4.2, which is the object's parent; cutting two leaves
            // 1.2.2.4.2.14.
            if (row.id == 403 && instance == 3)
                instance = 2;
            // With no placeholder, 1.2.1.1.4.0 loses its 0 and becomes 1.2.1.1.4, while 456's
            // 1.2.2.4.2.15.1.1 loses both fixed arcs and becomes 1.2.2.4.2.15.
            if (instance == 0)
                instance = row.id == 456 ? 2 : 1;
            // Keeps the subtraction below from wrapping and leaves at least one arc to look up.
            ASSERT_GT(oid.size(), instance);
            oid.resize(oid.size() - instance);
            oidbook::Node node;
            ASSERT_TRUE(oidbook::findByOid(oid, node)) << dotted(oid) << " has a name";
            EXPECT_TRUE(node.flags & (oidbook::kFlagRead | oidbook::kFlagWrite)) << node.name << " is an object";
            EXPECT_TRUE(syntaxFits(e.syntax, node.type)) << node.name << " syntax " << node.type;
            // A template that reads may ask for an object that can also be written, so the write
            // flag is demanded for the set templates alone.
            if (isSetTemplate(row.id))
                EXPECT_TRUE(node.flags & oidbook::kFlagWrite) << node.name << " is set by " << row.id;
        }
    }
}

} // namespace
} // namespace brk3test
