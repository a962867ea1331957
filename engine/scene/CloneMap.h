// Maps the objects of an original hierarchy to their copies while a hierarchy is
// instantiated. Components list their reference fields in Remap(); references that
// point into the original are re-pointed into the copy, all others stay.
#pragma once

#include "engine/scene/Object.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

class CloneMap {
public:
    void Add(const Object* original, Object* copy) { m_pairs.emplace_back(original, copy); }
    void Seal() { std::sort(m_pairs.begin(), m_pairs.end()); }

    Object* Find(const Object* original) const {
        auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), std::pair<const Object*, Object*>(original, nullptr),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
        return (it != m_pairs.end() && it->first == original) ? it->second : nullptr;
    }

    template <class T>
    void operator()(Ref<T>& ref) const {
        if (T* raw = ref.Raw())
            if (Object* copy = Find(static_cast<const Object*>(raw))) ref.Reset(static_cast<T*>(copy));
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (auto& r : refs) (*this)(r);
    }
    template <class First, class... Rest>
    void operator()(First& first, Rest&... rest) const {
        (*this)(first);
        ((*this)(rest), ...);
    }

private:
    std::vector<std::pair<const Object*, Object*>> m_pairs;
};

} // namespace engine
