// Composite attribute programs: reverse-Polish programs of 16-bit words over
// a stack of doubles, evaluated after each poll from the other attributes
// of the same request.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace hubsnmp {

constexpr uint16_t kOpEnd = 0xFF01;
constexpr uint16_t kOpAdd = 0xFF02;
constexpr uint16_t kOpSubtract = 0xFF03;
constexpr uint16_t kOpMultiply = 0xFF04;
constexpr uint16_t kOpDivide = 0xFF05;
constexpr uint16_t kOpLiteral = 0xFF06;
constexpr uint16_t kOpElapsed = 0xFF07;
constexpr uint16_t kOpNot = 0xFF09;
constexpr uint16_t kOpGreater = 0xFF0D;
constexpr uint16_t kOpEqual = 0xFF0E;
constexpr uint16_t kOpSkip = 0xFF11;
constexpr uint16_t kOpSkipIf = 0xFF12;

// Longest program read from a caller's words.
constexpr size_t kMaxProgramWords = 256;

// A copy of the caller's program: the words up to and with its end word
// (operand words stepped over), at most kMaxProgramWords.
std::vector<uint16_t> copyProgram(const uint16_t* program);

// value(id, out) gives the value of attribute id for this poll, or false
// when the request has none (it then counts as 0). Division by zero gives
// 0, an empty stack at the end gives 0, an unknown word or a skip past the
// end ends the program with the stack as it is.
double evaluateProgram(const std::vector<uint16_t>& program,
                       const std::function<bool(uint16_t, double&)>& value, double elapsedMs);

} // namespace hubsnmp
