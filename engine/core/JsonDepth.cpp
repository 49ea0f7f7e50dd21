/*
 * Scans the text once, counting open brackets outside strings, and stops at the first that passes
 * the limit.
 */
#include "engine/core/JsonDepth.h"

namespace engine {

std::string CheckJsonDepth(std::string_view text, size_t limit) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return "nested deeper than " + std::to_string(limit) + " levels (at offset " +
                       std::to_string(i) + ")";
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers are ignored at depth 0, as the unsigned count would wrap.
            --depth;
        }
    }
    return {};
}

}  // namespace engine
