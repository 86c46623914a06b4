/*
 * Builds archives with zipw::ZipWriter, and one with the zip program, opens them as zppZipArchive
 * and compares what the reader gives back with what went in. For refusals, an image from finish()
 * is damaged at offsets recorded in its Layout, and the zppError message is compared exactly, so
 * rewording a reader message means changing the text here too. Faults in the end record or central
 * directory surface when the archive is opened, while a local header that disagrees with its
 * central one surfaces when that member is first read. The helpers put an image through both the
 * memory and the file constructor, so the two ways of opening are held to the same answers.
 */
#include "resource/zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "resource/zipwriter.h"
#include "support/support.h"
#include "support/zipfix.h"

using testsupport::noise;
using testsupport::patch16;
using testsupport::patch32;
using testsupport::words;
using namespace testsupport::zipfield;

namespace {

// Turns deflate off, so the member is written with method 0 and its data stands byte for byte in
// the archive. Tests that damage one data byte or cut the data at a known place rely on this.
zipw::MemberOptions stored() {
    zipw::MemberOptions o;
    o.deflate = false;
    return o;
}

// Reads until the reader returns 0, taking at most piece bytes a call, so small pieces exercise
// the reader's state between calls. piece must not be 0, as the first read would then ask for
// nothing and the member would look empty. A zppError from the constructor or from a read passes
// through to the caller.
std::string read_all(const zppZipMember& m, size_t piece = 1 << 20) {
    zppZipReader reader(m);
    std::string out;
    std::vector<uint8_t> buf(piece);
    for (;;) {
        size_t n = reader.read(buf.data(), buf.size());
        if (n == 0) break;
        out.append(reinterpret_cast<char*>(buf.data()), n);
    }
    return out;
}

// Opens an archive image from memory and from a file; both must give the same answer.
std::string open_error(std::vector<uint8_t> bytes) {
    // The file is written before the image is moved into the memory archive; in the other order
    // the file would get the moved-from vector. The result is "opened" or the message of the
    // zppError.
    testsupport::TempDir dir;
    testsupport::write_file(dir / "damaged.zip", bytes);
    std::string from_memory = "opened", from_file = "opened";
    try {
        zppZipArchive archive("damaged.zip", std::move(bytes));
    } catch (const zppError& e) {
        from_memory = e.message();
    }
    try {
        zppZipArchive archive(dir / "damaged.zip");
    } catch (const zppError& e) {
        from_file = e.message();
    }
    // A difference between the two ways of opening fails the calling test here, so the caller
    // needs to check only one answer.
    EXPECT_EQ(from_memory, from_file);
    return from_memory;
}

// Opens an archive image from memory and from a file and reads its first member, then the
// member of that index twice; all must give the same answer: "read" or the reader's message.
std::string first_read_error(std::vector<uint8_t> bytes, size_t index) {
    // Both archives must open, as a zppError from either constructor is not caught here; images
    // refused on opening belong in open_error.
    testsupport::TempDir dir;
    testsupport::write_file(dir / "damaged.zip", bytes);
    zppZipArchive from_memory("damaged.zip", std::move(bytes));
    zppZipArchive from_file(dir / "damaged.zip");
    std::string answers[3];
    for (int i = 0; i < 3; ++i) {
        // Rounds 0 and 2 use the archive in memory and round 1 the one from the file. Round 2
        // therefore reads a member whose headers have already been checked once, and a failure
        // must not be forgotten or turned into success by then.
        const zppZipArchive& a = i == 1 ? from_file : from_memory;
        try {
            // Member 0 has to hold data, since an empty result counts as a failure. If it throws
            // instead, its message becomes the answer of the round and the comparison with the
            // expected text shows it.
            EXPECT_FALSE(read_all(a.member(0)).empty()) << "the first member stays readable";
            read_all(a.member(index));
            answers[i] = "read";
        } catch (const zppError& e) {
            answers[i] = e.message();
        }
    }
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(answers[0], answers[2]) << "a second read repeats the first answer";
    return answers[0];
}

// Covers methods 0 and 8, each with and without data. The member order matters, because the checks
// address members by index in the order they were added.
TEST(ZipReader, ReadsStoredAndDeflatedMembersWholeAndInPieces) {
    const std::string big = words(200000, 1);        // many input buffers when deflated
    const std::string random = noise(40000, 2);      // stored: more than two reader buffers
    zipw::ZipWriter w;
    w.add("Data\\Big.TXT", big);
    w.add("random.bin", random, stored());
    w.add("empty.txt", "", stored());
    w.add("empty.def", "");
    zppZipArchive archive("mem.zip", w.finish());

    ASSERT_EQ(archive.member_count(), 4u);
    EXPECT_EQ(archive.member(0).name, "Data\\Big.TXT");
    EXPECT_EQ(archive.member(0).method, 8u);
    EXPECT_EQ(archive.member(1).method, 0u);
    // The first size takes a member in very large requests, 7 makes requests end at odd places
    // inside the reader's buffer, and 16384 asks for a whole power of two at a time. The result
    // must not depend on the size.
    for (size_t piece : {size_t{1} << 20, size_t{7}, size_t{16384}}) {
        EXPECT_EQ(read_all(archive.member(0), piece), big) << piece;
        EXPECT_EQ(read_all(archive.member(1), piece), random) << piece;
    }
    EXPECT_EQ(read_all(archive.member(2)), "");
    EXPECT_EQ(read_all(archive.member(3)), "");

    // A reader with a buffer of its caller's.
    std::vector<uint8_t> own(100);
    // The buffer size comes before the pointer. With only 100 bytes of input space the reader has
    // to refill many times within the single read that follows.
    zppZipReader reader(archive.member(0), own.size(), own.data());
    std::string out(big.size(), '\0');
    // One call has to deliver the whole member and return the member's size, not the larger count
    // that was asked for.
    EXPECT_EQ(reader.read(reinterpret_cast<uint8_t*>(out.data()), out.size() + 50), big.size());
    EXPECT_EQ(out, big);
}

TEST(ZipReader, ManyMembersFromAFile) {
    // A central directory of several hundred KB, read from disk.
    testsupport::TempDir dir;
    zipw::ZipWriter w;
    // Every 500th member is deflated, 10 in all, and the rest are stored. Comments run from 0 to
    // 49 bytes, so the central records differ in length and a reader that ignored the comment
    // length would lose its place after member 1.
    for (int i = 0; i < 5000; ++i) {
        zipw::MemberOptions o;
        o.deflate = i % 500 == 0;
        o.comment = std::string(static_cast<size_t>(i % 50), 'c');
        w.add("dir" + std::to_string(i % 7) + "/member" + std::to_string(i) + ".dat", "data " + std::to_string(i), o);
    }
    ASSERT_TRUE(w.write(dir / "many.zip"));
    zppZipArchive archive(dir / "many.zip");
    ASSERT_EQ(archive.member_count(), 5000u);
    for (int i = 0; i < 5000; i += 7) {
        // The names were added in lower case with a forward slash and are looked up in upper case
        // with a backslash, so each hit also depends on normalising.
        const zppZipMember* m = archive.find("DIR" + std::to_string(i % 7) + "\\MEMBER" + std::to_string(i) + ".DAT");
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(read_all(*m, 64), "data " + std::to_string(i));
    }
}

// find ignores case and treats both slashes alike. It returns a pointer to the archive's own
// member, the same object that member() gives, so the pointer must not be used after the archive
// is gone.
TEST(ZipReader, LooksMembersUpByNormalisedName) {
    zipw::ZipWriter w;
    w.add("Data\\Ships.INI", "ships");
    w.add("other/Thing.txt", "thing");
    zppZipArchive archive("mem.zip", w.finish());
    const zppZipMember* a = archive.find("Data\\Ships.INI");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, archive.find("data/ships.ini"));
    EXPECT_EQ(a, archive.find("DATA/SHIPS.ini"));
    EXPECT_EQ(archive.find("OTHER\\thing.TXT"), &archive.member(1));
    // The folder is part of the name: a bare file name does not find a member inside a folder.
    EXPECT_EQ(archive.find("ships.ini"), nullptr);
}

TEST(ZipReader, LongNamesAndEmptyMembersWithAWrongCrc) {
    // The name is 7 + 300 + 4 = 311 characters, too long for a reader that keeps names in a
    // 256-byte buffer.
    const std::string long_name = "folder\\" + std::string(300, 'n') + ".txt";
    zipw::ZipWriter w;
    w.add(long_name, "long");
    w.add("empty.txt", "", stored());
    zipw::Layout lay;
    auto bytes = w.finish(&lay);
    // The archive gets a copy of the image, because bytes is patched afterwards for the second
    // archive.
    zppZipArchive archive("mem.zip", bytes);
    EXPECT_EQ(read_all(*archive.find(long_name)), "long");
    // The CRC-32 of no data is 0, so 7 is wrong for this member. The read must fail although there
    // is not one byte to deliver, which means the check cannot be skipped for empty members.
    testsupport::patch_member(bytes, lay.members[1], testsupport::MemberField::Crc, 7);
    zppZipArchive damaged("mem.zip", bytes);
    EXPECT_THROW(read_all(*damaged.find("empty.txt")), zppError);
}

// Both members are kept and counted; only the lookup by name settles on the later one. The earlier
// one is still reachable by index.
TEST(ZipReader, LaterMemberOfTheSameNormalisedNameWins) {
    zipw::ZipWriter w;
    w.add("A.TXT", "first");
    w.add("a.txt", "second");
    zppZipArchive archive("mem.zip", w.finish());
    EXPECT_EQ(archive.member_count(), 2u);
    EXPECT_EQ(read_all(*archive.find("a.txt")), "second");
}

// One archive comment with what opening must make of it: the priority, the options kept, and the
// exact text written to standard output.
struct CommentCase {
    const char* comment;
    int priority;
    std::map<std::string, std::string> options;
    const char* printed;
};

TEST(ZipReader, CommentOptions) {
    // Options are read only if the comment begins with %ZPP%. Lines starting with # or % are
    // skipped, and an unquoted value ends at a space, so "two words" gives "two". A repeated key
    // appends: 'x y' and then z give "x yz". Keys are case-sensitive, so zpp_priority=9 is kept as
    // an option but leaves the priority at 0. A syntax error ends the parsing and keeps what came
    // before it: A=1 survives BROKEN, while C=3 is not reached.
    const CommentCase cases[] = {
        {"%ZPP%\nZPP_PRIORITY = 5", 5, {{"ZPP_PRIORITY", "5"}}, ""},
        {"%ZPP%\r\nZPP_PRIORITY=\r\n", 0, {}, "syntax error parsing zip comment: premature end of line\n\n"},
        {"ZPP_PRIORITY = 5", 0, {}, ""},
        {"Made by hand.\n%ZPP%\nZPP_PRIORITY=3", 0, {}, ""},
        {"%ZPP%\n  # a remark\n%more\nTITLE = \"Korvane data\" trailing\nNAME= two words\n", 0,
         {{"TITLE", "Korvane data"}, {"NAME", "two"}}, ""},
        {"%ZPP%\nA='x y'\nA = z\r\rZPP_DIR_PREFIX = data/\n", 0, {{"A", "x yz"}, {"ZPP_DIR_PREFIX", "data/"}}, ""},
        {"%ZPP%\nA=1\nBROKEN\nC=3", 0, {{"A", "1"}}, "syntax error parsing zipcomment: didn't find '='\n"},
        {"%ZPP%\nKEY value\nC=3", 0, {}, "syntax error parsing zipcomment: expecting '='\n"},
        {"%ZPP%\nZPP_PRIORITY=-2\nQ=\"open", -2, {{"ZPP_PRIORITY", "-2"}},
         "syntax error parsing zip comment: missing string terminator\n\n"},
        {"%ZPP%\nzpp_priority=9", 0, {{"zpp_priority", "9"}}, ""},
    };
    for (const auto& c : cases) {
        zipw::ZipWriter w;
        w.add("a.txt", "a");
        w.set_comment(c.comment);
        // The comment is parsed, and its errors are printed, inside the constructor, so the
        // capture has to start before the archive is made.
        testing::internal::CaptureStdout();
        zppZipArchive archive("mem.zip", w.finish());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(archive.priority(), c.priority) << c.comment;
        EXPECT_EQ(archive.options(), c.options) << c.comment;
        EXPECT_EQ(printed, c.printed) << c.comment;
        // A faulty comment is only reported; the archive still opens with its member.
        EXPECT_EQ(archive.member_count(), 1u);
    }
}

TEST(ZipReader, ExtraFieldsOfEitherLengthAndComments) {
    // Agreeing extra fields, and the shape the standard zip tool writes: a 13-byte time stamp in
    // the local header against 9 bytes in the central one (and the other way round).
    const std::string stamp13("\x55\x54\x09\x00\x03\x01\x02\x03\x04\x05\x06\x07\x08", 13);
    // The lengths are passed because the bytes include zeros, at which a string made from the bare
    // literal would end.
    const std::string stamp9("\x55\x54\x05\x00\x03\x01\x02\x03\x04", 9);
    const struct {
        std::string local, central;
    } cases[] = {{stamp9, stamp9}, {stamp13, stamp9}, {"", stamp13}, {stamp13 + stamp9, ""}};
    for (const auto& c : cases) {
        zipw::ZipWriter w;
        zipw::MemberOptions o;
        o.local_extra = c.local;
        o.central_extra = c.central;
        o.comment = "member remark";
        w.add("x/with extra.txt", "payload", o);
        // The second member has an extra field in its local header only, so its data would also be
        // misplaced if the start were worked out from the central header.
        zipw::MemberOptions s = stored();
        s.local_extra = c.local;
        w.add("next.txt", "next", s);
        zipw::Layout layout;
        zppZipArchive archive("mem.zip", w.finish(&layout));
        // 46 is the fixed part of a central header, 16 the length of "x/with extra.txt" and 13
        // that of "member remark". With the 9-byte stamp this comes to 46 + 16 + 9 + 13 = 84.
        EXPECT_EQ(archive.member(0).central_length, 46u + 16 + c.central.size() + 13);
        EXPECT_EQ(read_all(archive.member(0)), "payload") << c.local.size() << "/" << c.central.size();
        // The data starts after the local header's own extra field, whose length may differ from
        // the central one. The writer's layout gives the offset independently of the reader.
        EXPECT_EQ(archive.member(0).data_offset, layout.members[0].data_offset);
        EXPECT_EQ(read_all(archive.member(1)), "next") << c.local.size() << "/" << c.central.size();
    }
}

// An archive made by the zip program itself (time stamps and Unix ids in its extra fields,
// folders as members of their own) reads whole, from a file.
TEST(ZipReader, ArchiveOfTheStandardZipTool) {
    testsupport::TempDir dir;
    const std::string big = words(100000, 9), raw = noise(3000, 10);
    testsupport::write_file(dir / "src/Data/Ships.INI", "ships");
    testsupport::write_file(dir / "src/Data/big.txt", big);
    testsupport::write_file(dir / "src/noise.bin", raw);
    testsupport::write_file(dir / "src/empty.txt", "");
    // Running zip inside src makes the member names relative to it, and made.zip is put one folder
    // up so that the archive does not take itself in.
    ASSERT_EQ(std::system(("cd '" + (dir / "src") + "' && zip -q -r ../made.zip .").c_str()), 0)
        << "the zip program is installed by scripts/setup.sh";
    zppZipArchive archive(dir / "made.zip");
    EXPECT_EQ(archive.member_count(), 5u);  // the folder Data/ is a member too
    ASSERT_NE(archive.find("data\\ships.ini"), nullptr);
    EXPECT_EQ(read_all(*archive.find("data\\ships.ini")), "ships");
    EXPECT_EQ(read_all(*archive.find("Data/big.txt")), big);
    EXPECT_EQ(read_all(*archive.find("noise.bin"), 100), raw);
    EXPECT_EQ(read_all(*archive.find("empty.txt")), "");
}

// One way to damage a good image: apply changes a copy of it, using the layout of the undamaged
// archive to find the place, and message is the exact error expected.
struct Damage {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const zipw::Layout&)> apply;
    std::string message;
};

TEST(ZipReader, RefusesDamagedArchivesWithTheReadersMessage) {
    zipw::ZipWriter w;
    w.add("first.txt", words(3000, 3));
    w.add("second.bin", noise(500, 4), stored());
    w.set_comment("%ZPP%\nZPP_PRIORITY=1");
    zipw::Layout lay;
    const std::vector<uint8_t> good = w.finish(&lay);
    // Local damage goes to the second member because first_read_error needs the first to stay
    // readable. The offsets are taken from the undamaged image, so a case that resizes its copy
    // must keep what lies before the place it patches.
    const size_t l1 = lay.members[1].local_offset, c0 = lay.members[0].central_offset, e = lay.end_offset;
    // Writes the low byte plus one as the whole 16-bit field. The low byte always changes, even
    // 255, which becomes 256, so the field is sure to differ from the central header's copy; the
    // old high byte is not kept.
    auto bump16 = [](std::vector<uint8_t>& b, size_t at) { patch16(b, at, static_cast<uint16_t>(b[at] + 1)); };

    // Damage in a local header is found when that member is first read.
    const Damage local_cases[] = {
        {"version", [&](auto& b, auto&) { bump16(b, l1 + kLocalVersion); }, "local/central header mismatch: version"},
        {"flags", [&](auto& b, auto&) { bump16(b, l1 + kLocalFlags); }, "local/central header mismatch: bitFlag"},
        {"method", [&](auto& b, auto&) { bump16(b, l1 + kLocalMethod); }, "local/central header mismatch: method"},
        {"time", [&](auto& b, auto&) { bump16(b, l1 + kLocalTime); }, "local/central header mismatch: modTime"},
        {"date", [&](auto& b, auto&) { bump16(b, l1 + kLocalDate); }, "local/central header mismatch: modDate"},
        {"crc", [&](auto& b, auto&) { bump16(b, l1 + kLocalCrc); }, "local/central header mismatch: crc32"},
        {"cmp", [&](auto& b, auto&) { bump16(b, l1 + kLocalCompressed); }, "local/central header mismatch: cmpSize"},
        {"real", [&](auto& b, auto&) { bump16(b, l1 + kLocalSize); }, "local/central header mismatch: realSize"},
        {"name", [&](auto& b, auto&) { bump16(b, l1 + kLocalNameLength); }, "local/central header mismatch: fnLength"},
        {"data descriptor", [&](auto& b, auto&) { patch32(b, l1 + kLocalCrc, 0); patch32(b, l1 + kLocalCompressed, 0); },
         "local/central header mismatch: crc32"},
        {"local magic", [&](auto& b, auto&) { b[l1 + 1] = 'X'; }, "Local file header invalid magic number"},
        {"local extra field running past the end", [&](auto& b, auto&) { patch16(b, l1 + kLocalExtraLength, 0xfff0); },
         "member data extends past end of archive"},
    };
    for (const auto& c : local_cases) {
        std::vector<uint8_t> bytes = good;
        c.apply(bytes, lay);
        // Opening does not compare the two headers, so each of these images must still open; only
        // the read of member 1 gives the message. The image is copied here and moved away in the
        // next call.
        EXPECT_EQ(open_error(bytes), "opened") << c.what;
        EXPECT_EQ(first_read_error(std::move(bytes), 1), c.message) << c.what;
    }
    // The undamaged image passes the same path, so the messages above come from the damage alone.
    EXPECT_EQ(first_read_error(good, 1), "read");

    // These images are refused by the constructor itself. That includes a local header offset or
    // member data reaching past the end of the archive: the position is checked on opening,
    // although the fields of the local header are not compared until the member is read.
    const Damage cases[] = {
        {"central magic", [&](auto& b, auto&) { b[c0] = 'X'; }, "Invalid magic number in central file header"},
        {"no end record", [&](auto& b, auto&) { b[e + 3] = 0; }, "zppParseZip: can't find end-of-central directory record"},
        {"multi-disk", [&](auto& b, auto&) { patch16(b, e + kEndDisk, 1); }, "zppParseZip: multi-disk archives not supported."},
        {"central offset past end", [&](auto& b, auto&) { patch32(b, e + kEndCentralOffset, 0x7fffff00); },
         "Can't seek to central directory record"},
        {"central record cut by the end", [&](auto& b, auto&) { patch32(b, e + kEndCentralOffset, static_cast<uint32_t>(b.size() - 20)); },
         "Can't read central directory record"},
        // The third header would start at the end record, which is shorter than a header.
        {"more entries than written", [&](auto& b, auto&) { patch16(b, e + kEndTotal, 3); },
         "Can't read central directory record"},
        // Fewer members counted than the directory holds: the rest would be left out unnamed.
        {"no entries counted", [&](auto& b, auto&) { patch16(b, e + kEndTotal, 0); patch16(b, e + kEndTotal - 2, 0); },
         "zppParseZip: the end record's member count (0) does not match its central directory (" + std::to_string(e - c0) +
             " bytes at offset " + std::to_string(c0) + ")"},
        {"one entry counted of two", [&](auto& b, auto&) { patch16(b, e + kEndTotal, 1); patch16(b, e + kEndTotal - 2, 1); },
         "zppParseZip: the end record's member count (1) does not match its central directory (" + std::to_string(e - c0) +
             " bytes at offset " + std::to_string(c0) + ")"},
        {"huge entry count", [&](auto& b, auto&) { patch16(b, e + kEndTotal, 0xffff); },
         "Can't read central directory record"},
        {"entry count reaching the end record", [&](auto& b, auto&) {
             // Differs from the plain count of 3 above, where only 22 + 20 = 42 bytes are left
             // from the end record on, fewer than the 46 of a central header. Here 22 + 40 = 62
             // bytes are left, so a header can be read and it is the magic number that gives it
             // away.
             patch16(b, e + kEndTotal, 3);
             patch16(b, e + kEndCommentLength, 0);
             b.resize(e + 22);
             b.insert(b.end(), 40, 'z');  // the third header's place holds no header
         }, "Invalid magic number in central file header"},
        {"local offset past end", [&](auto& b, auto&) { patch32(b, c0 + kCentralLocalOffset, 0xfffffff0); },
         "Can't seek to local file header"},
        {"local header cut by the end", [&](auto& b, auto&) { patch32(b, c0 + kCentralLocalOffset, static_cast<uint32_t>(b.size() - 10)); },
         "Can't read local header"},
        {"comment past end", [&](auto& b, auto&) { patch16(b, e + kEndCommentLength, 500); }, "error reading zip comment"},
        {"data past end", [&](auto& b, auto&) {
             // patch_member is used so that the claimed size, 256 MB, stands in the central
             // header, which is what opening goes by.
             testsupport::patch_member(b, lay.members[1], testsupport::MemberField::CompressedSize, 0x10000000);
         }, "member data extends past end of archive"},
        {"name past end", [&](auto& b, auto&) {
             // The last central header claims a name longer than the rest of the file.
             patch16(b, lay.members[1].central_offset + 28, 0xfff0);
         }, "Can't read filename from central directory"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.apply(bytes, lay);
        EXPECT_EQ(open_error(std::move(bytes)), c.message) << c.what;
    }
    // Every case worked on its own copy, so the original must still open after all of them.
    EXPECT_EQ(open_error(good), "opened");
}

TEST(ZipReader, EndRecordSearch) {
    // An end record alone sits at offset 0: not found.
    zipw::ZipWriter empty;
    // An archive without members is nothing but its end record, which puts that record at offset
    // 0.
    EXPECT_EQ(open_error(empty.finish()), "zppParseZip: can't find end-of-central directory record");
    EXPECT_EQ(open_error({}), "zppParseZip: can't find end-of-central directory record");
    // Data in front of an empty directory makes it valid.
    std::vector<uint8_t> lead(10, 'x');
    auto tail = empty.finish();
    lead.insert(lead.end(), tail.begin(), tail.end());
    // The ten leading bytes shift the end record to offset 10. Its directory offset must follow,
    // so that the empty directory begins and ends exactly where the record starts.
    patch32(lead, 10 + kEndCentralOffset, 10);
    EXPECT_EQ(open_error(lead), "opened");
    // A signature in the last 21 bytes: found, but its record runs past the end.
    zipw::ZipWriter w;
    w.add("a", "a");
    auto bytes = w.finish();
    // The search runs back from the end and stops at the first signature it meets. The valid
    // record in front of these five bytes is not tried, so the archive is refused rather than
    // opened through the earlier record.
    for (uint8_t c : {0x50, 0x4b, 0x05, 0x06, 0x00}) bytes.push_back(c);
    EXPECT_EQ(open_error(bytes), "zppParseZip: can't read end-of-central directory record");
    // The record nearest the end wins, and a comment of 60000 bytes is still searched past.
    zipw::ZipWriter c;
    c.add("b", "bb");
    // The comment length is a 16-bit field, so a comment can have up to 65535 bytes; the search
    // must go back over 60000 of them to reach the record.
    c.set_comment(std::string(60000, 'c'));
    EXPECT_EQ(open_error(c.finish()), "opened");
}

TEST(ZipReader, OpeningFilesAndModes) {
    testsupport::TempDir dir;
    zipw::ZipWriter w;
    w.add("inside.txt", "inside");
    ASSERT_TRUE(w.write(dir / "Packed.ZIP"));
    // The file on disk is Packed.ZIP; it has to be found through a backslash and another case.
    zppZipArchive archive(dir.path() + "\\packed.zip");
    EXPECT_EQ(read_all(*archive.find("INSIDE.TXT")), "inside");
    // The archive reports the normalised form of the name it was asked for, not the spelling on
    // disk.
    EXPECT_EQ(archive.name(), zpp_normalise(dir.path() + "\\packed.zip"));

    try {
        zppZipArchive missing(dir / "none.zip");
        FAIL();
    } catch (const zppError& e) {
        EXPECT_EQ(e.message(), "can't open zip file: there is no such file");
    }
    try {
        zppZipArchive folder(dir.path());
        FAIL();
    } catch (const zppError& e) {
        EXPECT_EQ(e.message(), "can't open zip file: a folder has its name");
    }
    try {
        // The file exists and is a valid archive, so the mode alone causes the refusal.
        zppZipArchive writing(dir / "Packed.ZIP", zppOut);
        FAIL();
    } catch (const zppError& e) {
        EXPECT_EQ(e.message(), "zppZipArchive:: only ios::in currently supported.");
    }
}

// Errors from making the reader and from reading are both returned as text. The buffer is 16 bytes
// larger than the member's stated size, so the first read asks past the end, and the second
// catches an error that shows only once the data is used up.
std::string reader_error(const zppZipMember& m, size_t size = 0, uint8_t* buffer = nullptr) {
    try {
        zppZipReader reader(m, size, buffer);
        std::vector<uint8_t> out(m.uncompressed_size + 16);
        reader.read(out.data(), out.size());
        reader.read(out.data(), out.size());
    } catch (const zppError& e) {
        return e.message();
    }
    return "read";
}

TEST(ZipReader, ReaderErrors) {
    zipw::ZipWriter w;
    zipw::MemberOptions secret;
    // Bit 0 of the flags marks a member as encrypted. The data is plain here: the flag alone makes
    // the reader refuse it, while the archive opens and find still returns the member.
    secret.flags = 1;
    w.add("secret.txt", "hidden", secret);
    w.add("stored.bin", noise(3000, 5), stored());
    w.add("packed.txt", words(30000, 6));
    w.add("odd.bin", "odd", stored());
    zipw::Layout lay;
    std::vector<uint8_t> good = w.finish(&lay);

    zppZipArchive archive("mem.zip", good);
    ASSERT_NE(archive.find("secret.txt"), nullptr);
    EXPECT_TRUE(archive.find("secret.txt")->encrypted);
    EXPECT_EQ(reader_error(*archive.find("secret.txt")), "attempt to read encrypted file without passwd set");
    uint8_t one[4];
    // A caller's buffer must come with its size. Size 0 means the reader's own buffer, so 0
    // together with a pointer is refused, whereas 0 without one reads normally.
    EXPECT_EQ(reader_error(*archive.find("stored.bin"), 0, one), "readBufSize == 0 && readBuffer != NULL");
    EXPECT_EQ(reader_error(*archive.find("stored.bin")), "read");

    using testsupport::MemberField;
    using testsupport::patch_member;
    // Several messages are allowed because changed deflate data may either break the stream or
    // still decode, to wrong bytes that only the CRC-32 catches.
    struct Case {
        const char* what;
        const char* member;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> messages;  // any of these
    } cases[] = {
        {"method 12", "odd.bin", [&](auto& b) { patch_member(b, lay.members[3], MemberField::Method, 12); },
         {"Invalid compression method"}},
        {"one changed byte of stored data", "stored.bin", [&](auto& b) { b[lay.members[1].data_offset + 2999] ^= 1; },
         {"member data CRC-32 mismatch"}},
        {"CRC changed in both headers", "packed.txt", [&](auto& b) { patch_member(b, lay.members[2], MemberField::Crc, 1234); },
         {"member data CRC-32 mismatch"}},
        {"damaged deflate data", "packed.txt",
         [&](auto& b) { for (uint32_t i = 0; i < 40; ++i) b[lay.members[2].data_offset + 100 + i] ^= 0x5a; },
         {"zlib error in inflate.", "member data CRC-32 mismatch"}},
        {"deflate data cut short", "packed.txt",
         [&](auto& b) { patch_member(b, lay.members[2], MemberField::CompressedSize, lay.members[2].data_size / 2); },
         {"zlib error in inflate."}},
    };
    for (const auto& c : cases) {
        auto b = good;
        c.damage(b);
        // The archive must open in every case. Header fields are patched through patch_member,
        // which keeps the local and central copies equal, so the mismatch check does not fire
        // first and the reader gets as far as the method or the data.
        zppZipArchive a("mem.zip", b);
        const std::string err = reader_error(*a.find(c.member));
        EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), err), c.messages.end()) << c.what << ": " << err;
    }
}

TEST(ZipReader, StoredDataShorterThanItsSizeEndsTheRead) {
    zipw::ZipWriter w;
    w.add("short.bin", "0123456789", stored());
    zipw::Layout lay;
    auto b = w.finish(&lay);
    // The member still claims 10 bytes uncompressed but now has only 4 bytes of stored data.
    testsupport::patch_member(b, lay.members[0], testsupport::MemberField::CompressedSize, 4);
    zppZipArchive a("mem.zip", b);
    zppZipReader reader(*a.find("short.bin"));
    uint8_t out[32];
    // The read stops at the 4 bytes there are and the next one returns 0, with no exception. A
    // caller that needs the whole member has to compare the count with uncompressed_size.
    EXPECT_EQ(reader.read(out, sizeof out), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "0123");
    EXPECT_EQ(reader.read(out, sizeof out), 0u);
}

// The third constructor argument decides whether an archive's members enter the global map. A name
// already there is taken over only by an archive of strictly higher priority, and an archive's
// members leave the map when it is destroyed.
TEST(ZipReader, GlobalMapPrefersHigherPriority) {
    zipw::ZipWriter low, high;
    low.add("shared.txt", "low");
    low.add("low-only.txt", "l");
    low.set_comment("%ZPP%\nZPP_PRIORITY=1");
    high.add("Shared.TXT", "high");
    high.set_comment("%ZPP%\nZPP_PRIORITY=2");
    {
        zppZipArchive a("low.zip", low.finish(), true);
        zppZipArchive local("local.zip", high.finish(), false);
        // local.zip has priority 2 against 1 but was opened with false, so the name still leads to
        // low.zip. The same content opened with true takes the name over in the next step.
        EXPECT_EQ(zpp_global_find("SHARED.txt")->archive, &a);
        zppZipArchive b("high.zip", high.finish(), true);
        EXPECT_EQ(zpp_global_find("shared.txt")->archive, &b);
        zppZipArchive same("same.zip", low.finish(), true);  // equal priority keeps the earlier
        EXPECT_EQ(zpp_global_find("low-only.txt")->archive, &a);
    }
    // The block has ended and destroyed all its archives, so the map must not keep a pointer to a
    // member of any of them.
    EXPECT_EQ(zpp_global_find("shared.txt"), nullptr);
}

}  // namespace
