#pragma once
// Deeply nested JSON is refused before it is parsed: what walks a document afterwards (writing it
// back, error messages, builders) recurses, and 100,000 nested lists would overflow the stack.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

constexpr size_t kMaxJsonDepth = 256;

// Empty when no list or object in `text` nests deeper than `limit`; otherwise the problem, with
// the offset where the limit was passed. Strings are skipped; the text need not be valid JSON.
std::string CheckJsonDepth(std::string_view text, size_t limit = kMaxJsonDepth);

}  // namespace engine
