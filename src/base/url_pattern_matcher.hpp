#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::url_pattern {

// An automaton over code points for one compiled URL-pattern component, matched against the
// whole text. It is simulated breadth-first, so time is linear in the text's length times the
// program's size, whatever the pattern, and nothing recurses per character: long page
// addresses cannot exhaust the stack or take exponential time, as a backtracking regular
// expression engine can.
class Matcher {
  public:
    enum class Op : uint8_t {
        Char,                  // the code point `c`
        AnyButLineTerminator,  // "." of a regular expression without the dotAll flag
        AnyBut,                // any code point but `c`
        Any,
        Split,  // continue at `x` and at `y`
        Jump,   // continue at `x`
        Match,
    };
    struct Instruction {
        Op op;
        char32_t c = 0;
        uint32_t x = 0;
        uint32_t y = 0;
    };

    // Appends one instruction and gives its position.
    uint32_t emit(Instruction instruction);
    uint32_t size() const { return static_cast<uint32_t>(program_.size()); }
    Instruction& at(uint32_t position) { return program_[position]; }
    void emit_literal(std::string_view text);

    // Ends the program: works out where each instruction leads without consuming input.
    void finish();

    // Shortcuts for the common shapes, set by the compiler when they describe the program.
    void set_literal(std::string text);
    void set_wildcard(std::string prefix, std::string suffix);

    bool matches(std::string_view text) const;

  private:
    enum class Shape : uint8_t { Program, Literal, Wildcard };

    bool run_program(std::string_view text) const;

    std::vector<Instruction> program_;
    // For each position, the instructions that consume input or match and that it reaches
    // through splits and jumps: closure_[closure_start_[pc]] up to closure_[closure_start_[pc+1]].
    std::vector<uint32_t> closure_start_;
    std::vector<uint32_t> closure_;
    Shape shape_ = Shape::Program;
    std::string literal_;  // Literal: the text; Wildcard: the prefix
    std::string suffix_;   // Wildcard only
};

}  // namespace orvane::url_pattern
