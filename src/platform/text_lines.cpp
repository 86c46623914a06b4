/*
 * Splits a text into views of its lines and tells which line end it uses, with text_line_end_after
 * as the one place that decides how far a line end reaches. The views point into the caller's
 * text, which must outlive them. The UTF-16 test looks at the first two bytes alone.
 */
#include "platform/text_lines.h"

namespace plat {

size_t text_line_end_after(std::string_view text, size_t at) {
    if (at >= text.size()) return at;
    if (text[at] == '\n') return at + 1;
    if (text[at] != '\r') return at;
    // In "a\r\nb" with `at` 1 this gives 3, so the pair counts as one line end and makes no empty
    // line.
    return at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = text_line_end_after(text, end);
    }
    return lines;
}

std::string_view text_line_end(std::string_view text) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return "\n";
    return text.substr(end, text_line_end_after(text, end) - end);
}

bool text_is_utf16(std::string_view text) {
    // Without its byte-order mark it is known by its first character: an ASCII one beside a NUL.
    auto ascii = [](char c) { return c >= 0x20 && c < 0x7F; };
    const bool mark = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
    const bool bare = text.size() >= 2 && ((ascii(text[0]) && text[1] == '\0') || (text[0] == '\0' && ascii(text[1])));
    return mark || bare;
}

}  // namespace plat
