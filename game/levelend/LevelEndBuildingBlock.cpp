/*
 * Places a block's price markers and door along its local z axis and reports data that would spoil
 * the layout. SetObjectLocations divides each cost by cashPerDistance to get a distance, and takes
 * doorCost from the last marker. OnBake keeps its result in laidOut_, which decides whether
 * BakedFields and BakedObjects report anything. In the run, Start only logs data problems, while
 * the door calls SetLastObjectOpen to hide or show the last marker.
 */
#include "game/levelend/LevelEndBuildingBlock.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/text/Text3D.h"
#include "game/levelend/HeavenDoorScript.h"

void LevelEndObjectsCost::Reflect(engine::RecordReflector<LevelEndObjectsCost>& r) {
    r.Field("cost", &LevelEndObjectsCost::cost, engine::NonNegative);
    r.Field("costObject", &LevelEndObjectsCost::costObject);
}

void LevelEndBuildingBlock::Start() {
    engine::LogDataProblems(*this);
}

void LevelEndBuildingBlock::CheckData(std::vector<std::string>& problems) const {
    // Written as a negated comparison so that NaN is reported as well as zero and negative values.
    if (!(cashPerDistance > 0.0f))
        problems.push_back("'cashPerDistance' must be above 0 to lay out the block");
    if (!dedicatedDoor) problems.push_back("'dedicatedDoor' is not set: the block has no door");
    if (_levelEndObjects.empty()) problems.push_back("it has no price markers");
    for (size_t i = 0; i < _levelEndObjects.size(); ++i) {
        if (!_levelEndObjects[i].costObject)
            problems.push_back("price marker " + std::to_string(i) + " has no object");
        // Equal costs are reported too, since both markers would be placed at the same distance.
        if (i > 0 && _levelEndObjects[i].cost <= _levelEndObjects[i - 1].cost)
            problems.push_back("the price markers' costs must rise along the track");
    }
    // Catches markers edited after the last layout: doorCost would still hold the old amount and
    // the door its old place.
    if (!_levelEndObjects.empty() && doorCost != _levelEndObjects.back().cost)
        problems.push_back("'doorCost' is not the last marker's cost: run fanus bake on the level");
}

void LevelEndBuildingBlock::SetLastObjectOpen(bool isOPen) {
    // Calling back() on an empty vector is undefined, so a block without markers has to leave
    // here.
    if (_levelEndObjects.empty()) return;
    if (engine::SceneObject* last = _levelEndObjects.back().costObject.Get())
        last->SetActive(isOPen);
}

bool LevelEndBuildingBlock::SetObjectLocations() {
    // Infinity passes the first test but would put every marker at distance 0, so it is refused
    // separately.
    if (!(cashPerDistance > 0.0f) || !std::isfinite(cashPerDistance)) {
        engine::Log::Error(
            "The building block '{}' cannot lay out its price markers: cashPerDistance must be "
            "above 0, got {}",
            name(), cashPerDistance);
        return false;
    }
    for (const LevelEndObjectsCost& entry : _levelEndObjects) {
        engine::SceneObject* marker = entry.costObject.Get();
        if (marker == nullptr) continue;
        // With cashPerDistance 50, a marker costing 400 stands at z = 400 / 50 = 8.
        marker->transform().SetLocalPosition(
            {0.0f, 0.0f, static_cast<float>(entry.cost) / cashPerDistance});
        if (auto* label = marker->GetComponentInChildren<engine::Text3D>(true))
            label->text = "$ " + std::to_string(entry.cost);
    }
    // Has to come before the door is placed, as the door's distance is taken from doorCost. A
    // block without markers keeps its present doorCost and places the door by that.
    if (!_levelEndObjects.empty()) doorCost = _levelEndObjects.back().cost;
    if (dedicatedDoor) {
        dedicatedDoor->transform().SetLocalPosition(
            {0.0f, kDoorHeight, static_cast<float>(doorCost) / cashPerDistance});
    }
    return true;
}

std::vector<std::string> LevelEndBuildingBlock::BakedFields() const {
    if (!laidOut_) return {};
    return {"doorCost"};
}

std::vector<engine::SceneObject*> LevelEndBuildingBlock::BakedObjects() const {
    std::vector<engine::SceneObject*> out;
    if (!laidOut_) return out;
    // Lists the objects that SetObjectLocations changes: markers, their labels and the door.
    // Anything more it comes to move or write has to be added here to be reported too.
    for (const LevelEndObjectsCost& entry : _levelEndObjects) {
        engine::SceneObject* marker = entry.costObject.Get();
        if (marker == nullptr) continue;
        out.push_back(marker);
        if (auto* label = marker->GetComponentInChildren<engine::Text3D>(true))
            out.push_back(&label->sceneObject());
    }
    if (dedicatedDoor) out.push_back(&dedicatedDoor->sceneObject());
    return out;
}

void LevelEndBuildingBlock::Reflect(engine::Reflector<LevelEndBuildingBlock>& r) {
    using C = LevelEndBuildingBlock;
    r.Field("_levelEndObjects", &C::_levelEndObjects);
    r.Field("dedicatedDoor", &C::dedicatedDoor);
    r.Field("cashPerDistance", &C::cashPerDistance, engine::NonNegative);
    r.Field("doorCost", &C::doorCost, engine::NonNegative);
    r.Method("SetObjectLocations", &C::SetObjectLocations);
}

ENGINE_REFLECT(LevelEndBuildingBlock)
