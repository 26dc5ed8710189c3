/*
 * Matches one URL-pattern component against a whole text. A compiler fills the program through
 * emit, emit_literal and at, then calls finish. finish works out, for every instruction, which
 * consuming or Match instructions it reaches through Split and Jump. run_program then walks the
 * text code point by code point, breadth-first over those lists. When set_literal or set_wildcard
 * has been called, matches compares bytes directly and does not run the program.
 */
#include "base/url_pattern_matcher.hpp"

#include <algorithm>
#include <cstddef>

#include "base/utf8.hpp"

namespace orvane::url_pattern {

namespace {

bool is_line_terminator(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

// Scans bytes rather than decoding, looking for "\n", "\r" and the three-byte encodings of U+2028
// and U+2029; the bound check keeps both following bytes inside the text.
bool has_line_terminator(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') return true;
        // U+2028 and U+2029; 0xE2 never continues a sequence, so a byte search is exact.
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t Matcher::emit(Instruction instruction) {
    program_.push_back(instruction);
    // The new instruction is the last one, so its position is the size minus one, which at can
    // later use to patch its targets.
    return size() - 1;
}

void Matcher::emit_literal(std::string_view text) {
    // next_code_point moves pos forward, so the loop needs no increment. Each code point becomes
    // one Char instruction, including an invalid byte, which is read as kInvalidUtf8Byte plus the
    // byte.
    for (size_t pos = 0; pos < text.size();) {
        emit({Op::Char, next_code_point(text, pos)});
    }
}

void Matcher::set_literal(std::string text) {
    shape_ = Shape::Literal;
    literal_ = std::move(text);
}

void Matcher::set_wildcard(std::string prefix, std::string suffix) {
    shape_ = Shape::Wildcard;
    literal_ = std::move(prefix);
    suffix_ = std::move(suffix);
}

bool Matcher::matches(std::string_view text) const {
    // Pattern texts are valid UTF-8 and the text's broken bytes never equal a code point of
    // theirs, so comparing bytes gives the same answer as comparing code points.
    switch (shape_) {
        case Shape::Literal:
            return text == literal_;
        case Shape::Wildcard:
            // The length check stops the prefix and suffix from overlapping: with prefix "ab",
            // suffix "bc" and text "abc", both ends match but 3 < 4, so the result is false. The
            // middle between them stands for any run of characters that are not line terminators.
            return text.size() >= literal_.size() + suffix_.size() && text.starts_with(literal_) &&
                   text.ends_with(suffix_) &&
                   !has_line_terminator(text.substr(
                       literal_.size(), text.size() - literal_.size() - suffix_.size()));
        case Shape::Program:
            break;
    }
    return run_program(text);
}

void Matcher::finish() {
    const size_t n = program_.size();
    // Resetting to a single 0 lets finish run again; closure_start_ ends with n+1 entries, the
    // last being closure_.size().
    closure_start_.assign(1, 0);
    closure_.clear();
    std::vector<uint32_t> stack;
    std::vector<uint8_t> seen(n);
    // Each start position gets its own depth-first walk with seen cleared, costing up to n steps
    // per instruction; seen also stops a cycle of jumps from looping forever.
    for (uint32_t from = 0; from < n; ++from) {
        std::fill(seen.begin(), seen.end(), 0);
        stack.push_back(from);
        while (!stack.empty()) {
            const uint32_t pc = stack.back();
            stack.pop_back();
            if (seen[pc]) continue;
            seen[pc] = 1;
            const Instruction& instruction = program_[pc];
            if (instruction.op == Op::Jump) {
                stack.push_back(instruction.x);
            } else if (instruction.op == Op::Split) {
                // y is pushed before x so that x is popped first, and what x reaches is listed
                // ahead of what y reaches.
                stack.push_back(instruction.y);
                stack.push_back(instruction.x);
            } else {
                // Only consuming instructions and Match end a walk and enter the closure, so
                // run_program never meets a Split or Jump in a list.
                closure_.push_back(pc);
            }
        }
        closure_start_.push_back(static_cast<uint32_t>(closure_.size()));
    }
}

bool Matcher::run_program(std::string_view text) const {
    std::vector<uint32_t> current, next;
    // marks[pc] is the step at which pc last joined a list, so that it joins each list once.
    std::vector<size_t> marks(program_.size(), SIZE_MAX);
    // Adds everything reachable from `from` to list, skipping positions whose mark already equals
    // this step, so a position reached by several threads appears once.
    const auto add = [&](std::vector<uint32_t>& list, uint32_t from, size_t step) {
        for (uint32_t i = closure_start_[from]; i < closure_start_[from + 1]; ++i) {
            const uint32_t pc = closure_[i];
            if (marks[pc] == step) continue;
            marks[pc] = step;
            list.push_back(pc);
        }
    };

    size_t step = 0;
    // finish must have run. The start state is the closure of instruction 0; for an empty text the
    // loop is skipped and this list alone decides the match.
    add(current, 0, step);
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = next_code_point(text, pos);
        // A fresh step number per code point makes every earlier mark stale, so marks never needs
        // clearing.
        ++step;
        next.clear();
        for (const uint32_t pc : current) {
            const Instruction& instruction = program_[pc];
            bool accepted = false;
            switch (instruction.op) {
                case Op::Char:
                    accepted = c == instruction.c;
                    break;
                case Op::AnyButLineTerminator:
                    accepted = !is_line_terminator(c);
                    break;
                case Op::AnyBut:
                    accepted = c != instruction.c;
                    break;
                case Op::Any:
                    accepted = true;
                    break;
                case Op::Split:
                case Op::Jump:
                case Op::Match:
                    break;
            }
            // A thread that accepts the code point continues at the following instruction, through
            // that instruction's closure.
            if (accepted) add(next, pc + 1, step);
        }
        // With no thread left, no later input can match, so the scan stops early.
        if (next.empty()) return false;
        current.swap(next);
    }
    // The whole text has been consumed; it matches only when a Match instruction is among the
    // remaining threads.
    for (const uint32_t pc : current) {
        if (program_[pc].op == Op::Match) return true;
    }
    return false;
}

}  // namespace orvane::url_pattern
