// The group pictures the page's replay keeps (see replay.js), as the page reports them:
// a group the replay holds a picture of is filled as its group command alone. Matched as
// the replay matches them, by the bits of the key, tint, scale and mirroring, a group's
// scale within kScaleSlack of the picture's; the box is the picture's in the group's frame
// (origin at the group's, not turned).
#pragma once

#include "engine/render/DrawList.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class PagePictures final : public engine::KeptPictures {
public:
    // The seven words of a group command that pick its picture: key, tint (4), scale, mirroring.
    using Key = std::array<uint32_t, 7>;
    void Keep(const Key& key, float x0, float y0, float x1, float y1);
    void Forget(const Key& key);
    void ForgetAll() { m_kept.clear(); }

    bool Keeps(const engine::DrawCommand& group, float (&box)[4]) const override;
    static Key KeyOf(const engine::DrawCommand& group);

private:
    // A late-game screen shows about twenty pictures: looked up in order, the last one
    // found first (a run of chickens in one pose).
    struct Entry {
        Key key;
        float x0, y0, x1, y1;
    };
    // The scale's word of a key, and how far apart its bits may be for a group to be shown
    // by a picture (the engine rounds scales to 1/1024, and one near a rounding edge comes
    // out on both sides from object to object: two parts in 10,000 look the same).
    static constexpr size_t kScaleWord = 5;
    static constexpr uint32_t kScaleSlack = 2048;
    // The replay keeps no two pictures this close, so a key's own picture is the one found.
    const Entry* Find(const Key& key) const;
    std::vector<Entry> m_kept;
    mutable size_t m_last = 0;
};

} // namespace platform
