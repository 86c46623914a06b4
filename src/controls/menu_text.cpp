/*
 * Assembles the marked-up text from which a pop-up menu is parsed, where '|' parts the rows, a tab
 * parts columns and trailing '@', '*' or '~' mark a row. Caller text is escaped before it goes in,
 * so a name cannot add rows or marks. A colour is held back until the next row begins and is used
 * once.
 */
#include "controls/menu_text.h"

#include <vector>

std::string menu_text_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare below 0x20 and turn blank without
        // this cast.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '|': out += '/'; break;
        case '@': out += '#'; break;
        case '*': out += '+'; break;
        case '~': out += '-'; break;
        default: out += (b < 0x20 || b == 0x7F || b == 0xDD) ? ' ' : c;
        }
    }
    return out;
}

void MenuText::begin_row() {
    if (!text_.empty()) text_ += '|';
    if (pending_colour_ != 0) {
        // The literal is split because "\x1bc" would be read as one hex escape.
        text_ += "\x1b" "c";
        text_ += static_cast<char>(pending_colour_);
        pending_colour_ = 0;
    }
}

MenuText& MenuText::row(std::string_view text, std::string_view markers) {
    // Read before begin_row, which clears the pending colour.
    const bool coloured = pending_colour_ != 0;
    begin_row();
    std::string body = menu_text_escape(text);
    // A row that reads "-" would be a separator; a coloured row needs more than its three prefix
    // bytes for the colour to count, and a blank keeps both apart.
    if ((body == "-" && markers.empty()) || (coloured && body.empty() && markers.empty())) body += ' ';
    text_ += body;
    // Markers go in after the escaping, which would have replaced them.
    for (const char m : markers)
        if (m == '@' || m == '*' || m == '~') text_ += m;
    return *this;
}

MenuText& MenuText::columns(std::initializer_list<std::string_view> texts, std::string_view markers) {
    begin_row();
    bool first = true;
    for (std::string_view t : texts) {
        // A tab inside a cell has become a blank by now, so only these tabs part columns.
        if (!first) text_ += '\t';
        first = false;
        text_ += menu_text_escape(t);
    }
    for (const char m : markers)
        if (m == '@' || m == '*' || m == '~') text_ += m;
    return *this;
}

MenuText& MenuText::separator() {
    // A colour set before a separator is dropped, not passed on to the row after it.
    pending_colour_ = 0;
    if (!text_.empty()) text_ += '|';
    text_ += '-';
    return *this;
}

MenuText& MenuText::colour(int code) {
    if (code < 1 || code > 127) code = 15;
    switch (code) {  // the same palette colour without a byte that reads as structure
    case '\t': code = 1; break;   // 9 and 1 both draw in palette 0
    case '*': code = 43; break;   // 16-63 draw in 7
    case '@': code = 65; break;   // 64-79 draw in 67
    case '|': code = 125; break;  // 112-127 draw in 127
    case '~': code = 125; break;
    case '\x1b': code = 28; break;  // 16-63 draw in 7
    default: break;
    }
    pending_colour_ = code;
    return *this;
}

MenuText& MenuText::menu(std::string_view menu_text) {
    if (!text_.empty()) text_ += '|';
    // Goes in unescaped, since this text brings its own rows and marks.
    text_ += menu_text;
    return *this;
}

std::string menu_format(std::string_view format, std::initializer_list<MenuArg> args) {
    const std::vector<MenuArg> list(args);
    size_t next = 0;
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char conv = format[i + 1];
        if (conv == '%') {
            out += '%';
            ++i;
        } else if (conv == 's' && next < list.size() && list[next].is_text) {
            out += list[next++].text;
            ++i;
        } else if (conv == 'd' && next < list.size() && !list[next].is_text) {
            out += std::to_string(list[next++].number);
            ++i;
        } else {
            // A conversion with no argument left, or one of the other kind, stays as typed and
            // uses up no argument: "%d" given a text comes out as "%d".
            out += c;
        }
    }
    // Escapes the format's own characters too, so '|' in it cannot start a row.
    return menu_text_escape(out);
}
