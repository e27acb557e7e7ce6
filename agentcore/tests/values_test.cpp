// Values, strings, identifiers and text streams.
#include <gtest/gtest.h>

#include <cstring>

#include "agentcore/streams.h"
#include "agentcore/values.h"
#include "helpers.h"

using namespace agentcore;

namespace {
// Prints through the << chosen for the static type, while virtualPrint goes through the virtual
// PRINT. The two can differ for one value, so tests check both.
template <typename T>
std::string printed(const T& v) {
    OSTREAM s;
    s << v;
    return s.TEXT().TEXT();
}
std::string virtualPrint(const CFTYPE& v) {
    OSTREAM s;
    v.PRINT(s);
    return s.TEXT().TEXT();
}
}  // namespace

TEST(TypedValueTest, OwnsCopiesAndKeepsOpaqueOpaque) {
    CFTV empty;
    EXPECT_EQ(empty.TYPE(), CFVT_EMPTY);
    EXPECT_EQ(empty.GET_TYPE(), CFVT_EMPTY);
    EXPECT_EQ(printed(empty), "Unknown");

    CFTV opaque{CFOPAQUE("ab")};
    CFTV copy(opaque);
    // A copied opaque value is still opaque, so it keeps its own tag.
    EXPECT_EQ(copy.TYPE(), CFVT_OPAQUE);
    EXPECT_EQ(copy.GET_TYPE(), CFVT_OPAQUE);
    EXPECT_EQ(CFSTRING(copy).LENGTH(), 2);

    CFTV counter{CFCOUNTER(5)};
    EXPECT_EQ(static_cast<int32_t>(CFINTEGER(counter)), 0);  // another type gives the default
    OSTREAM names;
    // The <= operator writes the name of the value's type, not the value, and an empty value has
    // the name Unknown.
    names <= CFTV(CFGAUGE(1));
    names <= empty;
    EXPECT_STREQ(names.TEXT().TEXT(), "GaugeUnknown");

    // Assigns the value to itself through a reference. An assignment that freed the old contents
    // before copying would lose them here.
    CFTV& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.GET_TYPE(), CFVT_OPAQUE);
    size_t before = LocalBlocksInUse();
    {
        CFTV held{CFSTRING("xyz")};
        // Resetting twice, with the destructor after that, must free the block once. The count of
        // blocks in use shows whether one was left behind.
        held.RESET();
        held.RESET();
    }
    EXPECT_EQ(LocalBlocksInUse(), before);
}

TEST(TypedValueTest, FailedCopyLeavesItEmpty) {
    // Makes the copy of the integer fail. The type must then read as empty too, since a typed
    // value without contents would lead callers to a null pointer.
    LocalAllocFailAt(1);
    CFTV tv{CFINTEGER(3)};
    LocalAllocFailAt(0);
    EXPECT_EQ(tv.TYPE(), CFVT_EMPTY);
    EXPECT_EQ(tv.VALUE(), nullptr);
}

TEST(NumericValueTest, WrapLatchAndSaturate) {
    // Each type meets its upper end differently: a counter wraps to 0, time ticks stay at the
    // maximum, and an integer goes on to the lowest negative number.
    CFCOUNTER c(0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(++c), 0u);
    CFTIMETICKS t(0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(++t), 0xFFFFFFFFu);
    CFINTEGER i(INT32_MAX);
    EXPECT_EQ(static_cast<int32_t>(++i), INT32_MIN);

    CFGAUGE g(10);
    // The starting value does not count as a peak. The first increment sets it to 11, and the
    // decrement below leaves it there.
    EXPECT_EQ(g.GET_PEAK(), 0u);
    ++g;
    EXPECT_EQ(static_cast<uint32_t>(g), 11u);
    EXPECT_EQ(g.GET_PEAK(), 11u);
    --g;
    EXPECT_EQ(static_cast<uint32_t>(g), 10u);
    EXPECT_EQ(g.GET_PEAK(), 11u);
    CFGAUGE zero(0u);
    // A gauge stops at 0, where unsigned arithmetic would wrap to the maximum.
    --zero;
    EXPECT_EQ(static_cast<uint32_t>(zero), 0u);
    CFGAUGE high(0xFFFFFFFEu);
    ++high;
    EXPECT_EQ(high.IS_LATCHED(), 1);
    --high;
    ++high;
    EXPECT_EQ(static_cast<uint32_t>(high), 0xFFFFFFFFu);
    CFTV heldGauge(g);
    CFGAUGE copied(heldGauge);
    EXPECT_EQ(copied.GET_PEAK(), 10u);  // from a typed value: peak is the value
}

TEST(NumericValueTest, DecimalTextAsAtolReadsIt) {
    // Leading blanks are skipped, a sign is accepted, and reading ends at the first character that
    // is no digit. 4294967296 is 2 to the 32nd, whose low 32 bits are 0.
    struct Case { const char* text; int32_t value; } cases[] = {
        {" \t-12abc", -12}, {"letters", 0}, {"+7", 7}, {"", 0}, {"4294967296", 0}, {"-1", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int32_t>(CFINTEGER(c.text)), c.value) << c.text;
    EXPECT_EQ(static_cast<uint32_t>(CFCOUNTER("-1")), 0xFFFFFFFFu);
}

TEST(IpAddressTest, DottedTextClassesAndPrinting) {
    // Each part moves the earlier ones up by a byte, so "10.1" is 0x0A01 and not 10.0.0.1. An
    // empty part counts as 0, a fifth part is ignored, and 300, too big for a byte, is left out,
    // so three parts remain.
    struct Case { const char* text; uint32_t address; } cases[] = {
        {"10.1", 0x00000A01}, {"", 0}, {"1..2.3", 0x01000203}, {"1.2.3.4.5", 0x01020304},
        {"10.1.2.300", 0x000A0102}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(CFIPADDRESS(c.text)), c.address) << c.text;

    EXPECT_EQ(CFIPADDRESS("224.0.0.1").GET_ADDRESS_CLASS(), 4);
    EXPECT_EQ(CFIPADDRESS("248.0.0.1").GET_ADDRESS_CLASS(), 0);
    // 130 lies in class B, so the address splits in the middle: 130.5 is the network, 0x8205, and
    // 6.7 the host.
    EXPECT_EQ(CFIPADDRESS("130.5.6.7").GET_HOST_ID(), 0x0607u);
    EXPECT_EQ(CFIPADDRESS("130.5.6.7").GET_NETWORK_ID(), 0x82050000u);
    EXPECT_EQ(CFIPADDRESS("127.0.0.1").IS_LOOPBACK(), 1);
    EXPECT_EQ(CFIPADDRESS("255.255.255.255").IS_LIMITED_BROADCAST(), 1);
    EXPECT_EQ(printed(CFIPADDRESS("10.1.2.3")), "10.1.2.3");
    // The virtual PRINT gives the plain number: 0x0A010203 is 167838211.
    EXPECT_EQ(virtualPrint(CFIPADDRESS("10.1.2.3")), "167838211");
}

TEST(StringTest, BytesCompareAndPrint) {
    CFSTRING shorter("ab"), longer("abc");
    EXPECT_LT(STRINGCMP(shorter, longer), 0);
    // Bytes compare as unsigned, so 0x80 comes after 0x7f; as signed characters they would be the
    // other way round.
    EXPECT_EQ(STRINGCMP(CFSTRING("\x80"), CFSTRING("\x7f")), 1);
    EXPECT_TRUE(shorter < longer);
    EXPECT_TRUE(CFSTRING("abc") == longer);

    const char raw[] = {'a', 0, 'b'};
    CFSTRING withZero(raw, 3);
    EXPECT_EQ(withZero.LENGTH(), 3);
    // The bytes are printed in decimal behind the 0x: 'a' is 97 and 'b' is 98. The virtual PRINT,
    // checked next, stops at the zero byte.
    EXPECT_EQ(printed(withZero), "(unprintable) 0x97 0x0 0x98 ");
    EXPECT_EQ(virtualPrint(withZero), "a");
    EXPECT_EQ(printed(CFSTRING("plain text")), "plain text");

    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    // COPYOUT writes just the two bytes asked for and adds no terminating zero, so the third
    // character is still an x.
    CFSTRING("hello").COPYOUT(out, 2);
    EXPECT_EQ(std::string(out, 5), "hexxx");

    // For strings || joins the two operands.
    EXPECT_STREQ((CFSTRING("ab") || CFSTRING("cd")).TEXT(), "abcd");
    CFOPAQUE o("q");
    EXPECT_EQ(o.GET_TYPE(), CFVT_OPAQUE);
    OSTREAM n;
    o.PRINT_TYPE_NAME(n);
    EXPECT_STREQ(n.TEXT().TEXT(), "STRING");
}

TEST(StringTest, NoRoomLeavesEmptyAndConcatenationKeepsLeft) {
    LocalAllocFailAt(1);
    CFSTRING s("abc");
    EXPECT_EQ(s.LENGTH(), 0);
    EXPECT_STREQ(s.TEXT(), "");
    // The failure asked for above is used up by then, so this string is made normally.
    CFSTRING a("left");
    LocalAllocFailAt(1);
    CFSTRING joined = a || CFSTRING("");
    LocalAllocFailAt(0);
    EXPECT_STREQ(joined.TEXT(), "left");
}

TEST(OidTest, ArcsCursorAndMark) {
    CFOID o;
    for (int i = 0; i < CFOID::MAX_IDS; ++i)
        ASSERT_EQ(o.ADD_ID(static_cast<uint32_t>(i)), 1);
    EXPECT_EQ(o.ADD_ID(1), rc::OID_FULL);
    EXPECT_EQ(o.LENGTH(), CFOID::MAX_IDS);
    uint32_t arc = 0;
    // Adding arcs leaves the cursor at the end, so nothing follows until RESET takes it back to
    // the first arc.
    EXPECT_EQ(o.GET_NEXT_ID(arc), rc::OID_NOTHING_AFTER);
    o.RESET();
    EXPECT_EQ(o.GET_NEXT_ID(arc), 1);
    EXPECT_EQ(arc, 0u);

    CFOID five("1.2.3.4.5");
    EXPECT_EQ(five.SET_TO_INST(), rc::OID_NO_MARK);
    five.RESET();
    five.GET_NEXT_ID(arc);
    five.GET_NEXT_ID(arc);
    five.GET_NEXT_ID(arc);
    five.SET_INST();  // mark at 3
    five.RESET();
    five.GET_NEXT_ID(arc);
    five.GET_NEXT_ID(arc);
    // The cursor has passed two arcs, so the name is cut to 1.2 and the mark at 3 no longer points
    // into it.
    five.CUTOFF();
    EXPECT_EQ(five.LENGTH(), 2);
    EXPECT_EQ(five.SET_TO_INST(), rc::OID_NO_MARK);  // the mark lies beyond the end
    // Looking back counts from 1, the arc just before the cursor, so 0 is refused.
    EXPECT_EQ(five.LOOK_BACK_N(1, arc), 1);
    EXPECT_EQ(arc, 2u);
    EXPECT_EQ(five.LOOK_BACK_N(0, arc), rc::OID_BAD_INDEX);
    EXPECT_EQ(five.GET_NTH_ID(3, arc), rc::OID_BAD_INDEX);
}

TEST(OidTest, OrderPrefixesAndText) {
    // Between names && asks whether the left one is a prefix of the right, so swapping the
    // operands changes the answer.
    EXPECT_TRUE(CFOID("1.3.6") && CFOID("1.3.6.1"));
    EXPECT_FALSE(CFOID("1.3.6.1") && CFOID("1.3.6"));
    EXPECT_TRUE(CFOID("1.3.6.1") || CFOID("1.3.6"));
    EXPECT_FALSE(CFOID("1.3.7") || CFOID("1.3.6.1"));
    EXPECT_TRUE(CFOID("1.3.6") < CFOID("1.3.6.1"));
    // The first arc that differs decides, whatever the lengths: 2 against 1 in fourth place.
    EXPECT_TRUE(CFOID("1.3.6.2") > CFOID("1.3.6.1.5"));
    // Arcs are unsigned; read as signed, 4294967295 would be -1 and sort first.
    EXPECT_TRUE(CFOID("4294967295") > CFOID("1"));
    EXPECT_EQ(printed(CFOID()), "0.0");
    EXPECT_EQ(printed(CFOID("1.3.")), "1.3.0");
    EXPECT_EQ(printed(CFOID("1..3")), "1.0.3");
    // The array begins with its own count, 2, and the separate argument 9 becomes the last arc.
    uint32_t counted[] = {2, 7, 8};
    EXPECT_EQ(printed(CFOID(counted, 9)), "7.8.9");
}

TEST(OidTest, FormatAndUnformatIndexKeys) {
    // C writes an arc as one byte, S as two and L as four, high byte first, so 300 becomes 01 2c.
    // Arcs left over when the format ends give 0 instead of 1, and a format longer than the name
    // is filled up with zero bytes.
    struct Case { const char* arcs; const char* format; int16_t result; int16_t count; const char* bytes; } cases[] = {
        {"10.300", "CS", 1, 3, "0a012c"},
        {"300", "CS", rc::OID_ARC_TOO_LARGE, 0, ""},
        {"1.2", "L", 0, 4, "00000001"},
        {"7", "LC", 1, 4, "0000000700"},
        {"1", "X", rc::OID_BAD_FORMAT, 0, ""},
    };
    for (const auto& c : cases) {
        CFOID o(c.arcs);
        o.RESET();
        uint8_t out[16] = {};
        int16_t count = -1;
        EXPECT_EQ(o.FORMAT(CFSTRING(c.format), out, count), c.result) << c.arcs << " " << c.format;
        if (c.result < 0)
            continue;
        EXPECT_EQ(count, c.count) << c.arcs;
        auto want = agentcore::testing::hex(c.bytes);
        EXPECT_EQ(0, std::memcmp(out, want.data(), want.size())) << c.arcs;
    }
    CFOID back;
    const uint8_t key[] = {0x0A, 0x01, 0x2C};
    int16_t used = 0;
    EXPECT_EQ(back.UNFORMAT(CFSTRING("CS"), key, used), 1);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(printed(back), "10.300");
}

TEST(StreamTest, StringStreamCopiesCutAtItsSize) {
    char area[8] = {};
    OSTRSTREAM s(area, 8);
    // Three letters and five digits fill the area exactly, without a terminating zero, so the text
    // written next is dropped.
    s << "abc" << 12345L;
    EXPECT_EQ(std::string(area, 8), "abc12345");
    s << "zz";
    EXPECT_EQ(std::string(area, 8), "abc12345");

    OSTREAM os;
    // HEX changes the reported radix, yet 255 is still printed in decimal. The zero character adds
    // nothing to the text, and 2.5 gets six decimals.
    os << HEX << 255u << static_cast<char>(0) << -3 << 2.5;
    EXPECT_EQ(os.RADIX(), 1);
    EXPECT_STREQ(os.TEXT().TEXT(), "255-32.500000");
}

TEST(StreamTest, InputHasNoSourceAndChangesNothing) {
    ISTREAM& in = INPUT_STREAM();
    // Each target starts with a recognisable value, so an extraction that cleared it would show.
    CFINTEGER i(5);
    CFIPADDRESS a(7);
    CFOID o("1.2");
    CFSTRING s("keep");
    in >> SETW(16) >> a;
    in >> i >> o >> s;
    EXPECT_EQ(static_cast<int32_t>(i), 5);
    EXPECT_EQ(static_cast<uint32_t>(a), 7u);
    EXPECT_EQ(o.LENGTH(), 2);
    EXPECT_STREQ(s.TEXT(), "keep");
}
