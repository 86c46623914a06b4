// fuzzseeds: writes the seed archives of the zip reader's fuzz target into a folder, made by
// the same zip writer that builds the game's archives.
//
//   fuzzseeds FOLDER
#include <cstdio>
#include <string>

#include "tool_main.h"
#include "resource/zipwriter.h"

// Builds four small archives in memory, each around a different zip feature, and writes each to
// its own file. The results gather in ok through &=, which has no short circuit, so a failed write
// does not keep the later archives from being tried.
int tool_main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    zipw::MemberOptions stored;
    stored.deflate = false;
    bool ok = true;

    zipw::ZipWriter plain;
    plain.add("ships.ini", "[SHIP0]\nName=Korvane\nMass=81000\n", stored);
    // Takes the writer's default options, where the member above turns deflate off; the escape
    // leaves one backslash in the name.
    plain.add("data\\text.txt", "shield hull shield hull shield hull fighter shuttle\n");
    ok &= plain.write(folder + "/stored_and_deflated.zip");

    zipw::ZipWriter comment;
    comment.add("a.txt", "a");
    comment.set_comment("%ZPP%\nZPP_PRIORITY = 5\nTITLE = \"sample data\"\n");
    ok &= comment.write(folder + "/comment_options.zip");

    zipw::ZipWriter extra;
    zipw::MemberOptions o;
    // The length must be given: the fourth byte is zero, and a string built from the bare literal
    // would end after three.
    o.local_extra = std::string("\x55\x54\x05\x00\x01\x02\x03\x04\x05", 9);
    o.central_extra = o.local_extra;
    o.comment = "member comment";
    extra.add("models/Korvane.3D", std::string(300, 'k'), o);
    extra.add("empty.bin", "", stored);
    ok &= extra.write(folder + "/extra_fields.zip");

    zipw::ZipWriter secret;
    zipw::MemberOptions enc;
    // Bit 0 of a zip member's flags marks it as encrypted; the text handed to add is plain.
    enc.flags = 1;
    enc.deflate = false;
    secret.add("secret.txt", "hidden", enc);
    ok &= secret.write(folder + "/encrypted.zip");

    if (!ok) {
        std::fprintf(stderr, "fuzzseeds: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
