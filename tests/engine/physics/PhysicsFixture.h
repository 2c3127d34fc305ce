/*
 * Tests derive from the fixture, place colliders and bodies in its engine, and advance time with
 * Steps. A ContactLog attached through Log turns contact callbacks into text lines in one shared
 * list, which Count then searches. Since objects write to the same list, it also keeps the order
 * in which their calls came.
 */
#pragma once
// A quiet engine with helpers that build small physics worlds, and a component that records the
// contact calls it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physicstest {

using engine::Vec3;

class ContactLog : public engine::Component {
public:
    std::vector<std::string>* lines = nullptr;
    // Optional hooks, run after the line has been noted, so a test can act from inside the
    // callback.
    std::function<void(engine::Collider&)> onTriggerEnter;
    std::function<void(const engine::Collision&)> onCollisionEnter;
    std::vector<engine::Collision> collisions;

    void OnTriggerEnter(engine::Collider& c) override {
        Note("TriggerEnter", c);
        if (onTriggerEnter) onTriggerEnter(c);
    }
    void OnTriggerExit(engine::Collider& c) override { Note("TriggerExit", c); }
    void OnCollisionEnter(const engine::Collision& c) override {
        collisions.push_back(c);
        Note("CollisionEnter", *c.collider);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit(const engine::Collision& c) override {
        Note("CollisionExit", *c.collider);
    }

private:
    // Builds lines such as "gate TriggerEnter coin", receiver first. With no list attached it does
    // nothing, so the component also works unlogged.
    void Note(const char* what, engine::Collider& other) {
        if (lines) lines->push_back(name() + " " + what + " " + other.name());
    }
};

struct PhysicsFixture : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    std::vector<std::string> lines;

    engine::PhysicsWorld& world() { return engine.GetService<engine::PhysicsWorld>(); }

    // Physics frames of one fixed step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(engine.time.fixedDeltaTime);
    }

    // The position is set after parenting and is a world position, so a parent's offset is not
    // added to it.
    engine::SceneObject& Object(const std::string& name, Vec3 pos,
                                engine::Transform* parent = nullptr) {
        engine::SceneObject& o = engine.CreateObject(name, parent);
        o.transform().SetPosition(pos);
        return o;
    }
    engine::BoxCollider& Box(engine::SceneObject& o, Vec3 size, bool trigger = false) {
        auto& b = o.AddComponent<engine::BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    engine::Rigidbody& Body(engine::SceneObject& o, bool kinematic = false, float mass = 1.0f) {
        auto& rb = o.AddComponent<engine::Rigidbody>();
        rb.isKinematic = kinematic;
        rb.mass = mass;
        return rb;
    }
    // Attaching by hand would leave lines null; this call connects the component to the fixture's
    // list.
    ContactLog& Log(engine::SceneObject& o) {
        auto& l = o.AddComponent<ContactLog>();
        l.lines = &lines;
        return l;
    }
    // Matches whole lines exactly, so names and spacing must agree with what Note builds.
    int Count(const std::string& line) const {
        return int(std::count(lines.begin(), lines.end(), line));
    }
};

}  // namespace physicstest
