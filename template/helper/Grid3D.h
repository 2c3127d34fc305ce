#pragma once
// A placement grid in its object's local space: cells are handed out lowest free index first and
// fill local z, then local x, then start a new layer up local y, which has no bound. Cell centres
// sit half a gap in from the grid's origin. A freed cell is reused before a new one is added.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class Grid3D : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<Grid3D>& r);

    // Cells along local x before a new layer in y starts.
    int numberOfRow = 3;
    // Takes part only in numberOfCells.
    int numberOfColumn = 3;
    // Cells along local z, filled first.
    int numberOfLayer = 3;
    // Spacing along local y, x and z.
    float rowGap = 1.0f;
    float columGap = 1.0f;
    float layerGap = 1.0f;
    // One entry per cell handed out so far (true: occupied); shrinks only when cleared.
    std::vector<bool> _occuppiedCells;
    int totalNumberOfFilledCell = 0;
    // The highest cell index that may be newly allocated; 0 or less: no limit.
    int MaximumAvailablePosition = 81;

    int numberOfCells() const { return numberOfRow * numberOfColumn * numberOfLayer; }
    int totalNumberOfAllocatedCell() const { return static_cast<int>(_occuppiedCells.size()); }

    // [c, r, l] of a cell index. A grid whose row or layer count is below 1 has only [0, 0, 0].
    std::array<int, 3> CalculateCoordinates(int cellIndex) const;
    // The world position of a cell centre (the grid's position, rotation and scale apply).
    engine::Vec3 CalculatePosition(int c, int r, int l) const;
    // The same for [c, r, l]; the zero vector for any other length.
    engine::Vec3 CalculatePosition(std::span<const int> coordinates) const;
    // Takes a cell and returns where it is; nothing when no cell may be taken (past the limit,
    // or a row or layer count below 1).
    std::optional<engine::Vec3> RequestNextPosition();
    // The highest occupied cell index, or -1.
    int RequestLastFullIndex() const;
    // Where that cell is; the zero vector when there is none or numberOfCells is 0.
    engine::Vec3 RequestLastPosition() const;
    // Frees the highest occupied cell, if any.
    void ClearLastPosition();
    bool IsCellExists(int index) const {
        return index >= 0 && index < totalNumberOfAllocatedCell();
    }
    // Logs "There is no cell " + index for a cell never handed out (false then).
    bool IsCellFilled(int index) const;
    // Frees a cell; logs as IsCellFilled does for a cell never handed out.
    void ClearCell(int index);
    // Forgets every cell.
    void ClearFilledPositions();

    // Counts below 1, told by fanus validate and on the grid's first frame.
    void CheckData(std::vector<std::string>& problems) const override;
    void Start() override;
};

}  // namespace TamselTemplate::Helper
