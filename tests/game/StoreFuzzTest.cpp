// The save under attack, seeded: copies truncated, bit-flipped or with bytes appended,
// both copies damaged at once, and absurd values under a valid MAC (the key is in the
// binary, so a player can sign anything). Whatever comes in, loading never crashes,
// never drops a good backup without a warning, and never lets a value the game cannot
// reach into the store.
#include "engine/log/Log.h"
#include "engine/store/MemoryStorage.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/SaveKeys.h"
#include "game/core/SaveRules.h"
#include "platform/posix/SodiumAuthenticator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace {

using engine::PreferencesStore;
using engine::PreferenceValue;
using LoadResult = PreferencesStore::LoadResult;

// The storage the store reads from; the test writes both copies itself.
class Disk : public engine::Storage {
public:
    Disk(std::optional<std::string> primary, std::optional<std::string> backup)
        : m_primary(std::move(primary)), m_backup(std::move(backup)) {}
    std::optional<std::string> ReadPrimary() override { return m_primary; }
    std::optional<std::string> ReadBackup() override { return m_backup; }
    bool Write(std::string_view) override { return true; }

private:
    std::optional<std::string> m_primary, m_backup;
};

using Values = std::map<std::string, PreferenceValue>;

class StoreFuzz {
public:
    explicit StoreFuzz(std::uint64_t seed) : m_random(seed) {}

    // A save the game could have written.
    Values SoundSave() {
        Values v;
        v[std::string(game::keys::Money)] = Real(0, 1e30);
        v[std::string(game::keys::LifetimeMoney)] = Real(0, 1e40);
        v[std::string(game::keys::SuperEggs)] = Real(0, 1e6);
        v[std::string(game::keys::Timestamp)] = Real(1.7e9, 1.8e9);
        v[std::string(game::keys::DepotAmount)] = Real(0, 1e20);
        v[std::string(game::keys::DepotLevel)] = Int(0, 1159);
        const std::int32_t floors = Int(1, 36);
        v[std::string(game::keys::FloorsAmount)] = floors;
        for (int stage = 1; stage <= floors; ++stage) v[game::keys::Floor(stage)] = Int(1, 300);
        v[std::string(game::keys::PlayerLevel)] = Int(1, 1495);
        v[std::string(game::keys::PlayerTotalSold)] = Real(0, 1e25);
        if (Chance(0.3)) v[std::string(game::keys::AllowAd)] = Chance(0.5);
        return v;
    }

    // The same save with one value the game cannot reach, still a well-formed copy.
    Values Absurd(Values v) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const PreferenceValue doubles[] = {nan, inf, -inf, -1.0, -1e300, std::int32_t{5}};
        // Each of these is out of every int key's range (0 is a depot level, so not 0).
        const PreferenceValue ints[] = {std::int32_t{-5}, std::int32_t{-1}, std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int32_t>::min(), 2.5};
        auto it = v.begin();
        std::advance(it, Int(0, static_cast<std::int32_t>(v.size()) - 1));
        if (std::holds_alternative<double>(it->second))
            it->second = doubles[Int(0, 5)];
        else if (std::holds_alternative<std::int32_t>(it->second))
            it->second = ints[Int(0, 4)];
        else
            it->second = 3.0; // a number where a bool belongs
        return v;
    }

    // The bytes of a store holding the values, signed with the game's key.
    std::string Signed(const Values& values) {
        auto capture = std::make_unique<engine::MemoryStorage>();
        engine::MemoryStorage* disk = capture.get();
        PreferencesStore store(std::move(capture), m_mac);
        for (const auto& [key, value] : values) {
            if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
            else if (const auto* d = std::get_if<double>(&value)) store.SetDouble(key, std::isfinite(*d) ? *d : 0.0);
            else store.SetBool(key, std::get<bool>(value));
        }
        store.Flush();
        std::string bytes = *disk->Primary();
        // Non-finite doubles never pass the setter: a forger writes their bits by hand.
        for (const auto& [key, value] : values)
            if (const auto* d = std::get_if<double>(&value); d && !std::isfinite(*d)) bytes = WithBits(bytes, key, *d);
        return bytes;
    }

    // Damage that the tag reveals: truncation, flipped bits, appended bytes.
    std::string Damaged(std::string bytes) {
        switch (Int(0, 2)) {
        case 0:
            bytes.resize(static_cast<std::size_t>(Int(0, static_cast<std::int32_t>(bytes.size()) - 1)));
            break;
        case 1:
            for (int n = Int(1, 4); n > 0; --n)
                bytes[static_cast<std::size_t>(Int(0, static_cast<std::int32_t>(bytes.size()) - 1))] ^=
                    static_cast<char>(1 << Int(0, 7));
            break;
        default:
            for (int n = Int(1, 64); n > 0; --n) bytes.push_back(static_cast<char>(Int(0, 255)));
        }
        return bytes;
    }

    double Roll() { return std::uniform_real_distribution<double>(0, 1)(m_random); }
    bool Chance(double p) { return Roll() < p; }
    std::int32_t Int(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(m_random);
    }

private:
    double Real(double low, double high) {
        return std::exp(std::uniform_real_distribution<double>(std::log(low + 1), std::log(high + 1))(m_random)) - 1;
    }
    // Rewrites one double entry with other bits and signs the body again.
    std::string WithBits(std::string bytes, const std::string& key, double value) {
        const std::string entry = "d " + std::to_string(key.size()) + " " + key + " ";
        const std::size_t at = bytes.find(entry);
        if (at != std::string::npos) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx",
                          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
            bytes.replace(at + entry.size(), 16, hex);
        }
        const std::size_t mac = bytes.rfind("mac ");
        const std::string body = bytes.substr(0, mac);
        return body + "mac " + m_mac->Tag(body) + "\n";
    }

    std::mt19937_64 m_random;
    std::shared_ptr<platform::SodiumAuthenticator> m_mac = std::make_shared<platform::SodiumAuthenticator>("fuzz");

public:
    std::shared_ptr<const engine::MessageAuthenticator> Mac() const { return m_mac; }
};

Values Held(const PreferencesStore& store) {
    Values v;
    store.ForEach([&](std::string_view key, const PreferenceValue& value) { v[std::string(key)] = value; });
    return v;
}

bool Same(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || it->second.index() != value.index()) return false;
        if (const auto* d = std::get_if<double>(&value)) {
            if (std::bit_cast<std::uint64_t>(*d) != std::bit_cast<std::uint64_t>(std::get<double>(it->second)))
                return false;
        } else if (value != it->second) {
            return false;
        }
    }
    return true;
}

TEST(StoreFuzz, DamagedAndForgedSavesNeverCrashLoseAGoodBackupSilentlyOrLetAnAbsurdValueIn) {
    StoreFuzz fuzz(20261223);
    int backupsUsed = 0, repaired = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Values older = fuzz.SoundSave();
        const Values newer = fuzz.SoundSave();
        // What happens to each copy.
        enum class Fate { Intact, Damaged, Forged, Missing };
        const auto fate = [&](double damaged, double forged, double missing) {
            const double roll = fuzz.Roll();
            if (roll < damaged) return Fate::Damaged;
            if (roll < damaged + forged) return Fate::Forged;
            if (roll < damaged + forged + missing) return Fate::Missing;
            return Fate::Intact;
        };
        const Fate primaryFate = fate(0.35, 0.35, 0.05);
        const Fate backupFate = fate(0.2, 0.2, 0.1);
        const auto bytes = [&](const Values& v, Fate f) -> std::optional<std::string> {
            switch (f) {
            case Fate::Intact: return fuzz.Signed(v);
            case Fate::Damaged: return fuzz.Damaged(fuzz.Signed(v));
            case Fate::Forged: return fuzz.Signed(fuzz.Absurd(v));
            default: return std::nullopt;
            }
        };
        const auto primary = bytes(newer, primaryFate);
        const auto backup = bytes(older, backupFate);

        engine::LogCapture log;
        PreferencesStore store(std::make_unique<Disk>(primary, backup), fuzz.Mac());
        store.SetRule(game::IsReachableSaveValue);
        const LoadResult result = store.Load();
        const Values held = Held(store);

        // Never an absurd value.
        for (const auto& [key, value] : held) ASSERT_TRUE(game::IsReachableSaveValue(key, value)) << key;
        for (const auto& [key, value] : held) {
            if (const auto* d = std::get_if<double>(&value)) {
                ASSERT_TRUE(std::isfinite(*d)) << key;
            }
        }
        // The current copy when it is sound; else the good backup; a warning whenever either is passed over.
        if (primaryFate == Fate::Intact) {
            EXPECT_EQ(result, LoadResult::Primary);
            EXPECT_TRUE(Same(held, newer));
            EXPECT_TRUE(log.Lines().empty());
        } else if (backupFate == Fate::Intact) {
            EXPECT_EQ(result, LoadResult::Backup);
            EXPECT_TRUE(Same(held, older)) << "a good backup is never lost";
            ++backupsUsed;
        } else if (primary || backup) {
            EXPECT_FALSE(log.Lines().empty()) << "nothing is dropped silently";
            repaired += result == LoadResult::Repaired;
        }
        if (primaryFate == Fate::Forged && backupFate == Fate::Intact) {
            EXPECT_GE(log.Count("cannot reach"), 1);
        }
    }
    // The seed reaches every branch.
    EXPECT_GT(backupsUsed, 500);
    EXPECT_GT(repaired, 100);
}

} // namespace
