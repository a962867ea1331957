// The group pictures the page's replay keeps (see replay.js), as the page reports them:
// a group the replay holds a picture of is filled as its group command alone. Matched as
// the replay matches them, by the bits of the key, tint, scale and mirroring; the box is
// the picture's in the group's frame (origin at the group's, not turned).
#pragma once

#include "engine/render/DrawList.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace platform {

class PagePictures final : public engine::KeptPictures {
public:
    // The seven words of a group command that pick its picture: key, tint (4), scale, mirroring.
    using Key = std::array<uint32_t, 7>;
    void Keep(const Key& key, float x0, float y0, float x1, float y1);
    void Forget(const Key& key) { m_kept.erase(key); }
    void ForgetAll() { m_kept.clear(); }
    size_t Count() const { return m_kept.size(); }

    bool Keeps(const engine::DrawCommand& group, float (&box)[4]) const override;
    static Key KeyOf(const engine::DrawCommand& group);

private:
    struct Hash {
        size_t operator()(const Key& k) const;
    };
    struct Box {
        float x0, y0, x1, y1;
    };
    std::unordered_map<Key, Box, Hash> m_kept;
};

} // namespace platform
