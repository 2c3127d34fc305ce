#pragma once
// The player character as the template's controllers see it; the game's player controller is one.
// The runner beside it reads its end-game flag; the level's completion takes its jar and switches
// off its money field and full-jar effect.
// Found by this type (GetComponent, FindObjectOfType), since the template cannot name the game's
// class.
namespace engine {
class SceneObject;
}

namespace TamselTemplate::Controllers {

class LevelFanus;

class PlayerCharacter {
public:
    virtual ~PlayerCharacter() = default;
    // True while the character walks its end-game run: the runner neither runs nor steers then.
    virtual bool IsInEndGame() const = 0;
    // The jar the character carries; null between a full jar and its replacement.
    virtual LevelFanus* CarriedFanus() const = 0;
    // The money counter around the character; may be null.
    virtual engine::SceneObject* MoneyField() const = 0;
    // Switches off the effect that pulses below the character while its jar is full, if any.
    virtual void SwitchOffFullEffect() = 0;
};

}  // namespace TamselTemplate::Controllers
