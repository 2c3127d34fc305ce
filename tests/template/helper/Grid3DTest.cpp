// The placement grid: which cell comes next and where it is, the limit on new cells, freeing and
// reusing cells, and a grid whose counts are 0.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "template/helper/Grid3D.h"

namespace {

using engine::Vec3;
using TamselTemplate::Helper::Grid3D;

struct Grid3DTest : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    Grid3D& grid = engine.CreateObject("Grid").AddComponent<Grid3D>();

    int Take(int n) {
        int taken = 0;
        for (int i = 0; i < n; ++i) taken += grid.RequestNextPosition() ? 1 : 0;
        return taken;
    }
};

void ExpectVec(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(Grid3DTest, CellsFillLocalZThenXThenStartALayerUpY) {
    // The default 3 x 3 x 3 grid of 1-unit gaps; cell centres half a gap in from the origin.
    struct Cell {
        int index;
        std::array<int, 3> crl;
        Vec3 position;
    };
    const Cell cells[] = {{0, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},  {1, {0, 0, 1}, {0.5f, 0.5f, 1.5f}},
                          {2, {0, 0, 2}, {0.5f, 0.5f, 2.5f}},  {3, {1, 0, 0}, {1.5f, 0.5f, 0.5f}},
                          {8, {2, 0, 2}, {2.5f, 0.5f, 2.5f}},  {9, {0, 1, 0}, {0.5f, 1.5f, 0.5f}},
                          {26, {2, 2, 2}, {2.5f, 2.5f, 2.5f}}, {27, {0, 3, 0}, {0.5f, 3.5f, 0.5f}},
                          {81, {0, 9, 0}, {0.5f, 9.5f, 0.5f}}};
    std::vector<Vec3> handedOut;
    for (int i = 0; i < 82; ++i) handedOut.push_back(*grid.RequestNextPosition());
    for (const Cell& c : cells) {
        EXPECT_EQ(grid.CalculateCoordinates(c.index), c.crl) << "cell " << c.index;
        ExpectVec(handedOut[static_cast<size_t>(c.index)], c.position);
    }
    EXPECT_EQ(grid.numberOfCells(), 27);

    // Position, rotation, scale and gaps of the grid all apply.
    grid.columGap = 2.0f;
    grid.transform().SetPosition({10, 0, 0});
    grid.transform().SetRotation(engine::math::Euler(0, 90, 0));
    grid.transform().SetLocalScale(Vec3(2.0f));
    // Cell 3 is local (3, 0.5, 0.5), scaled to (6, 1, 1) and turned a quarter about y.
    ExpectVec(grid.CalculatePosition(grid.CalculateCoordinates(3)), {11, 1, -6});
    const int pair[] = {1, 0};
    ExpectVec(grid.CalculatePosition(pair), Vec3(0.0f));
}

TEST_F(Grid3DTest, TheDefaultLimitOf81HandsOut82CellsAndNoLimitHandsOutAll) {
    EXPECT_EQ(Take(83), 82);  // indices 0 to 81: only an index above the limit is refused
    EXPECT_EQ(grid.totalNumberOfAllocatedCell(), 82);
    EXPECT_EQ(grid.totalNumberOfFilledCell, 82);

    grid.ClearFilledPositions();
    grid.MaximumAvailablePosition = 0;
    EXPECT_EQ(Take(300), 300);
    grid.ClearFilledPositions();
    grid.MaximumAvailablePosition = 4;
    EXPECT_EQ(Take(10), 5);
}

TEST_F(Grid3DTest, FreedCellsAreReusedLowestFirstAndTheLastOneIsFreedFirst) {
    EXPECT_EQ(grid.RequestLastFullIndex(), -1);
    ExpectVec(grid.RequestLastPosition(), Vec3(0.0f));
    grid.ClearLastPosition();  // nothing to free
    Take(5);
    EXPECT_EQ(grid.RequestLastFullIndex(), 4);
    ExpectVec(grid.RequestLastPosition(), {1.5f, 0.5f, 1.5f});

    grid.ClearCell(1);
    grid.ClearLastPosition();  // cell 4
    EXPECT_FALSE(grid.IsCellFilled(1));
    EXPECT_FALSE(grid.IsCellFilled(4));
    EXPECT_EQ(grid.RequestLastFullIndex(), 3);
    EXPECT_EQ(grid.totalNumberOfFilledCell, 3);
    EXPECT_EQ(grid.totalNumberOfAllocatedCell(), 5);  // never shrinks but when cleared

    ExpectVec(*grid.RequestNextPosition(), {0.5f, 0.5f, 1.5f});  // cell 1 again
    ExpectVec(*grid.RequestNextPosition(), {1.5f, 0.5f, 1.5f});  // then cell 4
    EXPECT_EQ(grid.totalNumberOfAllocatedCell(), 5);

    // Freeing a free cell twice keeps the count of filled cells true.
    grid.ClearCell(2);
    grid.ClearCell(2);
    EXPECT_EQ(grid.totalNumberOfFilledCell, 4);
}

TEST_F(Grid3DTest, ACellNeverHandedOutIsReportedAndLeftAlone) {
    Take(5);
    grid.ClearCell(5);
    EXPECT_FALSE(grid.IsCellFilled(-1));
    EXPECT_EQ(grid.totalNumberOfFilledCell, 5);
    EXPECT_TRUE(grid.IsCellExists(4));
    EXPECT_FALSE(grid.IsCellExists(5));
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].text, "There is no cell 5");
    EXPECT_EQ(log.entries()[1].text, "There is no cell -1");
}

TEST_F(Grid3DTest, AGridWithACountOf0HandsOutNoCellAndNeverDividesByZero) {
    for (int Grid3D::*count : {&Grid3D::numberOfRow, &Grid3D::numberOfLayer}) {
        grid.ClearFilledPositions();
        grid.numberOfRow = grid.numberOfLayer = 3;
        grid.*count = 0;
        EXPECT_FALSE(grid.RequestNextPosition().has_value());
        EXPECT_EQ(grid.CalculateCoordinates(7), (std::array<int, 3>{0, 0, 0}));
    }
    // Columns take part in the count of cells only.
    grid.numberOfRow = grid.numberOfLayer = 3;
    grid.numberOfColumn = 0;
    ASSERT_TRUE(grid.RequestNextPosition().has_value());
    EXPECT_EQ(grid.numberOfCells(), 0);
    ExpectVec(grid.RequestLastPosition(), Vec3(0.0f));
}

}  // namespace
