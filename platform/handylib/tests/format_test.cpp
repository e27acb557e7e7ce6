/*
 * Checks the conversions between values and text: attribute values, decimal and hex numbers, load
 * figures, option codes, and MAC and IP addresses. Most parsers are run over tables of texts with
 * the expected result beside each, covering refused input as well as good. Where a function writes
 * to memory, buffers are filled with a known value beforehand, so that a write past the end or a
 * change after a refusal shows. The tests need no window session and share no state.
 */
#include <cstring>
#include <vector>

#include "fixture.h"

namespace {

// An AttributeValue of a string: 16-bit count, then the bytes.
std::vector<uint8_t> stringValue(const std::string& bytes) {
    // "noc@site" gives ten bytes: the count 8 in two bytes, in the machine's own byte order, then
    // the text without a null.
    std::vector<uint8_t> v(2 + bytes.size());
    uint16_t count = static_cast<uint16_t>(bytes.size());
    memcpy(v.data(), &count, 2);
    memcpy(v.data() + 2, bytes.data(), bytes.size());
    return v;
}

TEST(HandyValueToText, ReadsEachKindAndNeverWritesPastTheGivenSize) {
    std::vector<uint8_t> owner = stringValue("noc@site");
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(HANDYVALUETOTEXT(1, owner.data(), buffer), 8);
    EXPECT_STREQ(buffer, "noc@site");

    std::vector<uint8_t> empty = stringValue("");
    EXPECT_EQ(HANDYVALUETOTEXT(1, empty.data(), buffer), 0);
    EXPECT_STREQ(buffer, "");

    // A device time of nine characters into a 9-byte field keeps eight.
    std::vector<uint8_t> longTime = stringValue("123456789");
    // One byte larger than the size passed on, so field[9] shows whether the function kept within
    // its nine bytes.
    char field[10];
    memset(field, 'x', sizeof field);
    EXPECT_EQ(HANDYVALUETOTEXT(1, longTime.data(), field, 9), 8);
    EXPECT_STREQ(field, "12345678");
    EXPECT_EQ(field[9], 'x');

    // Above the largest signed 32-bit value, so formatting it as signed would give a negative
    // number.
    uint32_t counter = 4000000000u;
    EXPECT_EQ(HANDYVALUETOTEXT(2, &counter, buffer), 10);
    EXPECT_STREQ(buffer, "4000000000");

    // The length is given because the bytes begin with nulls; without it the string would come out
    // empty.
    std::vector<uint8_t> mac = stringValue(std::string("\x00\x00\x1D\x12\x34\x56", 6));
    uint8_t out[6] = {};
    EXPECT_EQ(HANDYVALUETOTEXT(4, mac.data(), reinterpret_cast<char*>(out)), 6);
    EXPECT_EQ(out[2], 0x1D);
    EXPECT_EQ(out[5], 0x56);

    // Kind 3 yields no text here, and the buffer must be emptied rather than keep the earlier
    // number.
    EXPECT_EQ(HANDYVALUETOTEXT(3, &counter, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

struct IntCase {
    const char* text;
    SHORT asInt;
    LONG asLong;
};

// Both widths are checked on the same text because they wrap differently: "40000" less 65536 is
// -25536 as a SHORT but fits a LONG, and "65536" has 16 zero low bits. "4294967295" has all 32
// bits set and so is -1 in both. A blank between sign and digits gives 0.
TEST(HandyTextToNumber, ReadsLeadingDecimalDigitsWithSignAndWraps) {
    static const IntCase kCases[] = {
        {"1438", 1438, 1438},     {"  42", 42, 42},          {"\t-7", -7, -7},
        {"+15", 15, 15},          {"12a", 12, 12},           {"abc", 0, 0},
        {"", 0, 0},               {"0014", 14, 14},          {"65536", 0, 65536},
        {"40000", -25536, 40000}, {"4294967295", -1, -1},    {"- 5", 0, 0},
    };
    for (const IntCase& c : kCases) {
        EXPECT_EQ(HANDYTEXTTOINT(c.text), c.asInt) << '"' << c.text << '"';
        EXPECT_EQ(HANDYTEXTTOLONG(c.text), c.asLong) << '"' << c.text << '"';
    }
    EXPECT_EQ(HANDYTEXTTOINT(nullptr), 0);
}

TEST(HandyNumberTexts, PadsDigitsAndWritesHex) {
    char buffer[16];
    EXPECT_STREQ(HANDYINTTOTEXT(14, buffer, 4), "0014");
    // The last argument is a least number of digits: shorter numbers get zeros, longer ones such
    // as 12345 are not cut, and a minus sign is not counted.
    EXPECT_STREQ(HANDYINTTOTEXT(3, buffer, 2), "03");
    EXPECT_STREQ(HANDYINTTOTEXT(12345, buffer, 2), "12345");
    EXPECT_STREQ(HANDYINTTOTEXT(-5, buffer, 2), "-05");
    EXPECT_EQ(HANDYTEXTTOINT(HANDYINTTOTEXT(1438, buffer, 4)), 1438);
    char small[3];
    // Three bytes hold two characters and the null, so the size wins over the requested four
    // digits.
    EXPECT_STREQ(HANDYINTTOTEXT(1234, small, 4, sizeof small), "12");

    EXPECT_STREQ(HANDYBYTETOHEX(0x0A, buffer), "0A");
    EXPECT_STREQ(HANDYBYTETOHEX(0xFF, buffer), "FF");
    EXPECT_EQ(HANDYHEXTOLONG("80"), 0x80u);
    EXPECT_EQ(HANDYHEXTOLONG("aBcD"), 0xABCDu);
    EXPECT_EQ(HANDYHEXTOLONG(""), 0u);
    EXPECT_EQ(HANDYHEXTOLONG("123456789"), 0x23456789u);  // the low 32 bits
}

TEST(HandyLoadArithmetic, GivesHundredthsOfAPerCentWithoutOverflow) {
    // 1250000 bytes are 10000000 bits; over 1000 ms that is the full 10 Mbit/s, or 10000
    // hundredths. 125 bytes are a ten-thousandth of it, hence 1. A time of 0 gives 0, and results
    // too large for 16 bits stop at 65535.
    EXPECT_EQ(HANDYLOADPERCENT(1250000, 1000), 10000);  // 10 Mbit/s is 100 %
    EXPECT_EQ(HANDYLOADPERCENT(125, 1000), 1);
    EXPECT_EQ(HANDYLOADPERCENT(1000, 0), 0);
    EXPECT_EQ(HANDYLOADPERCENT(0xFFFFFFFFu, 1), 65535);
    // The second value as a share of the first: 50 of 200 is 25 %, or 2500. A first value of 0
    // gives 0, and a share above the whole stops at 10000.
    EXPECT_EQ(HANDYPORTRATIO(200, 50), 2500);
    EXPECT_EQ(HANDYPORTRATIO(0, 50), 0);
    EXPECT_EQ(HANDYPORTRATIO(10, 50), 10000);
    EXPECT_EQ(HANDYPORTRATIO(0xFFFFFFFFu, 0xFFFFFFFFu), 10000);
}

TEST(HandyMapCode, GivesTheOptionWordOfEachCode) {
    EXPECT_EQ(HANDYMAPCODE(8986), 32);
    EXPECT_EQ(HANDYMAPCODE(8996), 32);
    EXPECT_EQ(HANDYMAPCODE(9155), 32);
    EXPECT_EQ(HANDYMAPCODE(9109), 5);
    EXPECT_EQ(HANDYMAPCODE(1), 32);
}

// The result is the number of characters parsed, 17 or 0. Validity is kept apart because the
// parser accepts text after the address, while the validator allows nothing but spaces there.
struct MacCase {
    const char* text;
    int result;
    bool validates;
};

TEST(HandyMacAddress, ParsesTheDashedFormAndFormatsItBack) {
    static const MacCase kCases[] = {
        {"00-00-1D-12-34-56", 17, true},
        {"08-00-2b-11-22-33", 17, true},
        {"01-80-C2-00-00-05 Engineering", 17, false},
        {"01-80-C2-00-00-05   ", 17, true},
        {"00-00-1D-12-34-56\tname", 17, false},
        {" 00-00-1D-12-34-56", 0, false},
        {"00-00-1D-12-34", 0, false},
        {"00:00:1D:12:34:56", 0, false},
        {"0-00-1D-12-34-56", 0, false},
        {"00-00-1D-12-34-5G", 0, false},
        {"", 0, false},
    };
    for (const MacCase& c : kCases) {
        // Filled with nines so that a refused text can be seen to leave the destination untouched.
        uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(HANDYPARSEMAC(c.text, mac), c.result) << c.text;
        EXPECT_EQ(HANDYMACVALIDATOR(c.text) != 0, c.validates) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(mac[0], 9) << "a refused text leaves the destination: " << c.text;
            continue;
        }
        char text[18];
        HANDYFORMATMAC(mac, text);
        // The formatter writes capitals, so a text with "2b" matches only when case is ignored.
        // Comparing 17 characters leaves out whatever follows the address.
        EXPECT_EQ(strncasecmp(text, c.text, 17), 0) << c.text;
        EXPECT_EQ(strlen(text), 17u);
    }
    uint8_t mac[6] = {0x08, 0x00, 0x2B, 0x11, 0x22, 0x33};
    char text[18];
    EXPECT_STREQ(HANDYFORMATMAC(mac, text), "08-00-2B-11-22-33");
}

TEST(HandyMacAddress, TellsEmptyAndReservedAddresses) {
    const uint8_t zero[6] = {};
    const uint8_t some[6] = {0, 0, 0x1D, 0, 0, 0};
    EXPECT_TRUE(HANDYISEMPTYADDRESS(zero));
    EXPECT_FALSE(HANDYISEMPTYADDRESS(some));
    // The reserved block runs from 00 to 0F in the last byte. The samples take both ends, the
    // first address beyond, and one with a different third byte.
    const uint8_t first[6] = {0x01, 0x80, 0xC2, 0, 0, 0x00};
    const uint8_t last[6] = {0x01, 0x80, 0xC2, 0, 0, 0x0F};
    const uint8_t beyond[6] = {0x01, 0x80, 0xC2, 0, 0, 0x10};
    const uint8_t other[6] = {0x01, 0x80, 0xC3, 0, 0, 0x00};
    EXPECT_TRUE(HANDYISRESERVEDADDRESS(first));
    EXPECT_TRUE(HANDYISRESERVEDADDRESS(last));
    EXPECT_FALSE(HANDYISRESERVEDADDRESS(beyond));
    EXPECT_FALSE(HANDYISRESERVEDADDRESS(other));
}

struct IpCase {
    const char* text;
    bool ok;
    DWORD value;
};

TEST(HandyIpAddress, ParsesDottedTextAndRefusesEverythingElseWithZero) {
    static const IpCase kCases[] = {
        {"192.168.0.1", true, 0xC0A80001u},  {" 10.0.0.255 ", true, 0x0A0000FFu},
        {"0.0.0.0", true, 0},                {"255.255.255.255", true, 0xFFFFFFFFu},
        {"256.1.1.1", false, 0},             {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},             {"1..2.3", false, 0},
        {"1.2.3.0004", false, 0},            {"host", false, 0},
        {"", false, 0},                      {"1.2.3.4x", false, 0},
    };
    for (const IpCase& c : kCases) {
        // Starts as something other than 0 to prove that a refusal really writes the zero.
        DWORD value = 0x12345678;
        EXPECT_EQ(HANDYPARSEIPADDRESS(c.text, &value) != 0, c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(HANDYISIPADDRESS(c.text) != 0, c.ok) << c.text;
    }
    char text[16];
    EXPECT_STREQ(HANDYFORMATIPADDRESS(0xC0A80001u, text), "192.168.0.1");
    EXPECT_STREQ(HANDYFORMATIPADDRESS(0xFFFFFFFFu, text), "255.255.255.255");
    // Reversing the four bytes 01 00 A8 C0 gives C0 A8 00 01; doing it twice restores the number.
    EXPECT_EQ(HANDYSWAPLONG(0x0100A8C0u), 0xC0A80001u);
    EXPECT_EQ(HANDYSWAPLONG(HANDYSWAPLONG(0x12345678u)), 0x12345678u);
}

}  // namespace
