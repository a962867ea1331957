// The save code: a saved copy survives the trip through text, whatever a chat app does
// to its spacing and case, and a code cut short, changed, of another format or without
// its markers is refused with a reason that names what is wrong.
#include "engine/store/SaveCode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using engine::SaveCode;
using Problem = SaveCode::Problem;

// A saved copy as the store writes it: a header, entries and a tag line.
std::string SavedCopy(int entries) {
    // Each entry carries the length of its key: 6 for "floor_" plus the digits of the number, so
    // floor_0 gives 7 and floor_12 gives 8.
    std::string bytes = "EggTowerPreferences 1\n";
    for (int i = 0; i < entries; ++i)
        bytes += "d " + std::to_string(6 + std::to_string(i).size()) + " floor_" + std::to_string(i) +
                 " 40c3880000000000\n";
    return bytes + "mac 0123456789abcdef0123456789abcdef\n";
}

TEST(SaveCode, RoundTripsAndOnlyUsesCharactersChatAppsLeaveAlone) {
    // The explicit length of 8 keeps the leading zero byte, where a plain C string would end, and
    // takes in the literal's closing zero. This sample shows that any bytes can be carried, not
    // just text in the store's layout.
    for (const std::string& bytes : {SavedCopy(0), SavedCopy(40), std::string("\0\xff\n raw", 8)}) {
        const std::string code = SaveCode::Encode(bytes);
        for (char c : code)
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-') << "'" << c << "' in " << code;
        EXPECT_TRUE(code.starts_with("EGGSAVE-1-")) << code;
        EXPECT_TRUE(code.ends_with("-EGGEND")) << code;
        const SaveCode::Decoded back = SaveCode::Decode(code);
        ASSERT_TRUE(back.bytes) << back.message;
        EXPECT_EQ(*back.bytes, bytes);
    }
    EXPECT_LT(SaveCode::Encode(SavedCopy(40)).size(), SavedCopy(40).size()) << "compressed";
    EXPECT_EQ(SaveCode::Encode(std::string(SaveCode::kMaxBytes + 1, 'x')), "") << "too large for a code";
}

TEST(SaveCode, ReadsTheCodeAsAChatAppPassesItOn) {
    const std::string bytes = SavedCopy(30);
    const std::string code = SaveCode::Encode(bytes);
    // Wrapped every 37 characters with CR LF, spaces, a no-break space and a zero-width space,
    // lower-cased, its dashes turned to en dashes, inside a message.
    std::string wrapped;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Breaks alternate: CR LF at 37, the mixed spaces at 74, CR LF again at 111. Position 0 is
        // left out so that the code does not start with a break.
        if (i && i % 37 == 0) wrapped += (i / 37) % 2 ? "\r\n" : " \xc2\xa0\xe2\x80\x8b ";
        const char c = code[i];
        // An en dash takes three bytes in UTF-8, so the separators change in length as well as in
        // value.
        if (c == '-') wrapped += "\xe2\x80\x93";
        else wrapped += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    const SaveCode::Decoded back = SaveCode::Decode("Here is my tower: " + wrapped + " see you!");
    ASSERT_TRUE(back.bytes) << back.message;
    EXPECT_EQ(*back.bytes, bytes);
}

TEST(SaveCode, RefusesADamagedCodeNamingWhatIsWrong) {
    const std::string code = SaveCode::Encode(SavedCopy(30));
    // "EGGSAVE-1-" fills positions 0 to 9, so the search from 10 finds the dash that closes the
    // length field, and the payload starts just after it.
    const std::size_t payloadAt = code.find('-', 10) + 1;
    const std::size_t endAt = code.rfind("-EGGEND");
    // Swaps one character for 7, or for 8 where it is a 7 already. Both belong to the code's
    // alphabet, so the checksum has to catch the damage, not the character check.
    const auto changed = [&](std::size_t at) {
        std::string c = code;
        c[at] = c[at] == '7' ? '8' : '7';
        return c;
    };
    std::string otherFormat = code;
    // Replaces nine characters with nine, so the format digit is the sole difference.
    otherFormat.replace(0, 9, "EGGSAVE-2");
    struct Case {
        const char* name;
        std::string text;
        Problem problem;
        // Part of the message, tied to the row's positions: keeping 20 payload characters gives
        // "holds 20 of its", and a U at offset 5 is reported as character 6. Two rows share the
        // text about a missing EGGEND but differ in problem: one code stops inside the marker, the
        // other has more text in its place.
        const char* says;
    } const cases[] = {
        {"empty", " \n ", Problem::Empty, "no code"},
        {"not a code", "hello there", Problem::NoStart, "start (EGGSAVE) is missing"},
        {"start marker cut off", code.substr(3), Problem::NoStart, "start (EGGSAVE) is missing"},
        {"another format", otherFormat, Problem::OtherFormat, "format 2; this game reads format 1"},
        {"cut in the header", code.substr(0, 9), Problem::CutShort, "cut short"},
        {"cut in the middle", code.substr(0, payloadAt + 20), Problem::CutShort, "holds 20 of its"},
        {"cut before the checksum", code.substr(0, endAt - 13), Problem::CutShort, "checksum and end"},
        {"cut inside the end marker", code.substr(0, code.size() - 3), Problem::CutShort, "end (EGGEND) is missing"},
        {"end marker missing", code.substr(0, endAt) + " thanks", Problem::NoEnd, "end (EGGEND) is missing"},
        {"a character changed", changed(payloadAt + 40), Problem::Changed, "checksum does not match"},
        {"the checksum changed", changed(endAt - 2), Problem::Changed, "checksum does not match"},
        {"a character added", code.substr(0, payloadAt + 5) + "Q" + code.substr(payloadAt + 5), Problem::Changed,
         "where its header says"},
        {"a character base32 lacks", code.substr(0, payloadAt + 5) + "U" + code.substr(payloadAt + 6),
         Problem::BadCharacter, "character 6 ('U')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveCode::Decoded d = SaveCode::Decode(c.text);
        EXPECT_FALSE(d.bytes);
        EXPECT_EQ(d.problem, c.problem) << d.message;
        EXPECT_NE(d.message.find(c.says), std::string::npos) << d.message;
    }
}

TEST(SaveCode, EverySingleChangedCharacterIsRefused) {
    const std::string code = SaveCode::Encode(SavedCopy(12));
    // 32 characters, without I, L, O and U. Drawing replacements from here keeps each changed code
    // within the permitted characters.
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // The fixed seed, used without a distribution, gives the same replacements on each run, so a
    // failure can be repeated.
    std::mt19937 random(7);
    // Runs from the length field through the payload to the checksum, leaving out the 10
    // characters of the opening and the 7 of "-EGGEND".
    for (std::size_t at = 10; at < code.size() - 7; ++at) {
        if (code[at] == '-') continue;
        std::string changed = code;
        // Draws again until the character differs; otherwise the code would be undamaged and
        // rightly accepted.
        do changed[at] = alphabet[random() % alphabet.size()];
        while (changed[at] == code[at]);
        EXPECT_FALSE(SaveCode::Decode(changed).bytes) << "changed at " << at;
    }
}

// Made by the desktop build: the browser build reads the very same bytes from it.
TEST(SaveCode, ReadsACodeMadeByTheOtherBuild) {
    // Kept as a literal instead of being encoded here: a change made to Encode and Decode alike
    // would still pass the round trip but fail on this code.
    const char* kCode = "EGGSAVE-1-130-F1F76KAF1Z4JYKSD18M4MKAB5N5CTJTE5NB31S2AA4R5EJ6BS77JZ2HQA0R32J1PPTR310034H4M6Z4J8TC95EC9S450D1J6RRKACSQ62TB8JJE956MPKT3W5R0CF5H72G-1906N7QFNCT6T-EGGEND";
    const SaveCode::Decoded d = SaveCode::Decode(kCode);
    ASSERT_TRUE(d.bytes) << d.message;
    // Compares the decoded bytes, not a fresh encoding, so the two builds need not compress alike.
    // Changing what SavedCopy writes means replacing the literal too.
    EXPECT_EQ(*d.bytes, SavedCopy(3));
}

} // namespace
