// The composite program evaluator over a table of programs.
#include "composite.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace hubsnmp;

struct Case {
    const char* what;
    std::vector<uint16_t> program;
    double elapsed;
    double expected;
};

// Attribute values of the poll the programs are evaluated over.
const std::map<uint16_t, double> kValues = {{0, 3}, {1, 1000}, {2, 200}, {4, 50}, {5, 20}, {12, 7}, {27, 11},
                                            {40, 100}, {28, 4}, {29, 0}};

// The program goes through copyProgram first, so each case exercises the copy as well. The lookup
// returns false for an id missing from kValues and leaves v alone; the evaluator then counts that
// attribute as 0.
double run(const Case& c) {
    return evaluateProgram(
        copyProgram(c.program.data()),
        [](uint16_t id, double& v) {
            auto it = kValues.find(id);
            if (it == kValues.end())
                return false;
            v = it->second;
            return true;
        },
        c.elapsed);
}

// The load program guards its division by the elapsed time.
std::vector<uint16_t> loadProgram() {
    // The words are in postfix order: 1 > elapsed is worked out first, and when it holds kOpSkipIf
    // passes over the next 9 words, from attribute 1 to kOpDivide, and lands on kOpEnd. That count
    // must change with the length of the branch. At elapsed 1000 the branch runs and gives 1000 *
    // 200 / (1000 * 25) = 8.
    return {kOpLiteral, 1, kOpElapsed, kOpGreater, kOpSkipIf, 9, 1, kOpLiteral, 200, kOpMultiply,
            kOpElapsed, kOpLiteral, 25, kOpMultiply, kOpDivide, kOpEnd};
}

TEST(CompositeProgram, EvaluatesTheProgramsInUse) {
    // The left operand is pushed first: {5, 2, kOpDivide} is 20 / 200, and times 100 gives 10. A
    // skip counts words from the one after its count, so kOpSkip 2 passes over one kOpLiteral with
    // its operand.
    const Case cases[] = {
        {"multicast per cent", {5, 2, kOpDivide, kOpLiteral, 100, kOpMultiply, kOpEnd}, 0, 10.0},
        {"unicast: packets less the rest, attribute 0 included", {40, 27, 12, kOpAdd, 0, kOpAdd, kOpSubtract, kOpEnd},
         0, 100.0 - 21.0},
        {"bits per millisecond", {2, kOpLiteral, 192, kOpMultiply, 1, kOpLiteral, 8, kOpMultiply, kOpAdd, kOpElapsed,
                                  kOpDivide, kOpEnd},
         2000, (200.0 * 192 + 1000.0 * 8) / 2000},
        {"buckets granted equal", {28, 28, kOpEqual, kOpEnd}, 0, 1.0},
        {"buckets not equal", {28, 29, kOpEqual, kOpEnd}, 0, 0.0},
        {"logical not", {29, kOpNot, kOpEnd}, 0, 1.0},
        {"greater", {2, 5, kOpGreater, kOpEnd}, 0, 1.0},
        {"load over elapsed time", loadProgram(), 1000, 1000.0 * 200 / (1000.0 * 25)},
        {"a skip lands on the end", {kOpLiteral, 7, kOpSkip, 2, kOpLiteral, 9, kOpEnd}, 0, 7.0},
        {"a taken conditional skips its branch",
         {kOpLiteral, 1, kOpSkipIf, 4, kOpLiteral, 5, kOpSkip, 2, kOpLiteral, 6, kOpEnd}, 0, 6.0},
        {"an untaken conditional runs its branch",
         {kOpLiteral, 0, kOpSkipIf, 4, kOpLiteral, 5, kOpSkip, 2, kOpLiteral, 6, kOpEnd}, 0, 5.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(run(c), c.expected) << c.what;
}

TEST(CompositeProgram, EdgesGiveZeroOrTheTopOfTheStack) {
    // At elapsed 0 the load program's kOpSkipIf takes the comparison's 1 off the stack, so nothing
    // is left and the result is 0. In the last case kOpAdd on the empty stack leaves 0, and 0 - 3
    // gives -3.
    const Case cases[] = {
        {"division by zero", {2, 29, kOpDivide, kOpEnd}, 0, 0.0},
        {"first poll: elapsed 0 divides by zero", {2, kOpElapsed, kOpDivide, kOpEnd}, 0, 0.0},
        {"load program skips its division at the first poll: empty stack", loadProgram(), 0, 0.0},
        {"an attribute the request lacks counts 0", {99, 2, kOpAdd, kOpEnd}, 0, 200.0},
        {"an unknown word ends with the stack as it is", {2, 0xFF20, 5, kOpAdd, kOpEnd}, 0, 200.0},
        {"a skip past the end ends", {5, kOpSkip, 40, 2, kOpEnd}, 0, 20.0},
        {"more than one value left: the top", {2, 5, kOpEnd}, 0, 20.0},
        {"operators on an empty stack take 0", {kOpAdd, kOpLiteral, 3, kOpSubtract, kOpEnd}, 0, -3.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(run(c), c.expected) << c.what;
}

TEST(CompositeProgram, CopyStopsAtTheEndWordAndStepsOverOperands) {
    // 0xFF01 as the literal of 0xFF06 is an operand, not the end.
    std::vector<uint16_t> words = {kOpLiteral, kOpEnd, kOpSkip, 1, 2, kOpEnd, 0xDEAD, 0xBEEF};
    // Six words are kept, the stopping kOpEnd included; the two words after it are not copied.
    EXPECT_EQ(copyProgram(words.data()), std::vector<uint16_t>(words.begin(), words.begin() + 6));
    // Without a kOpEnd only the kMaxProgramWords limit stops the copy, well before the 400 words
    // run out.
    std::vector<uint16_t> endless(400, 2);
    EXPECT_EQ(copyProgram(endless.data()).size(), kMaxProgramWords);
    EXPECT_TRUE(copyProgram(nullptr).empty());
}

} // namespace
