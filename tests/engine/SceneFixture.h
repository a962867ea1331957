// What the engine tests share: an engine with a scene stepped at a fixed delta, and
// Probe, a component that writes every step it receives into a StepLog.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace enginetest {

inline constexpr float kFrame = 1.0f / 60.0f;
// A frame of exactly one fixed step, so that logs of frames are the same every frame.
inline constexpr float kStepFrame = engine::Time::kFixedDeltaTime;

// Lines "<name>:<step>" in the order the steps ran.
class StepLog {
public:
    void Write(std::string_view who, std::string_view step) {
        m_lines.push_back(std::string(who) + ":" + std::string(step));
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    // The lines written since the last Take(), without the per-frame steps when lifecycleOnly.
    std::vector<std::string> Take(bool lifecycleOnly = true) {
        std::vector<std::string> out;
        for (const auto& line : m_lines)
            if (!lifecycleOnly || !IsFrameStep(line)) out.push_back(line);
        m_lines.clear();
        return out;
    }
    int Count(std::string_view line) const {
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    void Clear() { m_lines.clear(); }

private:
    static bool IsFrameStep(std::string_view line) {
        for (std::string_view s : {":Update", ":LateUpdate", ":FixedUpdate"})
            if (line.size() >= s.size() && line.substr(line.size() - s.size()) == s) return true;
        return false;
    }
    std::vector<std::string> m_lines;
};

class Probe : public engine::Behaviour<Probe> {
public:
    Probe(std::string name, StepLog& log) : m_name(std::move(name)), m_log(&log) {}

    void Awake() override { m_log->Write(m_name, "Awake"); }
    void OnEnable() override { m_log->Write(m_name, "OnEnable"); }
    void Start() override { m_log->Write(m_name, "Start"); }
    void Update() override { m_log->Write(m_name, "Update"); }
    void LateUpdate() override { m_log->Write(m_name, "LateUpdate"); }
    void FixedUpdate() override { m_log->Write(m_name, "FixedUpdate"); }
    void OnDisable() override { m_log->Write(m_name, "OnDisable"); }
    void OnDestroy() override { m_log->Write(m_name, "OnDestroy"); }

    const std::string& Name() const { return m_name; }
    void Rename(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
    StepLog* m_log;
};

class SceneTest : public ::testing::Test {
protected:
    void Step(int frames = 1, float delta = kStepFrame) {
        for (int i = 0; i < frames; ++i)
            engine.Tick(delta);
    }
    // A new active root object with a probe of the same name.
    engine::GameObject& Probed(std::string name, engine::Transform* parent = nullptr) {
        engine::GameObject& go = scene.CreateObject(name, parent);
        go.AddComponent<Probe>(name, log);
        return go;
    }

    StepLog log; // outlives the scene, whose removal still writes to it
    engine::Engine engine;
    engine::Scene scene{engine};
};

using Lines = std::vector<std::string>;

// The log of a frame of one fixed step in which the named probes run, in this order.
inline Lines FrameSteps(std::initializer_list<std::string_view> names) {
    Lines out;
    for (std::string_view step : {":FixedUpdate", ":Update", ":LateUpdate"})
        for (std::string_view name : names)
            out.push_back(std::string(name) + std::string(step));
    return out;
}

} // namespace enginetest
