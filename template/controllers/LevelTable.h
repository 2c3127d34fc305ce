#pragma once
// A table the level end dissolves; the game's work table is one. Found on a scene object or its
// parents (GetComponentInParent), since the template cannot name the game's class.
namespace TamselTemplate::Controllers {

class LevelTable {
public:
    virtual ~LevelTable() = default;
    // Sends the table's coins to the player's fanus and dissolves the table.
    virtual void ThrowMoniesToPlayerAndDestroyThisTable() = 0;
};

}  // namespace TamselTemplate::Controllers
