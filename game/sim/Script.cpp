/*
 * Turns script text into a list of checked commands, or into one error and no commands.
 * ParseScript reads line by line: it cuts the comment, splits the rest into words, and uses the
 * verb table to check the argument count and which side of `start` the command stands on. It then
 * gives the command to CheckArguments, which tests each argument through a LineCheck; that helper
 * writes the parsed numbers into the command and keeps the first error. Nothing later needs to
 * parse those numbers again.
 */
#include "game/sim/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace game::sim {

namespace {

// Commands, how many arguments each takes, and whether it belongs before `start`.
struct Verb {
    std::string_view name;
    int min, max;
    // True for `start` itself too, so the test that keeps setup commands ahead of it also refuses
    // a second `start`.
    bool beforeStart;
};
// CheckArguments indexes arguments up to `min` without testing that they exist: `set` reads its
// third word because `min` is 3 here. Lowering a minimum therefore needs a matching test there.
constexpr Verb kVerbs[] = {
    {"set", 3, 3, true},      {"backend", 1, 2, true},   {"locale-decimal", 1, 1, true}, {"seed", 1, 1, true},
    {"start", 0, 0, true},    {"fps", 1, 1, false},      {"advance", 1, 1, false},       {"click", 1, 1, false},
    {"hold", 2, 2, false},    {"key", 2, 2, false},    {"tap", 2, 2, false},      {"drag", 1, 2, false},          {"fling", 1, 1, false},
    {"camera", 1, 1, false},  {"pause", 0, 0, false},    {"resume", 0, 0, false},        {"focus", 0, 0, false},
    {"unfocus", 0, 0, false}, {"quit", 0, 0, false},     {"away", 1, 1, false},          {"ads", 2, 2, false},
    {"dump", 0, 1, false},    {"autoplay", 1, 3, false}, {"restart", 0, 1, false},
    {"clipboard", 2, 2, false},
};

const Verb* FindVerb(std::string_view name) {
    for (const Verb& verb : kVerbs)
        if (name == verb.name) return &verb;
    return nullptr;
}

// The latest clock a script may set: 9999-12-31 23:59:59 UTC.
constexpr double kMaxUnixSeconds = 253402300799.0;
// Screen pixels and world units far beyond anything on screen, still exact in a float.
constexpr double kMaxPixels = 100000;
constexpr double kMaxFrames = 10000;

// Words are parted by whitespace alone and there is no quoting, so one argument cannot contain a
// space. A blank line gives an empty list.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The text must be a number to its last character, so `5s` fails although `5` was read from it.
// from_chars ignores the locale, so the decimal mark is a dot whatever the locale is, and it
// accepts `inf` and `nan`, which is why isfinite is needed.
bool ParseDouble(std::string_view s, double& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// The type sets the range: from_chars reports a value that does not fit in T as an error, and an
// unsigned T takes no minus sign. `4.0` fails because parsing stops at the dot.
template <class T>
bool ParseWhole(std::string_view s, T& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A limit as a person writes it: 10000000, not 1e+07.
std::string Shown(double v) {
    // Below 1e15 a whole double converts to long long exactly. Larger limits, such as the biggest
    // double, would not fit and go on to to_chars.
    if (std::trunc(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    // to_chars writes no terminating zero, so the string is built from the start and end pointers.
    // The shortest form of a double fits well within 32 characters.
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// Checks the arguments of one line and keeps the numbers it reads.
class LineCheck {
public:
    // Keeps a reference, so the command must stay in place until the checks are done; ParseScript
    // moves it into the list only afterwards.
    explicit LineCheck(Command& c) : m_c(c) {}

    const std::string& Error() const { return m_error; }
    bool Failed() const { return !m_error.empty(); }

    // A number from lo to hi: the next numeric slot of the command.
    bool Number(size_t i, double lo, double hi, std::string_view what) {
        // A missing argument returns false without setting an error. Callers for whom it is
        // required must make sure of the count first.
        if (Failed() || i >= m_c.args.size()) return false;
        double v = 0;
        const std::string& a = m_c.args[i];
        if (!ParseDouble(a, v)) return Fail("`" + a + "` is not a number");
        if (v < lo || v > hi)
            return Fail("`" + m_c.verb + "` takes " + std::string(what) + " from " + Shown(lo) + " to " + Shown(hi) +
                        ", not `" + a + "`");
        // The slot moves on with each number kept, not with the argument's position: `key space 2`
        // puts 2 in number[0], and `autoplay 60 dump-every 5` gives 60 and 5. There are two slots,
        // so a command can keep at most two numbers.
        m_c.number[m_slot++] = v;
        return true;
    }

    // A whole number from lo to hi, kept as a number.
    bool Whole(size_t i, double lo, double hi, std::string_view what) {
        if (Failed() || i >= m_c.args.size()) return false;
        std::int64_t v = 0;
        const std::string& a = m_c.args[i];
        if (!ParseWhole(a, v) || static_cast<double>(v) < lo || static_cast<double>(v) > hi)
            return Fail("`" + m_c.verb + "` takes " + std::string(what) + ", a whole number from " + Shown(lo) +
                        " to " + Shown(hi) + ", not `" + a + "`");
        m_c.number[m_slot++] = static_cast<double>(v);
        return true;
    }

    // Matches the argument exactly, case included. The list for the message grows as words are
    // rejected, so it is complete only when none matched; a missing argument is compared as an
    // empty word.
    bool OneOf(size_t i, std::initializer_list<std::string_view> words, std::string_view what) {
        if (Failed()) return false;
        const std::string_view a = i < m_c.args.size() ? std::string_view(m_c.args[i]) : std::string_view();
        std::string list;
        for (std::string_view w : words) {
            if (a == w) return true;
            list += (list.empty() ? "" : ", ") + std::string(w);
        }
        return Fail(std::string(what) + " is one of " + list + (a.empty() ? "" : ", not `" + std::string(a) + "`"));
    }

    // The count of all arguments, the first (a sub-command such as `time`) included.
    bool Count(size_t min, size_t max) {
        if (Failed()) return false;
        if (m_c.args.size() >= min && m_c.args.size() <= max) return true;
        // Needs at least one argument, since the message quotes the sub-command. The counts shown
        // are one lower than the limits for the same reason: Count(2, 2) on `backend time` says it
        // takes 1 argument after it.
        const std::string what = "`" + m_c.verb + " " + m_c.args[0] + "`";
        if (max == 1) return Fail(what + " takes nothing after it");
        return Fail(what + " takes " +
                    (min == max ? std::to_string(min - 1) : std::to_string(min - 1) + " to " + std::to_string(max - 1)) +
                    " argument(s) after it");
    }

    // The first message wins, so a later check cannot hide the cause. Returning false lets a check
    // fail and report in one statement.
    bool Fail(std::string message) {
        if (m_error.empty()) m_error = std::move(message);
        return false;
    }

private:
    Command& m_c;
    std::string m_error;
    size_t m_slot = 0;
};

// Relies on the argument count having been checked against the table. A verb without a branch,
// such as `click` or `dump`, keeps its argument as written, and names like the first word of
// `hold` are not tested here either.
void CheckArguments(Command& c, LineCheck& check) {
    const auto& a = c.args;
    const std::string& v = c.verb;
    if (v == "set") {
        if (!check.OneOf(0, {"int", "double", "bool"}, "the type of `set`")) return;
        if (a[0] == "int") {
            std::int32_t n = 0;
            if (!ParseWhole(a[2], n))
                check.Fail("`" + a[2] + "` is not a whole number from -2147483648 to 2147483647");
            else
                c.number[0] = n;
        } else if (a[0] == "double") {
            // The range covers every finite double, so only text that is not a finite number
            // fails.
            check.Number(2, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), "a number");
        } else {
            check.OneOf(2, {"true", "false"}, "a bool");
        }
    } else if (v == "backend") {
        if (!check.OneOf(0, {"ok", "fail", "never", "time"}, "the backend's answer")) return;
        // The count comes first because Number passes over a missing argument silently; without
        // it, a bare `backend time` would be accepted with the time left at 0.
        if (a[0] == "time") check.Count(2, 2) && check.Number(1, 0, kMaxUnixSeconds, "a time in Unix seconds");
        else if (a[0] == "fail") check.Count(1, 2);
        else check.Count(1, 1);
    } else if (v == "locale-decimal") {
        // Split never yields an empty word, so the first character exists. The unsigned cast
        // matters because ispunct is undefined for negative values, and the 0x80 test keeps out
        // bytes of multi-byte characters.
        const unsigned char ch = static_cast<unsigned char>(a[0][0]);
        if (a[0].size() != 1 || ch >= 0x80 || !std::ispunct(ch))
            check.Fail("the decimal separator is one punctuation character (e.g. `,`), not `" + a[0] + "`");
    } else if (v == "seed") {
        // The seed has its own 64-bit field because a double holds whole numbers exactly only up
        // to 2^53.
        if (!ParseWhole(a[0], c.seed))
            check.Fail("`seed` takes a whole number from 0 to 18446744073709551615, not `" + a[0] + "`");
    } else if (v == "fps") {
        check.Number(0, 1, 1000, "frames per second");
    } else if (v == "advance") {
        check.Number(0, 0, kMaxRunSeconds, "seconds");
    } else if (v == "hold") {
        check.Number(1, 0, kMaxRunSeconds, "seconds");
    } else if (v == "key") {
        if (check.OneOf(0, {"escape", "space", "enter", "up", "down", "pageup", "pagedown", "s"}, "a key"))
            check.Number(1, 0, kMaxRunSeconds, "seconds");
    } else if (v == "tap") {
        check.Number(0, -kMaxPixels, kMaxPixels, "world coordinates") &&
            check.Number(1, -kMaxPixels, kMaxPixels, "world coordinates");
    } else if (v == "drag") {
        check.Number(0, -kMaxPixels, kMaxPixels, "pixels");
        // Either way number[1] holds the frame count: `drag 300` ends up with the same numbers as
        // `drag 300 10`.
        if (a.size() > 1) check.Whole(1, 1, kMaxFrames, "frames");
        else c.number[1] = 10;
    } else if (v == "fling") {
        check.Number(0, -kMaxPixels, kMaxPixels, "pixels");
    } else if (v == "camera") {
        check.Number(0, -kMaxPixels, kMaxPixels, "a world z");
    } else if (v == "away") {
        check.Number(0, 0, kMaxAwaySeconds, "seconds");
    } else if (v == "restart") {
        // Without an argument number[0] keeps its initial 0, the same as `restart 0`.
        if (!a.empty()) check.Number(0, 0, kMaxAwaySeconds, "seconds");
    } else if (v == "clipboard") {
        if (check.OneOf(0, {"set", "cut"}, "what `clipboard` does") && a[0] == "cut")
            check.Whole(1, 0, 1000000, "characters");
    } else if (v == "ads") {
        if (!check.OneOf(0, {"rewarded", "interstitial", "auto"}, "the ad")) return;
        if (a[0] == "rewarded")
            check.OneOf(1, {"load", "fail", "open", "reward", "close", "watch", "closeearly"}, "a rewarded action");
        else if (a[0] == "interstitial")
            check.OneOf(1, {"load", "fail", "open", "close"}, "an interstitial action");
        else
            check.OneOf(1, {"on", "off"}, "`ads auto`");
    } else if (v == "autoplay") {
        if (!check.Number(0, 0, kMaxRunSeconds, "seconds")) return;
        // The table allows one to three arguments, but two means that the interval is missing. The
        // lower limit of 0.001 keeps the interval above zero.
        if (a.size() == 2) check.Fail("`autoplay SECONDS dump-every SECONDS` needs the seconds between dumps");
        else if (a.size() == 3 && check.OneOf(1, {"dump-every"}, "the option of `autoplay`"))
            check.Number(2, 0.001, kMaxRunSeconds, "seconds between dumps");
    }
}

} // namespace

// Stops at the first error. An empty script, or one that never says `start`, is valid.
Script ParseScript(std::string_view text) {
    Script script;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    bool started = false;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error is the one
        // an editor shows.
        ++number;
        // A comment starts with '#' at the start of a line or after a space ("Floor#2" is a name).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.resize(i);
                break;
            }
        auto words = Split(line);
        if (words.empty()) continue;
        Command c{number, words[0], {words.begin() + 1, words.end()}};
        // Drops the commands already accepted, so a failed script never carries a part that could
        // be run.
        auto fail = [&](const std::string& m) {
            script.commands.clear();
            script.error = "line " + std::to_string(number) + ": " + m;
            return script;
        };
        const Verb* verb = FindVerb(c.verb);
        if (!verb) return fail("unknown command `" + c.verb + "`");
        const int argc = static_cast<int>(c.args.size());
        if (argc < verb->min || argc > verb->max)
            return fail("`" + c.verb + "` takes " + std::to_string(verb->min) +
                        (verb->max != verb->min ? " to " + std::to_string(verb->max) : "") + " argument(s)");
        if (verb->beforeStart && started) {
            return fail(c.verb == "start" ? "the game is already started" : "`" + c.verb + "` must come before `start`");
        }
        if (!verb->beforeStart && !started)
            return fail("`" + c.verb + "` needs a running game (use `start` first)");
        // Set only after both order tests, which is how the first `start` passes as a command that
        // belongs before the start.
        if (c.verb == "start") started = true;
        LineCheck check(c);
        CheckArguments(c, check);
        if (check.Failed()) return fail(check.Error());
        script.commands.push_back(std::move(c));
    }
    return script;
}

} // namespace game::sim
