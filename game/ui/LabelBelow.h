// Keeps a world label just under another one, however many lines and how large the
// label above is drawn (the text scale, a long name): both grow downwards from their
// top edge, so a larger text pushes the one below instead of running into it.
#pragma once
// Private to game: only its own files include this header.

#include "engine/render/TextMesh.h"
#include "engine/scene/CloneMap.h"

namespace game {

class LabelBelow : public engine::Behaviour<LabelBelow> {
public:
    engine::Ref<engine::TextMesh> Above;
    float Gap = 0.15f; // world units between the two

    void Remap(const engine::CloneMap& map) override { map(Above); }
    void LateUpdate() override;
};

} // namespace game
