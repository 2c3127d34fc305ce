/*
 * Gives the data tests components whose members span the field kinds, event arguments and name
 * clashes that reflection has to handle. Relay's events carry the same argument types that
 * Target's methods take, and Target logs or counts the calls that arrive. Probe notes what was
 * already wired when its callbacks ran, and Pair judges its own fields through DataChecked. The
 * Reflect bodies that bind real members are defined in the matching source file, so a new data
 * field needs a line there as well.
 */
#pragma once
// Small reflected components used by the data tests.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/AnimationCurve.h"
#include "engine/data/DataCheck.h"
#include "engine/data/DesignerEvent.h"
#include "engine/data/Reflect.h"
#include "engine/data/SoundRecipe.h"
#include "engine/data/Template.h"
#include "engine/data/TextAsset.h"
#include "engine/render/MaterialFields.h"

namespace datatest {

enum class Mode { Slow, Fast, Frantic };
// Repeats the enumerators by hand, so both lists have to be kept in step. Data spells a mode by
// these names; another one, such as "Sideways", is refused.
ENGINE_ENUM(Mode, Slow, Fast, Frantic)

struct Price {
    Mode type = Mode::Slow;
    std::vector<int> costs;
    // Compares memberwise: the types must match and the costs must agree in number, value and
    // order.
    bool operator==(const Price&) const = default;
    static void Reflect(engine::RecordReflector<Price>& r);
};

class Target : public engine::Component {
public:
    int hits = 0;
    // One text per logged call, in order of arrival, so a test can check both the sequence and the
    // arguments.
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    // Counts without logging, unlike the other methods.
    void Tally() { ++hits; }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    // std::to_string prints six decimals, so 1.5 is logged as "Scale 1.500000".
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Toggle(bool b) { calls.push_back(b ? "Toggle on" : "Toggle off"); }
    void Aim(engine::Vec3 v) {
        // The casts cut toward zero and z is dropped: {1.9, -2.5, 7} is logged as "Aim 1,-2".
        calls.push_back("Aim " + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)));
    }
    void Pick(engine::SceneObject* o) {
        // A null object is accepted and logged as "Pick none".
        calls.push_back("Pick " + (o ? o->name : std::string("none")));
    }
    static void Reflect(engine::Reflector<Target>& r);
};

// One field of every kind.
class Everything : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    float ratio = 0;
    std::string label;
    Mode mode = Mode::Slow;
    engine::Vec2 size{0.0f};
    engine::Vec3 offset{0.0f};
    engine::Quat turn{1, 0, 0, 0};
    engine::Color tint;
    std::vector<float> weights;
    std::array<int, 3> slots{};
    Price price;
    std::vector<Price> prices;
    std::map<std::string, int> stock;
    engine::Ref<engine::SceneObject> object;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Target> target;
    engine::Ref<engine::Component> any;
    engine::Template spawn;
    engine::AnimationCurve curve;
    engine::TextAsset notes;
    engine::SoundRecipe sound;
    engine::Material material;
    engine::DesignerEvent<> onFire;
    engine::DesignerEvent<int> onCount;
    int Lives() const { return lives_; }
    // Negative values are stored as 0, so after SetLives(-5) Lives() returns 0.
    void SetLives(int v) { lives_ = v < 0 ? 0 : v; }
    static void Reflect(engine::Reflector<Everything>& r);

private:
    int lives_ = 3;
};

// Records what it saw of its wiring when created.
class Probe : public engine::Component {
public:
    engine::Ref<engine::SceneObject> other;
    float speed = 1;
    int runtime = 0;  // not reflected: copies start from the default
    bool otherSetOnCreate = false;
    int creates = 0;
    int starts = 0;
    // Samples the reference at this moment, which shows whether it was set before OnCreate ran
    // rather than some time later.
    void OnCreate() override {
        ++creates;
        otherSetOnCreate = static_cast<bool>(other);
    }
    void Start() override { ++starts; }
    static void Reflect(engine::Reflector<Probe>& r);
};

class Relay : public engine::Component {
public:
    engine::DesignerEvent<> onPlain;
    engine::DesignerEvent<int> onInt;
    engine::DesignerEvent<float> onFloat;
    engine::DesignerEvent<bool> onFlag;
    engine::DesignerEvent<engine::Vec3> onVector;
    engine::DesignerEvent<engine::SceneObject*> onObject;
    static void Reflect(engine::Reflector<Relay>& r);
};

// Two ends that must both be set, and a tag some object of the scene must carry.
class Pair : public engine::Component, public engine::DataChecked {
public:
    engine::Ref<engine::SceneObject> left;
    engine::Ref<engine::SceneObject> right;
    std::string anchorTag;
    void CheckData(std::vector<std::string>& problems) const override;
    static void Reflect(engine::Reflector<Pair>& r);
};

}  // namespace datatest

// Components of different namespaces with one bare name, and one of them outside any namespace.
namespace datatest {
class Twin : public engine::Component {
public:
    static void Reflect(engine::Reflector<Twin>&) {}
};
class Lone : public engine::Component {
public:
    static void Reflect(engine::Reflector<Lone>&) {}
};
namespace more {
class Twin : public engine::Component {
public:
    static void Reflect(engine::Reflector<Twin>&) {}
};
}  // namespace more
}  // namespace datatest
// Shares its bare name with datatest::Lone; code inside datatest that says Lone gets that one, not
// this.
class Lone : public engine::Component {
public:
    static void Reflect(engine::Reflector<Lone>&) {}
};
