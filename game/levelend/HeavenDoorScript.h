#pragma once
// A money door at the end of a building block: it owes its money health, which the end-game run
// pays across any number of attempts. It counts the health down, shows what has been paid on its
// label and bar, saves what is still owed under its saveID and swings its wings open once paid.
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
class Collider;
class SceneObject;
class Text3D;
class Transform;
}  // namespace engine

class LevelEndBuildingBlock;

class HeavenDoorScript : public engine::Component {
public:
    static void Reflect(engine::Reflector<HeavenDoorScript>& r);

    // The full price.
    int moneyHealth = 0;
    // The save key of what is still owed; unique per door.
    std::string saveID;
    // Still owed; the door is open at 0 or less.
    int currentHealth = 0;
    engine::Ref<engine::SceneObject> rightDoor;
    engine::Ref<engine::SceneObject> leftDoor;
    // Degrees each wing turns when opening.
    float doorOpenAmount = 110.0f;
    // The fill of the payment bar; its parent is the bar.
    engine::Ref<engine::Transform> objectToSlide;
    engine::Ref<engine::Text3D> healthText;
    engine::Ref<LevelEndBuildingBlock> parentBuildingBlock;
    // The closed model, removed when the door opens.
    engine::Ref<engine::SceneObject> modelObject;
    // Heard as a payment starts counting down, and as the door opens once paid; either may be
    // empty. A door found open (paid in an earlier attempt) opens without a sound.
    engine::AudioClipPtr paySound;
    engine::AudioClipPtr openSound;

    // Suffixes of the abbreviated amounts, by the amount they stand for.
    static const std::map<int, std::string> abbrevations;
    // The bar's fill sits this far left (local x) on an unpaid door and at 0 on a paid one.
    static constexpr float kEmptyFillX = -5.45f;
    // Duration of a payment's count-down.
    static constexpr float kCountDownTime = 2.0f;

    // Counts the health down by decreaseAmount over 2 s, then saves it.
    void DecreaseHealth(int decreaseAmount);
    void HealthDecreaseCompleted();
    int ReturnCurrentHealth() const { return currentHealth; }
    // isMovingPast: the door was paid in an earlier attempt (the wings swing elastically).
    void OpenDoor(bool isMovingPast);
    // "$" paid "/ $" price on the label; the bar's fill at the paid fraction.
    void UpdateText();
    // 999 -> "999", 1999 -> "1K", -1500 -> "-1K", 1500000000 -> "1B".
    static std::string AbbreviateNumber(int64_t number);
    static int boolToInt(bool value) { return value ? 1 : 0; }
    static bool intToBool(int value) { return value != 0; }

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Save();
    // The payment counting down was made inside a held step, which saves it.
    bool savedWithStep_ = false;
};
