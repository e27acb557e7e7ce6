// The composite program evaluator (see composite.h).
#include "composite.h"

namespace hubsnmp {
namespace {

// copyProgram and evaluateProgram both step by this test. If they disagreed, an operand that
// happens to equal kOpEnd would be taken for the end word.
bool hasOperand(uint16_t word) { return word == kOpLiteral || word == kOpSkip || word == kOpSkipIf; }

// An empty stack yields 0, so an operator short of operands still runs: subtract with only 5 on
// the stack computes 0 - 5 = -5.
double pop(std::vector<double>& stack) {
    if (stack.empty())
        return 0.0;
    double v = stack.back();
    stack.pop_back();
    return v;
}

} // namespace

std::vector<uint16_t> copyProgram(const uint16_t* program) {
    std::vector<uint16_t> words;
    if (!program)
        return words;
    for (size_t i = 0; i < kMaxProgramWords; ++i) {
        uint16_t w = program[i];
        words.push_back(w);
        if (w == kOpEnd)
            break;
        // The operand is copied without being looked at, and the bound is tested again because
        // this second read also counts towards kMaxProgramWords.
        if (hasOperand(w) && i + 1 < kMaxProgramWords)
            words.push_back(program[++i]);
    }
    return words;
}

double evaluateProgram(const std::vector<uint16_t>& program,
                       const std::function<bool(uint16_t, double&)>& value, double elapsedMs) {
    std::vector<double> stack;
    size_t pc = 0;
    while (pc < program.size()) {
        uint16_t w = program[pc++];
        // Words below 0xFF00 are attribute ids and push that attribute's value.
        if (w < 0xFF00) {
            double v = 0.0;
            if (!value(w, v))
                v = 0.0;
            stack.push_back(v);
            continue;
        }
        if (hasOperand(w) && pc >= program.size())
            break; // an operator without its operand: the end
        switch (w) {
        case kOpEnd:
            pc = program.size();
            break;
        case kOpAdd: {
            // The right operand lies on top, so b is popped first. For subtract, pushing 7 and
            // then 3 gives 7 - 3 = 4.
            double b = pop(stack), a = pop(stack);
            stack.push_back(a + b);
            break;
        }
        case kOpSubtract: {
            double b = pop(stack), a = pop(stack);
            stack.push_back(a - b);
            break;
        }
        case kOpMultiply: {
            double b = pop(stack), a = pop(stack);
            stack.push_back(a * b);
            break;
        }
        case kOpDivide: {
            double b = pop(stack), a = pop(stack);
            stack.push_back(b == 0.0 ? 0.0 : a / b);
            break;
        }
        case kOpLiteral:
            stack.push_back(program[pc++]);
            break;
        case kOpElapsed:
            stack.push_back(elapsedMs);
            break;
        case kOpNot:
            stack.push_back(pop(stack) == 0.0 ? 1.0 : 0.0);
            break;
        case kOpGreater: {
            double b = pop(stack), a = pop(stack);
            stack.push_back(a > b ? 1.0 : 0.0);
            break;
        }
        case kOpEqual: {
            double b = pop(stack), a = pop(stack);
            stack.push_back(a == b ? 1.0 : 0.0);
            break;
        }
        case kOpSkip:
            // pc stands on the operand here. With operand 2 at index 4, pc becomes 7: the operand
            // and two words are passed. The count is in words, so a literal takes two.
            pc += 1 + program[pc];
            break;
        case kOpSkipIf: {
            size_t n = program[pc++];
            // The condition is popped whether or not the skip is taken.
            if (pop(stack) != 0.0)
                pc += n;
            break;
        }
        default:
            pc = program.size(); // an unknown word ends the program
            break;
        }
    }
    return stack.empty() ? 0.0 : stack.back();
}

} // namespace hubsnmp
