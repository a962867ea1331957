// An upgrade record: one purchasable upgrade with its identifier (also the store key
// of its purchase count), display name, purchase count and limit, and its currency.
// Plain objects, not scene components; nothing in the game creates them yet.
#pragma once
// Private to game: only its own files include this header.

#include <cstdint>
#include <string>

namespace game {

enum class Currency : int32_t {
    cash = 0,       // the money balance
    superhoney = 1, // super eggs
};

class Upgrade {
public:
    std::string id;
    std::string name;
    int32_t count = 0;
    int32_t maxCount = 0;
    Currency currency = Currency::cash;

    virtual ~Upgrade() = default;

    // A description of the effect.
    virtual const std::string& Effect() const = 0;
    virtual void Apply(double value) = 0;
    virtual double GetCost() const = 0;

    // Whether the cost (computed anew) is covered by the record's currency.
    bool IsPurchaseable() const;
    // True while at least one more purchase is allowed.
    bool IsMaxCount() const { return count < maxCount; }
    // Back to no purchases, in memory only.
    void Reset() { count = 0; }
    void LoadSaveData();
    void Save() const;
};

} // namespace game
