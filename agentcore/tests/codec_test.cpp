// Byte buffers, BER tags and lengths, the SMI codecs and whole messages.
#include <gtest/gtest.h>

#include <string>

#include "agentcore/smi.h"
#include "agentcore/snmp.h"
#include "helpers.h"

using namespace agentcore;
using agentcore::testing::Bytes;
using agentcore::testing::hex;
using agentcore::testing::written;

namespace {

// Tests the BER layer from the bottom up: the byte buffer, then tags and lengths, then single SMI
// values, then whole messages. Encoding runs backwards, so a buffer is first set to its end and
// content is written before the header that gives its length; decoding reads forwards from a
// buffer that filled has loaded. Results are negative rc codes on refusal, and much of the file
// checks which code comes back, above all TOO_BIG for a limit against BAD_TAG_LENGTH for malformed
// data. For empty input filled still makes a buffer of one byte.
ASN1BUFFER filled(const Bytes& bytes) {
    ASN1BUFFER b(static_cast<uint16_t>(bytes.size() ? bytes.size() : 1));
    b.FILL(bytes.data(), static_cast<uint16_t>(bytes.size()));
    return b;
}

// Encodes one item into a buffer of 600 bytes, which is the bound for what can be tested with it.
// Without the move to the end there would be no room in front of the position to write into.
template <typename T>
Bytes encoded(const T& item) {
    ASN1BUFFER b(600);
    b.SET_PTR_TO_END();
    EXPECT_GE(item.ENCODE(b), 0);
    return written(b);
}

}  // namespace

TEST(ByteBufferTest, RefusesEveryAccessOutsideItsWindow) {
    CFBUFFER b(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.PUT(static_cast<uint8_t>(i)), 1);
    EXPECT_EQ(b.PUT(9), rc::BUFFER_RANGE);
    // The error flag stays up until RESET_ERROR, so a caller can make several calls and check
    // once.
    EXPECT_EQ(b.ERROR_DETECTED(), 1);
    b.RESET_ERROR();
    EXPECT_EQ(b.ERROR_DETECTED(), 0);

    b.SET_PTR_TO_END();
    for (uint8_t i = 0; i < 4; ++i)
        b.PUT_BACK(static_cast<uint8_t>(10 + i));
    // PUT_BACK writes towards the front: 10 lands in the last byte and 13, written last, in the
    // first.
    EXPECT_EQ(b.GET_BUFFER()[0], 13);
    EXPECT_EQ(b.SET_LENGTH(4), 1);
    EXPECT_EQ(b.SET_LENGTH(5), rc::BUFFER_RANGE);
    // A refused SET_LENGTH reports through its result alone and does not raise the error flag,
    // unlike a refused PUT.
    EXPECT_EQ(b.ERROR_DETECTED(), 0);

    b.SET_LENGTH(2);
    b.RESET_PTR();
    uint8_t out[3];
    // The window is two bytes now, although the buffer has room for four; a refused copy leaves
    // the position at the end.
    EXPECT_EQ(b.COPYOUT(out, 3), rc::BUFFER_RANGE);
    EXPECT_EQ(b.AT_END_OF_BUFFER(), 1);

    CFBUFFER x(2), y(3);
    x.PUT(1); x.PUT(2);
    y.PUT(1); y.PUT(2); y.PUT(3);
    // With equal leading bytes the shorter buffer sorts first.
    EXPECT_EQ(BUFCMP(x, y), -1);
}

TEST(BerBufferTest, LengthFormsWrittenBackwards) {
    struct Case { uint16_t n; const char* bytes; } cases[] = {
        {127, "047f"}, {128, "048180"}, {255, "0481ff"}, {256, "04820100"}};
    for (const auto& c : cases) {
        ASN1BUFFER b(400);
        b.SET_PTR_TO_END();
        // Marks where the content ends. ENCODE_TYPE_LENGTH later takes the distance from here to
        // the current position as the length.
        b.ENCODE_BEGIN();
        // Moves back as if n content bytes had been written; their values do not matter here.
        b.SET_CURRENT(b.CURRENT() - c.n);
        b.ENCODE_TYPE_LENGTH(0x04);
        Bytes got = written(b);
        // Cuts the content off the end and leaves the header: for n = 256 the four bytes 04 82 01
        // 00.
        got.resize(got.size() - c.n);
        EXPECT_EQ(got, hex(c.bytes)) << c.n;
    }
}

TEST(BerBufferTest, BadLengthFormsAndNesting) {
    // In order: the indefinite form, a length of three bytes, a length of 10 with 9 bytes present,
    // a sound item, and a tag without a length.
    struct Case { const char* bytes; int16_t result; } cases[] = {
        {"0480", rc::BAD_TAG_LENGTH}, {"048300000100", rc::BAD_TAG_LENGTH},
        {"040a000102030405060708", rc::BAD_TAG_LENGTH}, {"0403010203", 1}, {"04", rc::BAD_TAG_LENGTH}};
    for (const auto& c : cases) {
        ASN1BUFFER b = filled(hex(c.bytes));
        uint16_t tag = 0, len = 0;
        EXPECT_EQ(b.DECODE_TYPE_LENGTH(tag, len), c.result) << c.bytes;
    }
    ASN1BUFFER deep(64);
    deep.SET_PTR_TO_END();
    // Eight constructed items may be open at once. The ninth ENCODE_BEGIN returns 0, not a
    // negative code, and STATUS tells the reason.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(deep.ENCODE_BEGIN(), 1);
    EXPECT_EQ(deep.ENCODE_BEGIN(), 0);
    EXPECT_EQ(deep.STATUS(), rc::TOO_MANY_OPEN);

    ASN1BUFFER fresh(8);
    fresh.SET_PDU_TYPE(0xA2);
    fresh.SET_PDU_ERROR(1);
    // No PDU has been encoded here, so the two calls have nothing to patch and must not write to
    // the start of the buffer.
    EXPECT_EQ(fresh.GET_BUFFER()[0], 0);
    ASN1BUFFER atEnd(2);
    atEnd.SET_PTR_TO_END();
    EXPECT_EQ(atEnd.ASN1_TYPE_CHECK(), 0);  // no tag beyond the data
}

TEST(SmiCodecTest, EncodesTheFewestBytes) {
    // 128 needs a leading 00, or its top bit would read as a minus sign; the largest counter takes
    // five bytes for the same reason. 2097151 is 21 one-bits and fills three groups of seven, ff
    // ff 7f. In 2.999 the first two arcs join as 2 * 40 + 999 = 1079, which is 8 * 128 + 55, so 88
    // 37.
    struct Case { std::string name; Bytes got; const char* want; } cases[] = {
        {"int 0", encoded(ASN1INTEGER(0)), "020100"},
        {"int 127", encoded(ASN1INTEGER(127)), "02017f"},
        {"int 128", encoded(ASN1INTEGER(128)), "02020080"},
        {"int -1", encoded(ASN1INTEGER(-1)), "0201ff"},
        {"int -129", encoded(ASN1INTEGER(-129)), "0202ff7f"},
        {"counter 0", encoded(ASN1COUNTER(0u)), "410100"},
        {"counter max", encoded(ASN1COUNTER(0xFFFFFFFFu)), "410500ffffffff"},
        {"null", encoded(ASN1NULL()), "0500"},
        {"ip", encoded(ASN1IPADDRESS(0x0A010203u)), "40040a010203"},
        {"oid", encoded(ASN1OID("1.3.6.1")), "06032b0601"},
        {"oid big arcs", encoded(ASN1OID("1.3.2097151.268435455")), "06082bffff7fffffff7f"},
        // No shorter identifier exists in BER: empty is 0.0, one arc is x.0.
        {"oid empty", encoded(ASN1OID()), "060100"},
        {"oid 2.999", encoded(ASN1OID("2.999")), "06028837"},
        {"string", encoded(ASN1STRING("abc")), "0403616263"},
        {"opaque", encoded(ASN1OPAQUE("ab")), "44026162"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, hex(c.want)) << c.name;
}

TEST(SmiCodecTest, DecodesValidItems) {
    auto integer = [](const char* h) {
        ASN1BUFFER b = filled(hex(h));
        ASN1INTEGER v;
        EXPECT_EQ(v.DECODE(b), 1) << h;
        return static_cast<int32_t>(v);
    };
    EXPECT_EQ(integer("020180"), -128);
    EXPECT_EQ(integer("02020080"), 128);
    // A longer form than needed is accepted when decoding, though the encoder would write ff
    // alone.
    EXPECT_EQ(integer("0204ffffffff"), -1);

    ASN1BUFFER c = filled(hex("410500ffffffff"));
    ASN1COUNTER counter;
    EXPECT_EQ(counter.DECODE(c), 1);
    EXPECT_EQ(static_cast<uint32_t>(counter), 0xFFFFFFFFu);

    // The first number splits into two arcs: 0x2b is 43, so 1.3, and 0x78 is 120. From 80 on the
    // first arc is 2, which gives 2.40 and not 3.0.
    struct OidCase { const char* bytes; const char* text; } oids[] = {
        {"0600", "0.0"}, {"06012b", "1.3"}, {"06032b0601", "1.3.6.1"},
        {"06028837", "2.999"}, {"060178", "2.40"}};
    for (const auto& o : oids) {
        ASN1BUFFER b = filled(hex(o.bytes));
        ASN1OID v;
        EXPECT_EQ(v.DECODE(b), 1) << o.bytes;
        EXPECT_EQ(agentcore::testing::text(v), o.text) << o.bytes;
    }

    ASN1BUFFER g = filled(hex("420105"));
    ASN1GAUGE gauge;
    gauge.DECODE(g);
    // The copy is made through the base type yet keeps the gauge's peak; the caller owns it and
    // deletes it.
    ASN1SMI_OBJECTSYNTAX* copy = gauge.AVIRTUAL_NEW();
    EXPECT_EQ(static_cast<ASN1GAUGE*>(copy)->GET_PEAK(), 5u);
    delete copy;
    CFTV tv;
    ASN1OPAQUE("x").GET_VALUE(tv);
    // An opaque value must not turn into a plain string on its way into a CFTV.
    EXPECT_EQ(tv.TYPE(), CFVT_OPAQUE);
}

TEST(SmiCodecTest, RefusesMalformedContent) {
    // The letter picks the type that decodes. A counter may have five bytes only if the first is
    // 00, so 01 00 00 00 00, which is 2^32, is refused. The arc 90 80 80 80 00 is 16 * 2^28, also
    // 2^32 and one more than fits.
    struct Case { const char* name; const char* bytes; char type; int16_t result; } cases[] = {
        {"wrong tag", "040100", 'i', rc::WRONG_TAG},
        {"integer of no bytes", "0200", 'i', rc::BAD_TAG_LENGTH},
        {"integer of five bytes", "02050000000001", 'i', rc::BAD_TAG_LENGTH},
        {"counter of six bytes", "4106000000000001", 'c', rc::BAD_TAG_LENGTH},
        {"counter beyond 32 bits", "41050100000000", 'c', rc::BAD_TAG_LENGTH},
        {"address of three bytes", "4003010203", 'a', rc::BAD_TAG_LENGTH},
        {"address of five bytes", "40050102030405", 'a', rc::BAD_TAG_LENGTH},
        {"null with content", "050100", 'n', rc::NULL_WITH_CONTENT},
        {"oid padding", "06032b8001", 'o', rc::BAD_TAG_LENGTH},
        {"oid unterminated", "06022b81", 'o', rc::BAD_TAG_LENGTH},
        {"oid arc beyond 32 bits", "06072b9080808000", 'o', rc::BAD_TAG_LENGTH},
        {"length beyond the data", "0405616263", 's', rc::BAD_TAG_LENGTH},
    };
    for (const auto& c : cases) {
        ASN1BUFFER b = filled(hex(c.bytes));
        int16_t r = 0;
        switch (c.type) {
        case 'i': { ASN1INTEGER v; r = v.DECODE(b); break; }
        case 'c': { ASN1COUNTER v; r = v.DECODE(b); break; }
        case 'a': { ASN1IPADDRESS v; r = v.DECODE(b); break; }
        case 'n': { ASN1NULL v; r = v.DECODE(b); break; }
        case 'o': { ASN1OID v; r = v.DECODE(b); break; }
        default: { ASN1STRING v; r = v.DECODE(b); break; }
        }
        EXPECT_EQ(r, c.result) << c.name;
    }
}

TEST(SmiCodecTest, StringLimits) {
    for (int n : {999, 1000}) {
        Bytes bytes = {0x04, 0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        bytes.resize(bytes.size() + static_cast<size_t>(n), 'a');
        ASN1BUFFER b = filled(bytes);
        // Starts with content, so that a length of 0 after the refusal shows that the old text was
        // cleared and not kept.
        ASN1STRING s("old");
        EXPECT_EQ(s.DECODE(b), n == 999 ? 1 : rc::TOO_BIG);
        EXPECT_EQ(s.LENGTH(), n == 999 ? 999 : 0);
    }
    // A manager takes the limit from the datagram: strings of any size it
    // can hold, while the agent keeps its own bound.
    for (int n : {1000, 20000}) {
        Bytes bytes = {0x04, 0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        bytes.resize(bytes.size() + static_cast<size_t>(n), 'a');
        ASN1BUFFER b = filled(bytes);
        // The limit belongs to the buffer, not to the string, and is set before decoding.
        b.SET_STRING_LIMIT(0xFFFF);
        ASN1STRING s;
        EXPECT_EQ(s.DECODE(b), 1) << n;
        EXPECT_EQ(s.LENGTH(), n);
    }
    CFOID tooLong;
    // 81 82 announces 130 content bytes: 2b and the 129 that resize adds behind these four.
    Bytes bytes = {0x06, 0x81, 0x82, 0x2b};
    bytes.resize(4 + 129, 0x01);  // 1.3 and 129 more arcs
    ASN1BUFFER b = filled(bytes);
    ASN1OID o;
    // 131 arcs in sound BER give TOO_BIG, not BAD_TAG_LENGTH; the agent answers the one and drops
    // the other.
    EXPECT_EQ(o.DECODE(b), rc::TOO_BIG);
}

TEST(MessageTest, GetRequestEncodesAsTheStandardSays) {
    ASN1SNMP_MESSAGE m;
    ASSERT_EQ(m.CREATE_GET_REQUEST(CFSTRING("abc"), CFINTEGER(5)), 1);
    m.ADD_VARBIND(CFOID("1.3.6.1"), CFTV(CFNULL()));
    Bytes got = agentcore::testing::encode(m);
    // The outer 1e is 30: 3 bytes of version, 5 of community and 22 for the PDU with its header.
    EXPECT_EQ(got, hex("301e 020100 0403616263 a014 020105 020100 020100 3009 3007 06032b0601 0500"));

    ASN1SNMP_MESSAGE back;
    // On success the result is the tag of the PDU, so one value tells both that decoding worked
    // and what arrived.
    EXPECT_EQ(back.DECODE_FROM(got.data(), static_cast<uint16_t>(got.size())), TAG_GET_REQUEST);
    ASN1SNMP_MESSAGE copy(back);
    // Dropping the PDU of the source shows that the copy has its own: it still counts one binding,
    // while back answers NO_PDU.
    back.SET_PDU(nullptr);
    int16_t count = 0;
    EXPECT_EQ(copy.GET_NUM_VARBINDS(count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(back.GET_NUM_VARBINDS(count), rc::NO_PDU);
}

TEST(MessageTest, DecodingChecksEveryConstructedLength) {
    const std::string good = "301e 020100 0403616263 a014 020105 020100 020100 3009 3007 06032b0601 0500";
    // Variations on the sound message. Where an item grows, the lengths around it grow too: the
    // request-id of five bytes turns 1e into 22 and a014 into a018, so that the integer alone is
    // at fault.
    struct Case { const char* name; std::string bytes; int16_t result; } cases[] = {
        {"sound", good, TAG_GET_REQUEST},
        {"pdu tag a5", "301e 020100 0403616263 a514 020105 020100 020100 3009 3007 06032b0601 0500", rc::WRONG_TAG},
        {"trailing bytes", good + "00", rc::BAD_TAG_LENGTH},
        {"binding longer than its sequence", "301e 020100 0403616263 a014 020105 020100 020100 3009 3006 06032b0601 0500", rc::BAD_TAG_LENGTH},
        {"message shorter than its parts", "301d 020100 0403616263 a014 020105 020100 020100 3009 3007 06032b0601 0500", rc::BAD_TAG_LENGTH},
        {"binding without value", "3019 020100 0403616263 a00f 020105 020100 020100 3004 3002 0600", rc::BAD_TAG_LENGTH},
        {"unknown value tag", "301e 020100 0403616263 a014 020105 020100 020100 3009 3007 06032b0601 0900", rc::WRONG_TAG},
        {"request-id of five bytes", "3022 020100 0403616263 a018 0205000000000f 020100 020100 3009 3007 06032b0601 0500", rc::BAD_TAG_LENGTH},
    };
    for (const auto& c : cases) {
        ASN1SNMP_MESSAGE m;
        Bytes bytes = hex(c.bytes);
        EXPECT_EQ(m.DECODE_FROM(bytes.data(), static_cast<uint16_t>(bytes.size())), c.result) << c.name;
    }
    ASN1SNMP_MESSAGE m;
    // Uses the row with PDU tag a5 by its place in the table; keep it second.
    Bytes a5 = hex(cases[1].bytes);
    m.DECODE_FROM(a5.data(), static_cast<uint16_t>(a5.size()));
    // A refused message must not be left holding a half-decoded PDU.
    EXPECT_EQ(m.PDU(), nullptr);
}

TEST(MessageTest, AManagerDecodesLongStringsThatAnAgentRefuses) {
    ASN1SNMP_MESSAGE m;
    m.CREATE_GET_REQUEST(CFSTRING("c"), CFINTEGER(1));
    // Puts a response in the place of the get request, whose community stays in the message.
    m.SET_PDU(new ASN1SNMP_GETRESPONSE_PDU(CFINTEGER(1)));
    std::string text(1500, 'x');
    m.ADD_VARBIND(CFOID("1.3.6.1.2.1.1.1.0"), CFTV(CFSTRING(text.c_str())));
    Bytes bytes = agentcore::testing::encode(m);
    ASN1SNMP_MESSAGE agentSide, managerSide;
    // Without a third argument the agent's limit applies; the same bytes decode below once the
    // limit is raised to 0xFFFF.
    EXPECT_EQ(agentSide.DECODE_FROM(bytes.data(), static_cast<uint16_t>(bytes.size())), rc::TOO_BIG);
    EXPECT_EQ(managerSide.DECODE_FROM(bytes.data(), static_cast<uint16_t>(bytes.size()), 0xFFFF),
              TAG_GET_RESPONSE);
    CFOID name;
    CFTV value;
    managerSide.RESET_LIST_TO_BEGIN();
    ASSERT_EQ(managerSide.GET_NEXT_VARBIND(name, value), 1);
    EXPECT_EQ(static_cast<const CFSTRING*>(value.VALUE())->LENGTH(), 1500);
}

TEST(MessageTest, ManyBindingsAndTheListLimit) {
    ASN1SNMP_MESSAGE m;
    m.CREATE_GET_REQUEST(CFSTRING("c"), CFINTEGER(1));
    for (int i = 0; i < ASN1SNMP_VARBINDLIST::MAX_BINDINGS; ++i)
        ASSERT_EQ(m.ADD_VARBIND(CFOID("1.3.6.1.2.1.11.1.0")), 1);
    // ADD_VARBIND holds the sender to the limit that the decoder enforces on what it receives.
    EXPECT_EQ(m.ADD_VARBIND(CFOID("1.3.6.1.2.1.11.1.0")), rc::TOO_BIG);
    Bytes bytes = agentcore::testing::encode(m);
    // One more binding spliced into the list makes 121.
    ASN1SNMP_MESSAGE back;
    EXPECT_EQ(back.DECODE_FROM(bytes.data(), static_cast<uint16_t>(bytes.size())), TAG_GET_REQUEST);
    ASN1SNMP_MESSAGE big;
    big.CREATE_GET_REQUEST(CFSTRING("c"), CFINTEGER(1));
    // Adds to the list itself and so gets past the check in ADD_VARBIND; this is how a message
    // with 121 bindings can be encoded at all.
    auto* pdu = static_cast<ASN1SNMP_PDU*>(big.PDU());
    for (int i = 0; i < 121; ++i)
        pdu->BINDINGS().ADD(ASN1SNMP_VARBIND(CFOID("1.3.6.1.2.1.11.1.0"), CFTV(CFNULL())));
    Bytes many = agentcore::testing::encode(big);
    // back still holds the earlier message; decoding into it again must report the limit all the
    // same.
    EXPECT_EQ(back.DECODE_FROM(many.data(), static_cast<uint16_t>(many.size())), rc::TOO_BIG);
}

TEST(MessageTest, TrapsAndPrinting) {
    ASN1SNMP_MESSAGE trap;
    trap.CREATE_TRAP(CFSTRING("cout"), CFINTEGER(6), CFINTEGER(44));
    CFOID enterprise;
    trap.GET_TRAP_ENTERPRISE(enterprise);
    EXPECT_EQ(agentcore::testing::text(enterprise), "1.3.6.1.4.1.64999");
    CFINTEGER v;
    // A trap PDU has no request-id, so the getter refuses with WRONG_TAG rather than return some
    // number.
    EXPECT_EQ(trap.GET_PDU_REQUEST_ID(v), rc::WRONG_TAG);
    ASN1BUFFER b(512);
    b.SET_PTR_TO_END();
    // A trap cannot be turned into a response. The refusal leaves the buffer usable: the plain
    // ENCODE that follows succeeds without setting the position again.
    EXPECT_EQ(trap.ENCODE_RESPONSE(b), rc::WRONG_TAG);
    EXPECT_EQ(trap.ENCODE(b), 1);

    ASN1SNMP_MESSAGE get;
    get.CREATE_GET_REQUEST(CFSTRING("x"), CFINTEGER(7));
    EXPECT_EQ(get.GET_TRAP_GENERIC(v), rc::WRONG_TAG);
    // Version 1 is not SNMPv1, which is 0, and prints as "unknown"; the rest of the message is
    // still printed.
    get.SET_VERSION(CFINTEGER(1));
    OSTREAM os;
    os << get;
    std::string dump = os.TEXT().TEXT();
    EXPECT_NE(dump.find("version unknown,\n"), std::string::npos);
    EXPECT_NE(dump.find("get-request {\n\t\t\t\trequest-id 7,\n\t\t\t\terror-status noError,\n"),
              std::string::npos);
}
