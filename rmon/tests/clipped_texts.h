// The texts of the console that its own dialog geometry cannot hold in
// the 8-point Arial its dialogs name (Liberation Sans has Arial's widths):
// allowed to the tests that look for clipped texts, each with its reason.
#pragma once

#include <snapshot_expect.h>

namespace rmon_tests {

struct ClippedTexts {
    wintest::ClippedTextAllowed owner{
        "Owner:", "Create RMON Alarm gives its label 23 dialog units (34 pixels); the word needs 37, so the "
                  "colon touches the edge (the other dialogs give it 25 units)"};
    wintest::ClippedTextAllowed broadcasts{
        "Broadcasts Out", "the TopN Control Entry's radio button is 61 dialog units wide, which leaves 74 "
                          "pixels beside its circle; the caption needs 76"};
    wintest::ClippedTextAllowed fallingIndex{
        "FallingEventIndex:", "Modify RMON Alarm gives the label 57 dialog units (85 pixels); the word needs 86"};
    wintest::ClippedTextAllowed arrow{
        "  --> ", "the matrix's arrow label is 20 pixels wide, 16 inside its insets: the arrow fits, the "
                  "blanks that pad it do not"};
    wintest::ClippedTextAllowed deepestVariables{
        {"              etherStatsPkts65to127Octets (15)", "              etherStatsPkts128to255Octets (16)",
         "              etherStatsPkts256to511Octets (17)", "              etherStatsPkts512to1023Octets (18)",
         "              etherStatsPkts1024to1518Octets (19)"},
        "Create RMON Alarm gives the variable browser 219 pixels and its tree, which indents each level and "
        "does not scroll sideways, shows the statistics table's longest columns four levels deep"};
};

}  // namespace rmon_tests
