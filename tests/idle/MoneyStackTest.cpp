// The money on the character's back: bills picked up by walking over them, the cells they take,
// a full grid, last-in first-out spending with one bill in flight, and a bill in flight that a
// scene change or a new level destroys.
#include <gtest/gtest.h>

#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "tests/idle/IdleWorld.h"

namespace idletest {
namespace {

struct MoneyStackTest : IdleWorld {
    int landed = 0;
    void Send(Vec3 to = {0, 0, 10}) {
        stack.MoveMoney(to, [this] { ++landed; });
    }
};

TEST_F(MoneyStackTest, WalkingOverABillPutsItOnTheBackAndCountsItOnce) {
    CollectableMoney& bill = Bill({0, 0, 3});
    Frames(1);
    money.SetLevelMoney(0);
    // Walked through at 3 units a second: one contact, one bill, one more level money.
    for (int i = 0; i < 90; ++i) {
        character.transform().SetPosition({0, 0, 0.05f * static_cast<float>(i)});
        Frames(1);
    }
    EXPECT_TRUE(bill._isCollected);
    EXPECT_FALSE(bill.GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_EQ(&bill.transform().parent()->sceneObject(), &character);
    EXPECT_EQ(stack.NumberOfMoney(), 1);
    EXPECT_EQ(money.LevelMoney(), 1);
    // Landed in cell 0, at half its scale and square to the back.
    ExpectVec(Local(bill.sceneObject()), {0.5f, 0.5f, 0.5f});
    ExpectVec(bill.transform().localScale(), Vec3(0.5f));
    EXPECT_FLOAT_EQ(engine::math::Angle(bill.transform().localRotation(), engine::math::Identity()),
                    0.0f);

    // Another touch of a collected bill does nothing.
    bill.OnTriggerEnter(characterCollider);
    EXPECT_EQ(stack.NumberOfMoney(), 1);
    EXPECT_EQ(money.LevelMoney(), 1);
}

TEST_F(MoneyStackTest, BillsFillTheGridAlongZThenXAndTheTenthStartsTheSecondLayer) {
    Frames(1);
    std::vector<CollectableMoney*> bills;
    for (int i = 0; i < 10; ++i) bills.push_back(&PickUp({5, 0, static_cast<float>(i)}));
    Seconds(0.6);
    const Vec3 cells[] = {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 1.5f}, {0.5f, 0.5f, 2.5f},
                          {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 1.5f}, {1.5f, 0.5f, 2.5f},
                          {2.5f, 0.5f, 0.5f}, {2.5f, 0.5f, 1.5f}, {2.5f, 0.5f, 2.5f},
                          {0.5f, 1.5f, 0.5f}};
    for (size_t i = 0; i < 10; ++i) ExpectVec(Local(bills[i]->sceneObject()), cells[i]);
    EXPECT_EQ(money.LevelMoney(), 10);
}

TEST_F(MoneyStackTest, The83rdBillFindsTheGridFullAndRidesAlongUncounted) {
    Frames(1);
    for (int i = 0; i < 82; ++i) PickUp();
    CollectableMoney& extra = PickUp({2, 0, 7});
    EXPECT_EQ(stack.NumberOfMoney(), 82);
    EXPECT_EQ(money.LevelMoney(), 83);
    EXPECT_EQ(&extra.transform().parent()->sceneObject(), &character);
    Seconds(0.6);
    ExpectVec(extra.transform().position(), {2, 0, 7});
    character.transform().SetPosition({0, 0, 1});
    ExpectVec(extra.transform().position(), {2, 0, 8});
}

TEST_F(MoneyStackTest, SpendingTakesTheLastBillFirstAndLetsOneFlyAtATime) {
    Frames(1);
    CollectableMoney& a = PickUp();
    CollectableMoney& b = PickUp();
    CollectableMoney& c = PickUp();
    const engine::Ref<CollectableMoney> last = &c;
    Seconds(0.6);

    Send();
    EXPECT_TRUE(stack._isSpending);
    EXPECT_EQ(stack.spendingMoney().Get(), &c.sceneObject());
    EXPECT_EQ(c.transform().parent(), nullptr);
    EXPECT_FALSE(grid.IsCellFilled(2));  // freed at once
    Send();                              // refused while one flies: never calls back
    Seconds(0.25);
    EXPECT_GT(c.transform().position().y, 1.0f);  // jumping high on its way
    Seconds(0.3);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(last);
    EXPECT_FALSE(stack._isSpending);
    ASSERT_EQ(stack.NumberOfMoney(), 2);
    EXPECT_EQ(stack._collectedMoneys[0].Get(), &a.sceneObject());
    EXPECT_EQ(stack._collectedMoneys[1].Get(), &b.sceneObject());

    Send();
    EXPECT_EQ(stack.spendingMoney().Get(), &b.sceneObject());
    Seconds(0.6);
    Send();
    Seconds(0.6);
    EXPECT_EQ(landed, 3);
    Send();  // nothing left: nothing happens, no call back
    Seconds(0.6);
    EXPECT_EQ(landed, 3);
    EXPECT_EQ(stack.NumberOfMoney(), 0);
    EXPECT_FALSE(stack._isSpending);
}

TEST_F(MoneyStackTest, ABillPickedUpInFlightTakesTheFreedCellAndTheLandingOneGoes) {
    Frames(1);
    PickUp();
    PickUp();
    const engine::Ref<CollectableMoney> third = &PickUp();
    Seconds(0.6);
    Send();
    Seconds(0.1);
    CollectableMoney& late = PickUp({4, 0, 4});
    Seconds(0.6);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(third);
    ExpectVec(Local(late.sceneObject()), {0.5f, 0.5f, 2.5f});  // cell 2, freed by the flight
    EXPECT_EQ(stack.NumberOfMoney(), 3);
    EXPECT_EQ(stack._collectedMoneys.back().Get(), &late.sceneObject());
}

TEST_F(MoneyStackTest, ABillInFlightDestroyedByASceneChangeLetsTheStackSendAgain) {
    // The character is kept across the load; the bill in flight is a root and is not.
    engine::KeepAcrossLoads(character);
    engine.GetService<engine::AssetDatabase>().SetRoot(FANUS_SOURCE_DIR
                                                       "/tests/idle/fixtures/elsewhere");
    Frames(1);
    PickUp();
    const engine::Ref<CollectableMoney> second = &PickUp();
    Seconds(0.6);
    Send();
    Seconds(0.2);
    ASSERT_TRUE(engine.GetService<engine::SceneManager>().LoadScene(0));
    EXPECT_FALSE(second);
    EXPECT_TRUE(stack._isSpending);  // its landing will never run

    Send();
    EXPECT_EQ(stack.NumberOfMoney(), 1);
    ASSERT_TRUE(stack.spendingMoney());
    Seconds(0.6);
    EXPECT_EQ(landed, 1);  // the lost one never called back
    EXPECT_EQ(stack.NumberOfMoney(), 0);
}

TEST_F(MoneyStackTest, ANewLevelEmptiesTheStackAndABillInFlightGoesWithIt) {
    Frames(1);
    for (int i = 0; i < 4; ++i) PickUp();
    Seconds(0.6);
    Send();
    Seconds(0.1);
    game.OnNewLevelLoaded.Invoke();
    Frames(1);
    EXPECT_EQ(stack.NumberOfMoney(), 0);
    EXPECT_EQ(grid.totalNumberOfAllocatedCell(), 0);
    EXPECT_FALSE(stack._isSpending);
    EXPECT_EQ(character.transform().childCount(), 1);  // the grid alone

    CollectableMoney& next = PickUp();
    Seconds(0.6);
    ExpectVec(Local(next.sceneObject()), {0.5f, 0.5f, 0.5f});
    Send();
    Seconds(0.6);
    EXPECT_EQ(landed, 1);
}

}  // namespace
}  // namespace idletest
