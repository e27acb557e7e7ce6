/*
 * Compiles small MIB modules, built as strings, into a test database and checks three results: the
 * records stored, the questions and messages the panel was asked, and the text of the error and
 * history files. A compile reads tokens in pass 1, asks whether to continue, and stores records in
 * pass 2; the tests warn, fail or cancel at chosen points of that path. The checks on asked()
 * count on it holding only the latest compile, whereas records stored by an earlier compile in the
 * same test stay in the database.
 */
#include "fixture.h"

#include "mibrec.h"

#include <gtest/gtest.h>

namespace {

using namespace mibforge;
using mibtest::module;

class CompileTest : public mibtest::MibTest {
protected:
    // mib-2 and DisplayString as another module defines them.
    void addMib2() {
        // Puts mib-2 at 1.3.6.1.2.1. A failed assert leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(compile("MINI-MIB DEFINITIONS ::= BEGIN IMPORTS mgmt FROM RFC1155-SMI;\n"
                            "mib-2 OBJECT IDENTIFIER ::= { mgmt 1 }\nEND\n"));
    }
};

// Pins the exact text and padding of a record's line. The flags pick the words: 0x05 is 1 for R
// plus 4 for Mandatory, 0x203 is 3 for R-W plus 0x200 for Depreciated, and 0x0A is 2 for W plus 8
// for Obsolete. With no access bit, as in 0x04, the access column is left out rather than padded,
// so Mandatory moves left. Type 0 leaves the type column blank, and a description follows the line
// break.
TEST(DetailLine, ColumnsAreThoseTheRecordLayerReadsBack) {
    struct Case {
        StoreRecord r;
        const char* line;
    } cases[] = {
        {{"sysDescr", "mib-2", ".1.1 ", 0x05, 8, "", false},
         "sysDescr               mib-2        .1.1                 DisplayString    R    Mandatory \n"},
        {{"ifTable", "mgmt", ".1.2.2 ", 0x04, 9, "", false},
         "ifTable                mgmt         .1.2.2               Sequence         Mandatory \n"},
        {{"system", "mib-2", ".1 ", 0, 0, "", false},
         "system                 mib-2        .1                                    \n"},
        {{"atTable", "mgmt", ".1.3.1 ", 0x203, 2, "Old.", true},
         "atTable                mgmt         .1.3.1               Integer          R-W  Depreciated \nOld."},
        {{"gone", "x", ".9 ", 0x0A, 0, "", false}, "gone                   x            .9                                    W    Obsolete \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detailLine(c.r), c.line);
}

// Follows one object through the whole compile. system lands on 1.3.6.1.2.1.1 under the imported
// mib-2 and sysDescr adds one more arc, so two records are added; mib-2 itself came from the
// earlier compile and is not counted.
TEST_F(CompileTest, SysDescrIsStoredWithItsTypeFlagsAndDescription) {
    addMib2();
    ASSERT_TRUE(compile(module("system OBJECT IDENTIFIER ::= { mib-2 1 }\n"
                               "sysDescr OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) ACCESS read-only\n"
                               "  STATUS mandatory DESCRIPTION \"  A textual\n\t description.  \"\n"
                               "  ::= { system 1 }\n",
                               " mib-2, DisplayString FROM RFC1213-MIB")))
        << askedTexts();
    oidbook::Node n;
    ASSERT_TRUE(node("sysDescr", n));
    EXPECT_EQ(n.oid, (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 1}));
    EXPECT_EQ(n.type, 8);
    // The mask keeps the access bits (1 and 2) and the status bits (4, 8, 0x100 and 0x200), so
    // other bits in the stored flags cannot disturb the comparison. 0x05 is read-only and
    // mandatory.
    EXPECT_EQ(n.flags & 0x30F, 0x05);
    // Leading blanks are dropped and each later run of white space, line break and tab included,
    // becomes one blank. The two blanks before the closing quote therefore leave one at the end.
    EXPECT_EQ(n.description, "A textual description. ");
    EXPECT_EQ(panel_.field(Field::Name), "sysDescr");
    EXPECT_EQ(panel_.field(Field::Identifier), "1.3.6.1.2.1.1.1 ");
    EXPECT_EQ(panel_.field(Field::Syntax), "DisplayString");
    EXPECT_EQ(panel_.flags().back(), 0x05);
    EXPECT_EQ(panel_.lastProgress().added, 2u);
    EXPECT_EQ(panel_.lastProgress().percent(), 100);
    // Identifiers are placed at once; the question comes before storing.
    ASSERT_FALSE(panel_.asked().empty());
    EXPECT_EQ(panel_.asked()[0].text, "Pass 1 has completed - continue?");
    EXPECT_EQ(panel_.asked()[0].style, kStyleQuestion);
}

// A doubtful syntax only warns: the record is still stored, with type 0 where no type was found.
// SEQUENCE OF gives 9 even when the warning about its element is raised, while a name that leads
// to a SEQUENCE gives 10. Opaque also gives 0, but without a warning. The two circular definitions
// check that following type names comes to an end.
TEST_F(CompileTest, SyntaxResolvesToItsTypeCode) {
    struct Case {
        const char* types;  // type assignments of the module
        const char* syntax; // the SYNTAX clause
        const char* access;
        uint16_t code;
        const char* warning; // nullptr: none
    } cases[] = {
        {"IfEntry ::= SEQUENCE { a INTEGER, b OCTET STRING }", "SEQUENCE OF IfEntry", "not-accessible", 9, nullptr},
        {"", "SEQUENCE OF INTEGER", "not-accessible", 9, "value of SYNTAX clause isn't SEQUENCE OF Type"},
        {"IfEntry ::= SEQUENCE { a INTEGER }", "IfEntry", "read-only", 10,
         "value of ACCESS clause should be <not-accessible>"},
        {"", "INTEGER { up(1), down(2) }", "read-only", 2, nullptr},
        {"", "INTEGER (0..65535)", "read-only", 2, nullptr},
        {"", "BOOLEAN", "read-only", 0, "invalid value of SYNTAX clause"},
        {"", "Counter", "read-only", 4, nullptr},
        {"", "Gauge", "read-only", 5, nullptr},
        {"", "TimeTicks", "read-only", 6, nullptr},
        {"", "IpAddress", "read-only", 3, nullptr},
        {"", "NetworkAddress", "read-only", 1, nullptr},
        {"", "OBJECT IDENTIFIER", "read-only", 11, nullptr},
        {"", "OCTET STRING (SIZE (6))", "read-write", 7, nullptr},
        {"", "Opaque", "read-only", 0, nullptr},
        // Defined here and not imported: the module's own OCTET STRING.
        {"DisplayString ::= OCTET STRING", "DisplayString", "read-only", 7, nullptr},
        {"Owner ::= DisplayString", "Owner (SIZE (0..127))", "read-only", 8, nullptr},
        {"A ::= B\nB ::= A", "A", "read-only", 0, "invalid value of SYNTAX clause"},
        {"Self ::= Self", "Self", "read-only", 0, "invalid value of SYNTAX clause"},
    };
    int arc = 0;
    for (const auto& c : cases) {
        ++arc;
        // The closing "s" keeps the Counter case free of the warning about counter descriptors,
        // and the running number gives each case its own name and arc in the shared database.
        std::string name = "obj" + std::to_string(arc) + "s";
        // rfind at position 0 is a starts-with test. A module that defines DisplayString itself
        // must not import it too, or the case would no longer show that the module's own
        // definition decides the type. "Owner ::= DisplayString" starts differently and keeps the
        // import.
        std::string text = module(std::string(c.types) + "\n" + name + " OBJECT-TYPE SYNTAX " + c.syntax +
                                      " ACCESS " + c.access + " STATUS mandatory ::= { experimental " +
                                      std::to_string(arc) + " }\n",
                                  std::string(c.types).rfind("DisplayString", 0) == 0
                                      ? ""
                                      : " DisplayString FROM RFC1213-MIB");
        ASSERT_TRUE(compile(text)) << c.syntax << "\n" << askedTexts();
        oidbook::Node n;
        ASSERT_TRUE(node(name, n)) << c.syntax;
        EXPECT_EQ(n.type, c.code) << c.syntax;
        std::string asked = askedTexts();
        // The question after pass 1 is asked in a clean compile as well, so the absence of a
        // warning is tested by the word in the message titles and not by an empty list.
        if (c.warning)
            EXPECT_NE(asked.find(c.warning), std::string::npos) << c.syntax << "\n" << asked;
        else
            EXPECT_EQ(asked.find("Warning"), std::string::npos) << c.syntax << "\n" << asked;
    }
}

// Each of these definitions breaks one convention, and the compile still succeeds because a
// warning does not reject the module. The arcs differ so that the records can stand side by side.
TEST_F(CompileTest, DefinitionChecksWarn) {
    struct Case {
        const char* object;
        const char* warning;
    } cases[] = {
        {"if-octets OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { experimental 1 }",
         "object <if-octets> contains a `-' in its descriptor"},
        {"ifInOctet OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { experimental 2 }",
         "descriptor of counter object <ifInOctet> doesn't end in `s'"},
        {"rowStatus OBJECT-TYPE SYNTAX INTEGER ACCESS read-create STATUS mandatory ::= { experimental 3 }",
         "value of ACCESS clause isn't a valid keyword"},
        {"newThing OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS current ::= { experimental 4 }",
         "value of STATUS clause isn't a valid keyword"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(compile(module(c.object)));
        ASSERT_GE(panel_.asked().size(), 1u) << c.object;
        // The warning is raised while tokens are read, ahead of the question, which makes it entry
        // 0.
        EXPECT_EQ(panel_.asked()[0].title, "Warning while reading tokens");
        EXPECT_EQ(panel_.asked()[0].text, c.warning);
        EXPECT_EQ(panel_.asked()[0].style, kStyleWarning);
    }
    // The counterpart of ifInOctet: the same syntax with a name ending in "s" must stay silent,
    // which shows that the earlier warning came from the name and not from Counter.
    ASSERT_TRUE(compile(module("ifInOctets OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory "
                               "::= { experimental 5 }")));
    EXPECT_EQ(askedTexts().find("Warning"), std::string::npos);
    // read-create still reads as readable.
    oidbook::Node n;
    ASSERT_TRUE(node("rowStatus", n));
    EXPECT_EQ(n.flags & 3, 1);
}

// Mixes the ways to write a value: bare names, names with numbers, plain numbers, and symbols of
// the same module. acmeHub is given as two arcs below acme, yet belongs under acmeHubs. other is
// defined after acme but has the lower last arc, 64998 against 64999, so the order of definition
// is not the order in the tree.
TEST_F(CompileTest, IdentifiersOfAnyLengthAreStoredAtTheRightPlace) {
    ASSERT_TRUE(compile(module("acme OBJECT IDENTIFIER ::= { iso org(3) dod(6) internet(1) private(4) 1 64999 }\n"
                               "acmeHubs OBJECT IDENTIFIER ::= { acme 3 }\n"
                               "acmeHub OBJECT IDENTIFIER ::= { acme 3 7 }\n"
                               "other OBJECT IDENTIFIER ::= { 1 3 6 1 4 1 64998 }\n"
                               "mib2 OBJECT IDENTIFIER ::= { mgmt 1 }\n"
                               "sys OBJECT IDENTIFIER ::= { mib2 1 }\n")))
        << askedTexts();
    struct Expect {
        const char* name;
        std::vector<uint32_t> oid;
    } expects[] = {
        {"acme", {1, 3, 6, 1, 4, 1, 64999}},
        {"acmeHubs", {1, 3, 6, 1, 4, 1, 64999, 3}},
        {"acmeHub", {1, 3, 6, 1, 4, 1, 64999, 3, 7}},
        {"other", {1, 3, 6, 1, 4, 1, 64998}},
        {"sys", {1, 3, 6, 1, 2, 1, 1}},
    };
    for (const auto& e : expects) {
        oidbook::Node n;
        ASSERT_TRUE(node(e.name, n)) << e.name;
        EXPECT_EQ(n.oid, e.oid) << e.name;
    }
    // The history shows the identifier relative to its anchor. acmeHub is resolved through acme
    // back to iso, so the leading 1 is missing and the text starts at ".3". The blank before ">"
    // is the one that ends a relative identifier.
    EXPECT_NE(hisFile().find("\r\n Successful addition of <acmeHub:.3.6.1.4.1.64999.3.7 >.\r\n"), std::string::npos)
        << hisFile();
}

// The values lie just past a limit: 4294967296 is one more than 32 bits hold, and 64 letters are
// one more than a name may have. deep adds 33 arcs to the five of private, 38 in all, which is
// over the limit of 32 although still below kOidCodeMaxArcs. alias is the odd one: it warns, the
// compile goes on, and still no record results.
TEST_F(CompileTest, IdentifierValuesThatCannotBeStoredAreRefused) {
    struct Case {
        std::string body;
        const char* message;
        bool compiles; // a warning lets the compile go on
    } cases[] = {
        {"alias OBJECT IDENTIFIER ::= { private }", "value of <alias> has only one component", true},
        {"bad OBJECT IDENTIFIER ::= { private foo }", "component 'foo' of <bad> has no number", false},
        {"big OBJECT IDENTIFIER ::= { private 4294967296 }", "arc 4294967296 of <big> does not fit in 32 bits",
         false},
        {std::string(64, 'n') + " OBJECT IDENTIFIER ::= { private 9 }", "is longer than 63 characters", false},
        {"deep OBJECT IDENTIFIER ::= { private 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
         "25 26 27 28 29 30 31 32 33 }",
         "identifier of <deep> has more than 32 arcs", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compile(module(c.body)), c.compiles) << c.body;
        EXPECT_NE(askedTexts().find(c.message), std::string::npos) << c.body << "\n" << askedTexts();
    }
    EXPECT_FALSE(has("alias"));
    EXPECT_FALSE(has("deep"));
}

// Traps, values and type assignments must parse without leaving a record. The module also puts the
// rarer clauses through the grammar: tags, CHOICE, INDEX with bare types, and DEFVAL with a nested
// list, a negative number, a hex string and an empty one.
TEST_F(CompileTest, ConstructsThatLeaveNothingAreAccepted) {
    ASSERT_TRUE(compile(module(
        "ifDown TRAP-TYPE ENTERPRISE acme VARIABLES { ifIndex, ifType } DESCRIPTION \"d\" ::= 2\n"
        "maxIndex INTEGER ::= 42\n"
        "Entry ::= SEQUENCE { index INTEGER, name OCTET STRING, addr [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4)) }\n"
        "Pick ::= CHOICE { a INTEGER, b BIT STRING { one(1) }, c SET OF INTEGER }\n"
        "Tag ::= [UNIVERSAL 3] EXPLICIT REAL\n"
        "acme OBJECT IDENTIFIER ::= { enterprises 64999 }\n"
        "acmeTable OBJECT-TYPE SYNTAX SEQUENCE OF Entry ACCESS not-accessible STATUS mandatory\n"
        "  REFERENCE \"ref\" INDEX { index, INTEGER, OCTET STRING } DEFVAL { { 0 0 } } ::= { acme 1 }\n"
        "acmeThing OBJECT-TYPE SYNTAX INTEGER ACCESS read-write STATUS optional DEFVAL { -1 } ::= { acme 2 }\n"
        "acmeMac OBJECT-TYPE SYNTAX OCTET STRING ACCESS read-write STATUS optional\n"
        "  DEFVAL { '0000a1b2c3d4'H } ::= { acme 3 }\n"
        "acmeEmpty OBJECT-TYPE SYNTAX OCTET STRING ACCESS read-write STATUS optional DEFVAL { ''H } ::= { acme 4 }\n",
        " OBJECT-TYPE FROM RFC-1212 TRAP-TYPE FROM RFC-1215")))
        << askedTexts();
    // acme, acmeTable, acmeThing, acmeMac and acmeEmpty; the trap, the value and the three types
    // add nothing.
    EXPECT_EQ(panel_.lastProgress().added, 5u);
    EXPECT_FALSE(has("ifDown"));
    EXPECT_FALSE(has("maxIndex"));
    oidbook::Node n;
    ASSERT_TRUE(node("acmeThing", n));
    // 3 for read-write plus 0x100 for optional.
    EXPECT_EQ(n.flags & 0x30F, 0x103);
}

// Headers, EXPORTS and IMPORTS in pairs of good and bad. An unknown name in the module identifier,
// or EXPORTS without an identifier, is reported but lets the compile succeed. A symbol both
// imported and exported fails it, although its text begins with "Warning:". mib-2 is unknown here
// because this test does not call addMib2. The last two cases differ only in the base of the REAL
// value, 3 against 10.
TEST_F(CompileTest, ModuleHeadersExportsAndImports) {
    struct Case {
        std::string text;
        const char* message; // nullptr: no message at all
        bool ok;
    } cases[] = {
        {"A-MIB { iso org(3) dod(6) internet(1) private(4) } DEFINITIONS ::= BEGIN EXPORTS x; END", nullptr, true},
        {"A-MIB { mib-2 1 } DEFINITIONS ::= BEGIN END", "unknown Object Identifier 'mib-2'", true},
        {"A-MIB DEFINITIONS ::= BEGIN EXPORTS Foo, bar; END", "EXPORTS but no ModuleIdentifier", true},
        {"A-MIB { iso 3 } DEFINITIONS ::= BEGIN EXPORTS Foo; IMPORTS Foo FROM B-MIB;\n"
         "Bar ::= Foo END",
         "Warning: Foo imported & exported!", false},
        {"A-MIB DEFINITIONS ::= BEGIN x OBJECT IDENTIFIER ::= { private 7 }", "syntax error", false},
        {"A-MIB DEFINITIONS ::= BEGIN T ::= [APPLICATION 4294967296] INTEGER END",
         "number 4294967296 does not fit in 32 bits", false},
        {"A-MIB DEFINITIONS ::= BEGIN r REAL ::= { 314, 3, -2 } END", "Illegal base value 3", false},
        {"A-MIB DEFINITIONS ::= BEGIN r REAL ::= { 314, 10, -2 } END", nullptr, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compile(c.text), c.ok) << c.text << "\n" << askedTexts();
        std::string asked = askedTexts();
        if (c.message)
            EXPECT_NE(asked.find(c.message), std::string::npos) << c.text << "\n" << asked;
        else
            EXPECT_EQ(asked, "|Pass 1 has completed - continue?\n") << c.text;
    }
    EXPECT_FALSE(has("x")) << "a module without END stores nothing";
}

// The first module is complete at its END and goes through both passes before the second one is
// met. The compile as a whole then fails, but the record of the first stays.
TEST_F(CompileTest, SecondModuleAfterEndIsRefusedAfterTheFirstIsStored) {
    EXPECT_FALSE(compile(module("one OBJECT IDENTIFIER ::= { private 11 }") +
                         module("two OBJECT IDENTIFIER ::= { private 12 }")));
    EXPECT_TRUE(has("one"));
    EXPECT_FALSE(has("two"));
}

// The question stands between the passes, so a Cancel there comes before the first record is
// written.
TEST_F(CompileTest, CancelAtTheQuestionStoresNothing) {
    HeadlessPanel::Options o;
    o.questionAnswer = kAnswerCancel;
    EXPECT_FALSE(compile(module("kept OBJECT IDENTIFIER ::= { private 5 }"), o));
    EXPECT_FALSE(has("kept"));
}

// A first compile measures how often the panel is pumped, and a second one of the same shape is
// cancelled at a count worked out from it. The names and arcs must differ, or the second module
// would be refused as duplicates, but the number of symbols must stay at eleven.
TEST_F(CompileTest, CancelDuringStoringKeepsWhatWasStored) {
    std::string body;
    for (int i = 1; i <= 10; ++i)
        body += "kept" + std::to_string(i) + " OBJECT IDENTIFIER ::= { private " + std::to_string(300 + i) + " }\n";
    // Find the pump count at which pass 2 has stored four records.
    ASSERT_TRUE(compile(module(body + "probe OBJECT IDENTIFIER ::= { private 399 }")));
    long total = panel_.pumps();
    // The cancel is set on the fifth pump of pass 2. With a total of 100, pass 2 would have pumps
    // 90 to 100 and the cancel would come at 94, after four records were stored and before the
    // fifth.
    HeadlessPanel::Options o;
    // Pass 2 pumps once per symbol; the last eleven pumps belong to it.
    o.cancelAtPump = total - 11 + 5;
    std::string again;
    for (int i = 1; i <= 10; ++i)
        again += "next" + std::to_string(i) + " OBJECT IDENTIFIER ::= { private " + std::to_string(400 + i) + " }\n";
    EXPECT_FALSE(compile(module(again + "probe2 OBJECT IDENTIFIER ::= { private 499 }"), o));
    int stored = 0;
    for (int i = 1; i <= 10; ++i)
        stored += has("next" + std::to_string(i));
    EXPECT_EQ(stored, 4) << "the records before the Cancel stay, none after it";
    EXPECT_TRUE(has("next4"));
    EXPECT_FALSE(has("next5"));
}

// Takes the three answers to a warning in turn, with fresh names and arcs in each module. Prompt
// keeps asking for each warning, Log asks once and then writes to the error file, and Cancel ends
// the compile before anything is stored.
TEST_F(CompileTest, WarningAnswersPromptLogAndCancel) {
    std::string text = module("a-b OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { private 201 }\n"
                              "c-d OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { private 202 }\n");
    HeadlessPanel::Options o;
    o.warningAnswer = kAnswerPrompt;
    ASSERT_TRUE(compile(text, o));
    EXPECT_EQ(panel_.asked().size(), 3u) << "two warnings and the question\n" << askedTexts();

    // Drops the lines of the Prompt run, so that the checks below read only what the Log run
    // wrote.
    std::filesystem::remove(dir_ + "/DBMIB.ERR");
    o.warningAnswer = kAnswerLog;
    ASSERT_TRUE(compile(module("e-f OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { private 203 }\n"
                               "g-h OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { private 204 }\n"),
                        o));
    // The first warning, which was answered with Log, and the question; the second warning is not
    // shown.
    EXPECT_EQ(panel_.asked().size(), 2u) << "after Log, warnings go to the error file only";
    std::string err = errFile();
    EXPECT_NE(err.find("LineNumber = 6        object <e-f> contains a `-' in its descriptor\r\n"), std::string::npos)
        << err;
    // Checks run when the definition is complete, with the next token read.
    EXPECT_NE(err.find("LineNumber = 9        object <g-h> contains"), std::string::npos) << err;

    o.warningAnswer = kAnswerCancel;
    EXPECT_FALSE(compile(module("i-j OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { private 205 }"),
                         o));
    EXPECT_FALSE(has("i-j"));
}

TEST_F(CompileTest, SyntaxErrorNamesLineAndLastToken) {
    std::string text = "BAD-MIB DEFINITIONS ::= BEGIN\n";
    for (int i = 2; i < 12; ++i)
        text += "-- filler\n";
    text += "x OBJECT-TYPE SYNTAX INTEGER ACCES read-only\nEND\n";
    EXPECT_FALSE(compile(text));
    ASSERT_EQ(panel_.asked().size(), 1u);
    EXPECT_EQ(panel_.asked()[0].title, "Error while reading tokens");
    EXPECT_EQ(panel_.asked()[0].text, "line 12: syntax error last token read was <ACCES>  ");
    // The same message as in the dialog, but its line breaks are kept as CR LF here, where the
    // dialog shows a blank for each. A further CR LF ends the entry.
    EXPECT_EQ(errFile(), "LineNumber = 12       line 12: syntax error\r\nlast token read was <ACCES> \r\n\r\n");
}

// A token of 5000 characters must not flood the dialog or the file. The token itself is shortened,
// so the closing ">" of the message survives after the dots.
TEST_F(CompileTest, LongLastTokenIsCutInTheMessage) {
    std::string text = "BAD-MIB DEFINITIONS ::= BEGIN \"" + std::string(5000, 'z') + "\" END";
    EXPECT_FALSE(compile(text));
    ASSERT_EQ(panel_.asked().size(), 1u);
    EXPECT_LT(panel_.asked()[0].text.size(), 120u);
    EXPECT_NE(panel_.asked()[0].text.find("zzz...>"), std::string::npos);
    // The error-file line is cut to 125 characters; its one embedded
    // newline and its end are written as CR LF.
    std::string err = errFile();
    // 125 characters including one newline, one more for the CR added to it, and two for the CR LF
    // at the end: 128.
    EXPECT_EQ(err.size(), 125u + 1 + 2) << err;
}

// 3000 open braces are more than the parser's stack takes. The compile must end with an ordinary
// error message that the panel can show.
TEST_F(CompileTest, DeepNestingIsRefusedWithoutCrashing) {
    std::string deep = std::string(3000, '{') + std::string(3000, '}');
    EXPECT_FALSE(compile("DEEP-MIB DEFINITIONS ::= BEGIN v INTEGER ::= " + deep + " END"));
    EXPECT_NE(askedTexts().find("yacc stack overflow"), std::string::npos) << askedTexts();
}

// The history groups symbols under a heading for their kind and starts a new heading when the kind
// changes. T between two identifiers therefore gives three headings. The wrap follows from the
// widths: the heading takes 21 characters and each name 10 with its blank, so five names reach 71
// and a sixth would reach 81.
TEST_F(CompileTest, HistoryListsSymbolsAndAdditions) {
    std::string body;
    for (int i = 1; i <= 12; ++i)
        body += "node" + std::to_string(i) + "name OBJECT IDENTIFIER ::= { private " + std::to_string(100 + i) + " }\n";
    // Repeats the name and arc of the first node to force a refusal in pass 2. The compile still
    // answers true, because a refused record does not stop the others.
    body += "T ::= INTEGER\nnode1name OBJECT IDENTIFIER ::= { private 101 }\n";
    ASSERT_TRUE(compile(module(body)));
    std::string his = hisFile();
    EXPECT_EQ(his.rfind("TEST-MIB identifiers: node1name node2name", 0), 0u) << his;
    // Wrapped before column 79, indented under the heading.
    EXPECT_NE(his.find("node5name\r\n          node6name"), std::string::npos) << his;
    EXPECT_NE(his.find("\r\nTEST-MIB types: T\r\nTEST-MIB identifiers: node1name"), std::string::npos) << his;
    EXPECT_NE(his.find("\r\n Successful addition of <node12name:.112 >.\r\n"), std::string::npos) << his;
    EXPECT_NE(his.find("\r\n Unsuccessful addition of <node1name:.101 >.\r\n"), std::string::npos) << his;
    // The refused record is shown with its line, as a warning while storing.
    bool shown = false;
    // Looks through all messages for one with the right title whose text starts with the record's
    // line, so the place of the warning among the questions does not matter.
    for (const auto& a : panel_.asked())
        shown |= a.title == "Warning while storing" && a.text.rfind("node1name              private      .101", 0) == 0;
    EXPECT_TRUE(shown) << askedTexts();
    EXPECT_NE(errFile().find("ObjectNumber = 13       node1name"), std::string::npos) << errFile();
}

// Two nodes called products are stored, at enterprises 1.1 and enterprises 2.1. Both are legal
// because their identifiers differ.
TEST_F(CompileTest, AmbiguousAnchorIsRefusedNotGuessed) {
    ASSERT_TRUE(compile(module("vendorA OBJECT IDENTIFIER ::= { enterprises 1 }\n"
                               "vendorB OBJECT IDENTIFIER ::= { enterprises 2 }\n"
                               "products OBJECT IDENTIFIER ::= { vendorA 1 }\n")));
    ASSERT_TRUE(compile("B-MIB DEFINITIONS ::= BEGIN IMPORTS vendorB FROM TEST-MIB;\n"
                        "products OBJECT IDENTIFIER ::= { vendorB 1 } END"));
    // Naming B-MIB in the IMPORTS does not narrow the search: both nodes match the name, so hub
    // gets no place. The compile itself succeeds with a message.
    EXPECT_TRUE(compile("C-MIB DEFINITIONS ::= BEGIN IMPORTS products FROM B-MIB;\n"
                        "hub OBJECT IDENTIFIER ::= { products 7 } END"));
    EXPECT_NE(askedTexts().find("anchor <products> names more than one node"), std::string::npos) << askedTexts();
    EXPECT_FALSE(has("hub"));
}

} // namespace
