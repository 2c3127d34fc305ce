/*
 * Hands out grid cells and converts them to world positions. _occuppiedCells is the shared state:
 * RequestNextPosition marks an entry, the clearing methods unmark it, and totalNumberOfFilledCell
 * is kept equal to the number of marked entries. Positions are not stored but computed from the
 * cell index, through coordinates, when asked for. Changing the row or layer count or the gaps
 * therefore moves the positions reported for cells already taken.
 */
#include "template/helper/Grid3D.h"

#include <fmt/format.h>

#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

std::array<int, 3> Grid3D::CalculateCoordinates(int cellIndex) const {
    // A count of 0 would divide by zero: such a grid has the one cell at its origin.
    if (numberOfRow < 1 || numberOfLayer < 1) return {0, 0, 0};
    // With 3 rows and 3 layers, index 14 gives l = 14 % 3 = 2, c = 4 % 3 = 1 and r = 14 / 9 = 1,
    // returned as {1, 1, 2}.
    const int l = cellIndex % numberOfLayer;
    const int c = (cellIndex / numberOfLayer) % numberOfRow;
    const int r = cellIndex / (numberOfRow * numberOfLayer);
    return {c, r, l};
}

engine::Vec3 Grid3D::CalculatePosition(int c, int r, int l) const {
    // The added 0.5 moves from the cell's corner to its centre: with gaps of 1, c 1, r 1, l 2 lies
    // at local (1.5, 1.5, 2.5).
    const engine::Vec3 local{columGap * (static_cast<float>(c) + 0.5f),
                             rowGap * (static_cast<float>(r) + 0.5f),
                             layerGap * (static_cast<float>(l) + 0.5f)};
    return transform().TransformPoint(local);
}

engine::Vec3 Grid3D::CalculatePosition(std::span<const int> coordinates) const {
    if (coordinates.size() != 3) return engine::Vec3(0.0f);
    return CalculatePosition(coordinates[0], coordinates[1], coordinates[2]);
}

std::optional<engine::Vec3> Grid3D::RequestNextPosition() {
    // Cells of such a grid would all fall on one spot (CalculateCoordinates).
    if (numberOfRow < 1 || numberOfLayer < 1) return std::nullopt;
    // Looks for a freed cell first, so the cost grows with the number of cells handed out.
    for (size_t i = 0; i < _occuppiedCells.size(); ++i) {
        if (_occuppiedCells[i]) continue;
        _occuppiedCells[i] = true;
        ++totalNumberOfFilledCell;
        return CalculatePosition(CalculateCoordinates(static_cast<int>(i)));
    }
    // Read before the push, the current size is the index the new cell will get.
    const int n = totalNumberOfAllocatedCell();
    // The limit holds back new cells alone; a freed cell was already reused above.
    if (MaximumAvailablePosition >= 1 && n > MaximumAvailablePosition) return std::nullopt;
    _occuppiedCells.push_back(true);
    ++totalNumberOfFilledCell;
    return CalculatePosition(CalculateCoordinates(n));
}

// Scans down from the end because freed cells keep their entries, so the last entry may be free.
int Grid3D::RequestLastFullIndex() const {
    for (int i = totalNumberOfAllocatedCell() - 1; i >= 0; --i) {
        if (_occuppiedCells[static_cast<size_t>(i)]) return i;
    }
    return -1;
}

engine::Vec3 Grid3D::RequestLastPosition() const {
    const int last = RequestLastFullIndex();
    if (last < 0 || numberOfCells() == 0) return engine::Vec3(0.0f);
    return CalculatePosition(CalculateCoordinates(last));
}

void Grid3D::ClearLastPosition() {
    const int last = RequestLastFullIndex();
    // The entry stays allocated, so a later request can take this cell again.
    if (last >= 0) ClearCell(last);
}

bool Grid3D::IsCellFilled(int index) const {
    if (!IsCellExists(index)) {
        engine::Log::Error("There is no cell {}", index);
        return false;
    }
    // The bounds check above must come first, as operator[] on the vector does no checking.
    return _occuppiedCells[static_cast<size_t>(index)];
}

void Grid3D::ClearCell(int index) {
    if (!IsCellExists(index)) {
        engine::Log::Error("There is no cell {}", index);
        return;
    }
    // Freeing a free cell again must not take the filled count below the occupied cells.
    if (!_occuppiedCells[static_cast<size_t>(index)]) return;
    _occuppiedCells[static_cast<size_t>(index)] = false;
    --totalNumberOfFilledCell;
}

// Drops the entries too, so the next request starts again at index 0; the count must be reset with
// them.
void Grid3D::ClearFilledPositions() {
    _occuppiedCells.clear();
    totalNumberOfFilledCell = 0;
}

void Grid3D::CheckData(std::vector<std::string>& problems) const {
    // The flag marks the counts that CalculateCoordinates divides by. A numberOfRow of 0 is
    // reported with the note that no cell is handed out, while numberOfColumn is reported without
    // it.
    for (auto [name, value, divides] : {std::tuple{"numberOfRow", numberOfRow, true},
                                        {"numberOfColumn", numberOfColumn, false},
                                        {"numberOfLayer", numberOfLayer, true}}) {
        if (value >= 1) continue;
        problems.push_back(fmt::format("'{}' must be 1 or more, got {}{}", name, value,
                                       divides ? "; the grid hands out no cell" : ""));
    }
}

void Grid3D::Start() {
    engine::LogDataProblems(*this);
}

void Grid3D::Reflect(engine::Reflector<Grid3D>& r) {
    using C = Grid3D;
    r.Field("numberOfRow", &C::numberOfRow);
    r.Field("numberOfColumn", &C::numberOfColumn);
    r.Field("numberOfLayer", &C::numberOfLayer);
    r.Field("rowGap", &C::rowGap);
    r.Field("columGap", &C::columGap);
    r.Field("layerGap", &C::layerGap);
    r.Field("MaximumAvailablePosition", &C::MaximumAvailablePosition);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::Grid3D)
