/*
 * Checks the keyed MD5 digest that marks resource files: first the bare hash, then signing and
 * verifying of buffers and streams, then the key setting. A signed file is 32 upper-case hex
 * digits, a line feed and the data, so a verify that succeeds gives 33, the offset of the data,
 * and one that fails gives -1. Signing and verifying read a shared key, so the fixture puts the
 * default key back before and after each of its tests.
 */
#include "resource/digest.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/support.h"

namespace {

class DigestTest : public ::testing::Test {
protected:
    void SetUp() override { digest_set_key(kDigestDefaultKey); }
    void TearDown() override { digest_set_key(kDigestDefaultKey); }
};

std::string md5_of(std::string_view s) {
    Md5 md5;
    md5.update(s.data(), s.size());
    return digest_hex(md5.finish());
}

TEST(Md5, KnownDigests) {
    // The test suite of RFC 1321.
    EXPECT_EQ(md5_of(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5_of("a"), "0CC175B9C0F1B6A831C399E269772661");
    EXPECT_EQ(md5_of("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(md5_of("message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
    EXPECT_EQ(md5_of("abcdefghijklmnopqrstuvwxyz"), "C3FCD3D76192E4007DFB496CCA67E13B");
    EXPECT_EQ(md5_of("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57EDF4A22BE3C955AC49DA2E2107B67A");
    // Fed in uneven pieces.
    std::string text(1000, 'q');
    Md5 pieces;
    // The 1000 bytes go in as 27 pieces of 37 and a last one of 1, so pieces cross the 64-byte
    // blocks MD5 works on and update() has to carry a part block over.
    for (size_t i = 0; i < text.size(); i += 37) pieces.update(text.data() + i, std::min<size_t>(37, text.size() - i));
    EXPECT_EQ(digest_hex(pieces.finish()), md5_of(text));
}

TEST_F(DigestTest, SignedFilesVerifyAndChangedOnesDoNot) {
    const std::string table = "[ITEM1]\nName=Torpedo\r\nMass=12\n";
    const std::string signed_file = digest_sign_buffer(table);
    ASSERT_EQ(signed_file.size(), 33 + table.size());
    EXPECT_EQ(signed_file[32], '\n');
    EXPECT_EQ(signed_file.substr(33), table);
    // The key is hashed ahead of the data, with nothing between the two.
    EXPECT_EQ(signed_file.substr(0, 32), md5_of(std::string(kDigestDefaultKey) + table));
    EXPECT_EQ(digest_verify_buffer(signed_file.data(), signed_file.size()), 33);

    std::string lower = signed_file;
    for (size_t i = 0; i < 32; ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    EXPECT_EQ(digest_verify_buffer(lower.data(), lower.size()), 33);

    // Index 40 is data byte 7 (40 - 33), the line feed after [ITEM1], so a changed line break
    // alone is enough to fail.
    struct Case {
        const char* what;
        std::string file;
    } rejected[] = {
        {"one data byte", [&] { auto s = signed_file; s[40] ^= 1; return s; }()},
        {"line break added", signed_file + "\n"},
        {"CR LF after the digest", signed_file.substr(0, 32) + "\r\n" + table},
        {"digest only", signed_file.substr(0, 32)},
        {"no digest line", table},
        {"digest digit changed", [&] { auto s = signed_file; s[0] = s[0] == 'A' ? 'B' : 'A'; return s; }()},
        {"long first line", std::string(300, 'A') + "\n" + table},
        {"empty", ""},
    };
    for (const auto& c : rejected) EXPECT_EQ(digest_verify_buffer(c.file.data(), c.file.size()), -1) << c.what;
    // The size is not 0 here, so it is the null pointer itself that must be turned down.
    EXPECT_EQ(digest_verify_buffer(nullptr, 10), -1);
}

TEST_F(DigestTest, StreamsSignInPlaceAndVerifyToTheirEnd) {
    std::stringstream io(std::string("DATA=1\n"), std::ios::in | std::ios::out | std::ios::binary);
    const std::string digest = digest_sign_stream(io);
    const std::string signed_file = io.str();
    EXPECT_EQ(signed_file, digest + "\nDATA=1\n");

    std::istringstream in(signed_file);
    EXPECT_EQ(digest_verify_stream(in), 33);
    // tellg() gives -1 on a failed stream, so verifying has to leave the stream usable as well as
    // at its end.
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(signed_file.size()));

    // Signing a signed file hashes the old digest line as data.
    std::stringstream again(signed_file, std::ios::in | std::ios::out | std::ios::binary);
    digest_sign_stream(again);
    const std::string twice = again.str();
    EXPECT_EQ(digest_verify_buffer(twice.data(), twice.size()), 33);
    EXPECT_EQ(twice.substr(33), signed_file);
}

TEST_F(DigestTest, KeyIsASetting) {
    const std::string signed_default = digest_sign_buffer("x=1\n");
    digest_set_key("another key");
    EXPECT_EQ(digest_verify_buffer(signed_default.data(), signed_default.size()), -1);
    const std::string signed_other = digest_sign_buffer("x=1\n");
    EXPECT_EQ(digest_verify_buffer(signed_other.data(), signed_other.size()), 33);

    testsupport::TempDir dir;
    testsupport::write_file(dir / "kvlsetup.ini", "[setup]\nDataKey = from the settings\n");
    // Loading returns the key it found, without the blanks around the equals sign.
    EXPECT_EQ(digest_key_load(dir / "kvlsetup.ini"), "from the settings");
    testsupport::write_file(dir / "kvlsetup.ini", "[setup]\nhome=.\n");
    EXPECT_EQ(digest_key_load(dir / "kvlsetup.ini"), kDigestDefaultKey);
    EXPECT_EQ(digest_key_load(dir / "absent.ini"), kDigestDefaultKey);
    // The key was "another key" before the loads; the old signature verifies again because loading
    // also puts the key it returns into use.
    EXPECT_EQ(digest_verify_buffer(signed_default.data(), signed_default.size()), 33);
}

}  // namespace
