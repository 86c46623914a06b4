// Building MenuTexts safely. The rows, separators, colours and markers of a menu come only from
// the builder's own calls; every text handed in (object and region names, crew names, language
// texts shown as a row) is escaped, so that a '|', 0xDD, '@', '*', '~', TAB or control byte in it
// can neither add rows, columns or markers nor set a colour. The texts grow as needed: nothing is
// cut and nothing overflows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// The text with every byte that means structure in a MenuText replaced by a plain one:
// '|' '/', '@' '#', '*' '+', '~' '-', TAB and other control bytes and 0xDD a blank.
std::string menu_text_escape(std::string_view text);

class MenuText {
public:
    // The title row (the first row that is not a separator).
    MenuText& title(std::string_view text) { return row(text, ""); }
    // An item row; markers from the builder: "@" child menu, "~" check box, "~*" crossed box.
    MenuText& item(std::string_view text, std::string_view markers = "") { return row(text, markers); }
    // A row of TAB-separated columns, each escaped.
    MenuText& columns(std::initializer_list<std::string_view> texts, std::string_view markers = "");
    MenuText& separator();
    // The colour code (1..127) of the next row. Codes whose byte would read as structure are
    // replaced by a code of the same palette colour.
    MenuText& colour(int code);
    // A language text that is itself a whole menu ("Engine State|-|On|Off"), taken as it stands.
    MenuText& menu(std::string_view menu_text);

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }

private:
    MenuText& row(std::string_view text, std::string_view markers);
    void begin_row();
    std::string text_;
    int pending_colour_ = 0;
};

// One substitution of menu_format.
struct MenuArg {
    MenuArg(std::string_view s) : text(s), is_text(true) {}
    MenuArg(const char* s) : text(s ? s : ""), is_text(true) {}
    MenuArg(const std::string& s) : text(s), is_text(true) {}
    MenuArg(long long n) : number(n) {}
    MenuArg(int n) : number(n) {}
    MenuArg(long n) : number(n) {}
    std::string_view text;
    long long number = 0;
    bool is_text = false;
};

// A language text used as a format: "%s" takes the next text (escaped), "%d" the next number,
// "%%" is a percent sign; every other conversion, a conversion whose argument is of the other
// kind, and a conversion beyond the arguments stand as written. The format itself is escaped
// too, so it can never add rows.
std::string menu_format(std::string_view format, std::initializer_list<MenuArg> args);
