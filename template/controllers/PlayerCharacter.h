#pragma once
// The player character as the template's controllers see it; the game's player controller is one.
// The runner beside it reads its end-game flag. Found with GetComponent<PlayerCharacter>() on the
// character's object, since the template cannot name the game's class.
namespace TamselTemplate::Controllers {

class PlayerCharacter {
public:
    virtual ~PlayerCharacter() = default;
    // True while the character walks its end-game run: the runner neither runs nor steers then.
    virtual bool IsInEndGame() const = 0;
};

}  // namespace TamselTemplate::Controllers
