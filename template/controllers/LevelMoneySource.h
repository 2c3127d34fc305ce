#pragma once
// The keeper of the level money as the level's completion reads it; the game manager is one (the
// controllers cannot name the managers above them). Found with FindObjectOfType.
namespace TamselTemplate::Controllers {

class LevelMoneySource {
public:
    virtual ~LevelMoneySource() = default;
    virtual int LevelMoney() const = 0;
};

}  // namespace TamselTemplate::Controllers
