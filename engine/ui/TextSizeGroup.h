// Texts drawn at one size: a column of captions (a popup's rows, the settings' options)
// reads as one even where a longer caption had to be made smaller to fit its box. Each
// member is fitted to its own box as usual; all are drawn at the smallest of those sizes.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace engine {

class TextSizeGroup : public Behaviour<TextSizeGroup> {
public:
    void Add(Text& text);
    // The smallest size a shown member fits its box at.
    float SharedSize() const;
    void Remap(const CloneMap& map) override {
        for (auto& m : m_members) map(m);
    }

private:
    std::vector<Ref<Text>> m_members;
};

} // namespace engine
