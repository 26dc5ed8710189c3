/*
 * Tests verify_update_signature. It checks a minisign signature, given as base64-wrapped signature
 * and public key files, over archive bytes held in memory or over a file on disk, and then checks
 * the version named in the trusted comment. A fixture supplies a signing key and a fixed archive
 * and comment. Small text helpers build broken variants by replacing or cutting lines of the
 * signature or key file. Each failure is matched on its error kind and exact message, so rewording
 * an error or moving a fault to another layer breaks these tests. The last test needs a minisign
 * executable that run_command can start.
 */
#include "update/signature_check.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>

#include "support/minisign_signer.hpp"
#include "support/subprocess.hpp"
#include "support/temp_dir.hpp"

namespace orvane::update {
namespace {

using testing::base64;
using testing::MinisignKey;

// Views the characters of text as bytes without copying, so the span is valid only while the
// text's storage lives.
std::span<const uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Puts a carriage return before each line feed, so "a\nb\n" becomes "a\r\nb\r\n"; text without
// line feeds comes back unchanged.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Replaces line `index` (from 0) of a minisign text.
std::string with_line(std::string_view text, size_t index, std::string_view line) {
    std::string out;
    size_t start = 0;
    // Copies one line per pass and always appends a line feed. For texts that end in a line feed,
    // as the minisign files here do, the output keeps the same number of lines and only line index
    // differs; an index past the last line leaves the text as it was.
    for (size_t i = 0; start < text.size(); ++i) {
        size_t lf = text.find('\n', start);
        std::string_view current = text.substr(start, lf - start);
        out += i == index ? line : current;
        out += '\n';
        start = lf + 1;
    }
    return out;
}

// Keeps the first count lines with their line feeds, so count 1 on "a\nb\n" gives "a\n". The text
// must hold at least count line feeds.
std::string first_lines(std::string_view text, size_t count) {
    size_t end = 0;
    for (size_t i = 0; i < count; ++i)
        end = text.find('\n', end) + 1;
    return std::string(text.substr(0, end));
}

// verify wraps both files in base64 as the function expects. verify_raw passes its strings as
// given, so tests can feed input whose outer encoding is broken.
class SignatureCheck : public ::testing::Test {
  protected:
    UpdateStatus verify(std::string_view archive, const std::string& signature_file,
                        const std::string& pubkey_file, std::string_view version = "2.7.0",
                        bool require = false) {
        return verify_update_signature(bytes(archive), base64(signature_file), base64(pubkey_file),
                                       version, require);
    }
    UpdateStatus verify_raw(std::string_view archive, std::string_view signature,
                            std::string_view pubkey) {
        return verify_update_signature(bytes(archive), signature, pubkey, "2.7.0", false);
    }

    // Two MinisignKey objects sign as different keys, which ChangedDataOrAnotherKeyFails relies
    // on.
    MinisignKey key;
    const std::string archive = "the archive bytes";
    const std::string comment = "timestamp:1700000000\tfile:Orvane.app.tar.gz";
};

// ASSERT_FALSE returns before error() is read, so an unexpected success fails the test without
// reading an absent error.
void expect_error(const UpdateStatus& status, UpdateErrorKind kind, std::string_view message) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, kind);
    EXPECT_EQ(status.error().message, message);
}

TEST_F(SignatureCheck, GoodSignaturesPassInBothAlgorithmsAndWithCarriageReturns) {
    // Covers prehashed signatures, which sign the archive's digest, and legacy ones, which sign
    // the bytes directly. Each is tried with LF and CRLF line endings in both files.
    for (bool prehashed : {true, false}) {
        for (bool with_cr : {false, true}) {
            SCOPED_TRACE(std::string(prehashed ? "ED" : "Ed") + (with_cr ? " CRLF" : " LF"));
            std::string signature = key.sign(archive, comment, prehashed);
            std::string pubkey = key.public_key_file();
            if (with_cr) {
                signature = crlf(signature);
                pubkey = crlf(pubkey);
            }
            auto status = verify(archive, signature, pubkey);
            EXPECT_TRUE(status) << status.error().message;
        }
    }
}

TEST_F(SignatureCheck, ChangedDataOrAnotherKeyFails) {
    const std::string failed = "The signature verification failed";
    const std::string signature = key.sign(archive, comment);

    // A one-byte change, an empty archive and a legacy signature over other data all pass the
    // encoding checks and fail in the signature math with the same message.
    expect_error(verify("the archive bytez", signature, key.public_key_file()),
                 UpdateErrorKind::Minisign, failed);
    expect_error(verify("", signature, key.public_key_file()), UpdateErrorKind::Minisign, failed);
    expect_error(verify("x", key.sign(archive, comment, false), key.public_key_file()),
                 UpdateErrorKind::Minisign, failed);

    // The global signature covers the trusted comment.
    std::string edited = with_line(signature, 2, "trusted comment: timestamp:1700000001");
    expect_error(verify(archive, edited, key.public_key_file()), UpdateErrorKind::Minisign, failed);

    // A key with a different id is rejected by the key id comparison, which has its own message.
    MinisignKey other;
    expect_error(verify(archive, other.sign(archive, comment), key.public_key_file()),
                 UpdateErrorKind::Minisign,
                 "The signature was created with a different key than the one provided");
    // The right key id on another key's signature is still no signature of this key.
    other.key_id = key.key_id;
    // With the ids equal, the check goes on to the signature itself and fails as it does for
    // altered data, so a matching key id alone never makes a signature pass.
    expect_error(verify(archive, other.sign(archive, comment), key.public_key_file()),
                 UpdateErrorKind::Minisign, failed);
}

TEST_F(SignatureCheck, BadEncodingsAreNamedByLayer) {
    const std::string signature = key.sign(archive, comment);
    const std::string pubkey = key.public_key_file();
    const std::string invalid = "Invalid encoding in minisign data";
    const std::string unsupported =
        "This signature algorithm is not supported by this implementation";
    // A key line of the right decoded size, 2 tag bytes plus 40, with an unknown algorithm tag, so
    // only the algorithm check can reject it.
    const std::string key_line_xd = base64("Xd" + std::string(40, 'k'));
    // A signature line of the right decoded size, 2 tag bytes plus 72, with an unknown algorithm
    // tag.
    const std::string sig_line_ex = base64("EX" + std::string(72, 's'));

    struct Case {
        const char* what;
        std::string signature_file, pubkey_file;
        std::string message;
    };
    // Each case breaks one layer of an otherwise valid file. Structural faults share one message
    // and an unknown algorithm has its own, so the table pins which faults count as unsupported
    // rather than invalid.
    const Case cases[] = {
        {"key without its key line", signature, first_lines(pubkey, 1), invalid},
        {"key line of the wrong size", signature, with_line(pubkey, 1, base64("Ed1234")), invalid},
        {"key line not base64", signature, with_line(pubkey, 1, "not base64!"), invalid},
        {"key algorithm", signature, with_line(pubkey, 1, key_line_xd), unsupported},
        {"signature of one line", first_lines(signature, 1), pubkey, invalid},
        {"signature algorithm", with_line(signature, 1, sig_line_ex), pubkey, unsupported},
        {"signature without its global signature", first_lines(signature, 3), pubkey, invalid},
        {"trusted comment prefix", with_line(signature, 2, "trusted comment:x"), pubkey, invalid},
        {"global signature size", with_line(signature, 3, base64("short")), pubkey, invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_error(verify(archive, c.signature_file, c.pubkey_file), UpdateErrorKind::Minisign,
                     c.message);
    }
}

TEST_F(SignatureCheck, OuterBase64FaultsAndNonUtf8TextAreNamed) {
    const std::string signature = key.sign(archive, comment);
    const std::string pubkey = base64(key.public_key_file());

    // The signature file's own text where its base64 belongs: the blank after "untrusted" is
    // named, unless the text's length leaves its final line feed alone in a last group.
    ASSERT_EQ(signature.size() % 4, 1u);
    expect_error(verify_raw(archive, signature, pubkey), UpdateErrorKind::Base64,
                 "Invalid symbol 10, offset " + std::to_string(signature.size() - 1) + ".");
    // Without the final line feed the length is a multiple of 4, so decoding reaches the earlier
    // blank at offset 9.
    std::string_view unterminated(signature.data(), signature.size() - 1);
    expect_error(verify_raw(archive, unterminated, pubkey), UpdateErrorKind::Base64,
                 "Invalid symbol 32, offset 9.");
    // One "=" too many: the padding of what was the last group now stands inside the text.
    const std::string encoded = base64(signature);
    // The offset expected below is that of the first "=" of the original padding, size minus 2.
    ASSERT_TRUE(encoded.ends_with("=="));
    expect_error(verify_raw(archive, encoded + "=", pubkey), UpdateErrorKind::Base64,
                 "Invalid symbol 61, offset " + std::to_string(encoded.size() - 2) + ".");

    // Base64 that decodes to bytes that are not UTF-8 is reported as a text fault, and the message
    // quotes the base64 string exactly as it was passed.
    const std::string not_utf8 = base64("\xff\xfe key");
    expect_error(verify_raw(archive, base64(signature), not_utf8), UpdateErrorKind::SignatureText,
                 "The signature " + not_utf8 +
                     " could not be decoded, please check if it is a valid base64 string. The "
                     "signature must be the contents of the `.sig` file generated by the Brelo "
                     "bundler, as a string.");
}

TEST_F(SignatureCheck, SignedVersionIsCheckedLast) {
    // The signature is valid, so the only fault left is signed 2.8.0 against 2.7.0. The version is
    // therefore checked after the cryptography. The second call, with require set, accepts a
    // leading v on the signed version.
    auto status = verify(archive, key.sign(archive, "timestamp:1\tversion:2.8.0"),
                         key.public_key_file(), "2.7.0");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, UpdateErrorKind::SignedVersionMismatch);
    EXPECT_TRUE(
        verify(archive, key.sign(archive, "version:v2.7.0"), key.public_key_file(), "2.7.0", true));
}

// A downloaded archive: a prehashed signature is checked against the digest taken while it
// arrived, a legacy one against the file's bytes.
TEST_F(SignatureCheck, AnArchiveOnDiskIsCheckedByItsDigestOrItsBytes) {
    testing::TempDir dir;
    // Writes content to the file but records the BLAKE2b digest of digested, so a test can make
    // the recorded digest disagree with the file.
    auto on_disk = [&](std::string_view content, std::string_view digested) {
        testing::write_file(dir / "archive.tar.gz", std::string(content));
        ArchiveFile file{dir / "archive.tar.gz", content.size(), {}};
        crypto_generichash(file.blake2b.data(), file.blake2b.size(), bytes(digested).data(),
                           digested.size(), nullptr, 0);
        return file;
    };
    auto check = [&](const ArchiveFile& file, bool prehashed) {
        return verify_update_signature(file, base64(key.sign(archive, comment, prehashed)),
                                       base64(key.public_key_file()), "2.7.0", false);
    };
    EXPECT_TRUE(check(on_disk(archive, archive), true));
    EXPECT_TRUE(check(on_disk(archive, archive), false));
    // The digest is what a prehashed signature covers; the file, what a legacy one covers.
    expect_error(check(on_disk(archive, "other bytes"), true), UpdateErrorKind::Minisign,
                 "The signature verification failed");
    // The legacy path reads the file and ignores the recorded digest, so a wrong digest does not
    // matter to it.
    EXPECT_TRUE(check(on_disk(archive, "other bytes"), false));
    expect_error(check(on_disk("other bytes", archive), false), UpdateErrorKind::Minisign,
                 "The signature verification failed");
    // An empty file gives a verification failure, not an I/O error.
    expect_error(check(on_disk("", ""), false), UpdateErrorKind::Minisign,
                 "The signature verification failed");

    ArchiveFile missing{dir / "missing.tar.gz", 0, {}};
    // A missing file surfaces as an Io error whose message carries the system's error text and
    // number.
    expect_error(check(missing, false), UpdateErrorKind::Io,
                 "No such file or directory (os error 2)");
}

// The Debian minisign tool is the peer: what it signs, we accept, in both of its formats.
TEST(SignatureCheckWithMinisign, AcceptsWhatTheMinisignToolSigns) {
    testing::TempDir dir;
    const auto pub = dir / "key.pub", sec = dir / "key.sec", file = dir / "archive.tar.gz";
    testing::write_file(file, "archive content from the peer tool");
    std::string output;
    // -G makes a key pair and -W leaves the secret key without a password, so the command needs no
    // input.
    ASSERT_EQ(testing::run_command({"minisign", "-G", "-W", "-p", pub, "-s", sec}, &output), 0)
        << output;
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "prehashed");
        std::vector<std::string> sign = {"minisign", "-S", "-s", sec,
                                         "-m",       file, "-t", "timestamp:5\tversion:2.7.0"};
        // -l makes the tool sign the legacy way; without it, the tool signs prehashed.
        if (legacy) sign.push_back("-l");
        ASSERT_EQ(testing::run_command(sign, &output), 0) << output;
        const std::string archive = testing::read_file(file);
        // require is true, so the version in the tool's trusted comment must be present and match.
        auto status = verify_update_signature(
            bytes(archive), base64(testing::read_file(dir / "archive.tar.gz.minisig")),
            base64(testing::read_file(pub)), "2.7.0", true);
        EXPECT_TRUE(status) << status.error().message;
    }
}

}  // namespace
}  // namespace orvane::update
