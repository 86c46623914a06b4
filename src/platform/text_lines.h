// The lines of a text file as every reader and writer of the programs' text files takes them: a
// line ends at a line feed, a carriage return or the two together (CR LF), so a file saved on any
// system (Unix, Windows, classic Mac) reads alike; a text in UTF-16 is known and named, never read
// as lines.
#pragma once

#include <string_view>
#include <vector>

namespace plat {

// Each line without its line end; a last line without an end is a line, an empty text has none.
std::vector<std::string_view> text_lines(std::string_view text);
// Where the line end that begins at `at` ends (past a CR LF pair, a lone CR or a lone LF); `at`
// itself when no line end begins there.
size_t text_line_end_after(std::string_view text, size_t at);
// The line end the text uses first: "\n", "\r\n" or "\r" ("\n" when it has none), to write new
// lines as the file's own.
std::string_view text_line_end(std::string_view text);

// Whether a text is in UTF-16 (by its byte-order mark, or by an ASCII first character beside a NUL
// byte): such a file is refused as it stands, read as nothing and never written over, and named
// with kUtf16Refused as its reason.
bool text_is_utf16(std::string_view text);
inline constexpr const char* kUtf16Refused = "it is written in UTF-16; save it as UTF-8 or plain text";

}  // namespace plat
