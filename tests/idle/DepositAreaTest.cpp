// Deposit areas: the wait before the first bill, the price and the level change with its visuals,
// leaving and coming back, level money of 0, the top level, a saved level the area does not have,
// progress kept through a restart, and the idle scene's look-up of its areas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/storage/SqliteStore.h"
#include "engine/ui/Label.h"
#include "idle/DepositMoneyArea.h"
#include "idle/IdleLevelEndController.h"
#include "template/ui/TextController.h"
#include "tests/idle/IdleWorld.h"

namespace idletest {
namespace {

using ActionIdleMovement::DepositMoneyArea;
using ActionIdleMovement::IdleLevelEndController;

const Vec3 kAreaAt{0, 0, 10};

struct DepositAreaTest : IdleWorld {
    // An area at kAreaAt with one visual per price (authored hidden) and a label.
    DepositMoneyArea& Area(const std::string& saveId, std::vector<int> prices,
                           const std::function<void(DepositMoneyArea&)>& setup = {},
                           Vec3 at = kAreaAt) {
        auto& obj = engine.CreateObject("Area " + saveId);
        obj.transform().SetPosition(at);
        auto& box = obj.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {3, 1, 3};
        box.center = {0, 0.5f, 0};
        auto& label = engine.CreateObject("Label", &obj.transform());
        label.AddComponent<engine::Label>();
        auto& text = label.AddComponent<TamselTemplate::UI::TextController>();
        auto& origin = engine.CreateObject("Origin", &obj.transform());
        origin.transform().SetLocalPosition({0, 0.2f, 0});
        std::vector<engine::SceneObject*> visuals;
        for (size_t i = 0; i < prices.size(); ++i) {
            visuals.push_back(&engine.CreateObject("Visual" + std::to_string(i), &obj.transform()));
            visuals.back()->SetActive(false);
        }
        engine::Engine::CreationBatch batch(engine);
        auto& area = obj.AddComponent<DepositMoneyArea>();
        area.SaveId = saveId;
        for (size_t i = 0; i < prices.size(); ++i) area.levels.push_back({prices[i], visuals[i]});
        area.moneyField = &text;
        area.origin = &origin.transform();
        if (setup) setup(area);
        return area;
    }
    std::string Label(const DepositMoneyArea& area) const {
        return area.moneyField->GetComponent<engine::Label>()->text;
    }
    // "101": which level visuals are shown.
    std::string Shown(const DepositMoneyArea& area) const {
        std::string s;
        for (const auto& l : area.levels) s += l.levelVisual->activeSelf() ? '1' : '0';
        return s;
    }
    void Enter() { Walk(kAreaAt); }
    void Leave() { Walk({0, 0, 0}); }
    void Walk(Vec3 to) {
        character.transform().SetPosition(to);
        Frames(3);  // a physics step or two
    }
    // Steps until pred holds, at most t seconds; the seconds it took.
    template <class P>
    double Until(P pred, double t = 10.0) {
        int n = 0;
        while (!pred() && n < static_cast<int>(t / kDt)) {
            Frames(1);
            ++n;
        }
        return n * kDt;
    }
    void Carry(int n) {
        for (int i = 0; i < n; ++i) PickUp();
        Seconds(0.6);
    }
};

TEST_F(DepositAreaTest, AFreshAreaShowsLevel0AndTheFirstPrice) {
    std::vector<int> announced;
    DepositMoneyArea& area = Area("a", {10, 20, 0}, [&](DepositMoneyArea& a) {
        a.onLevelChanged.Subscribe([&](int l) { announced.push_back(l); });
    });
    Frames(1);
    EXPECT_EQ(area.CurrentLevel(), 0);
    EXPECT_EQ(area._currentDepositedMoney, 0);
    EXPECT_EQ(Shown(area), "100");
    EXPECT_EQ(Label(area), "10");
    EXPECT_EQ(area.requiredMoneyToNextLevel(), 10);
    EXPECT_EQ(announced, std::vector<int>{0});
    // The record's own default price.
    EXPECT_EQ(DepositMoneyArea::Level{}.priceToNextLevel, 10);
}

TEST_F(DepositAreaTest, BillsFollowOneAnotherAfterTheDepositPeriod) {
    DepositMoneyArea& area = Area("a", {10, 20, 0});
    Frames(1);
    Carry(3);
    Enter();
    // 0.3 s inside before the first bill goes.
    Seconds(0.2);
    EXPECT_FALSE(stack._isSpending);
    Seconds(0.15);
    EXPECT_TRUE(stack._isSpending);
    // Each takes its 0.5 s jump; the next leaves as soon as one has landed.
    const double took = Until([&] { return area._currentDepositedMoney == 3; });
    EXPECT_NEAR(took, 3 * 0.5, 0.15);
    EXPECT_EQ(Label(area), "7");
    EXPECT_EQ(engine.store().GetInt("a_money"), 3);
    EXPECT_EQ(engine.store().GetInt("a", -1), -1);  // the level is written when it changes
    EXPECT_EQ(money.LevelMoney(), 0);
    EXPECT_EQ(stack.NumberOfMoney(), 0);
}

TEST_F(DepositAreaTest, TheTenthBillRaisesTheLevelAndTheTopLevelTakesNoMore) {
    std::vector<int> announced;
    DepositMoneyArea& area = Area("a", {10, 2, 0}, [&](DepositMoneyArea& a) {
        a.onLevelChanged.Subscribe([&](int l) { announced.push_back(l); });
    });
    Frames(1);
    Carry(15);
    Enter();
    Until([&] { return area._currentDepositedMoney == 9; });
    EXPECT_EQ(Label(area), "1");
    Until([&] { return area.CurrentLevel() == 1; });
    // The tenth: the level saved, the count back to 0, the next visual, the next full price.
    EXPECT_EQ(area._currentDepositedMoney, 0);
    EXPECT_EQ(engine.store().GetInt("a"), 1);
    EXPECT_EQ(engine.store().GetInt("a_money"), 0);
    EXPECT_EQ(Shown(area), "010");
    EXPECT_EQ(Label(area), "2");
    EXPECT_EQ(money.LevelMoney(), 5);

    // Two more reach the top: its label reads 0 and the three bills left stay on the back.
    Until([&] { return area.CurrentLevel() == 2; });
    EXPECT_EQ(Shown(area), "001");
    EXPECT_EQ(Label(area), "0");
    EXPECT_TRUE(area.IsMaxLevel());
    Seconds(2.0);
    EXPECT_EQ(stack.NumberOfMoney(), 3);
    EXPECT_FALSE(stack._isSpending);
    EXPECT_EQ(engine.store().GetInt("a"), 2);
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 2}));
}

TEST_F(DepositAreaTest, LeavingStopsSendingButTheBillInFlightCountsAndComingBackSendsAtOnce) {
    DepositMoneyArea& area = Area("a", {10, 20, 0});
    Frames(1);
    Carry(5);
    Enter();
    Until([&] { return stack._isSpending; });
    Leave();
    Seconds(1.5);
    EXPECT_EQ(area._currentDepositedMoney, 1);
    EXPECT_EQ(stack.NumberOfMoney(), 4);

    // More than depositPeriod was spent inside before: the next bill goes on the first frame.
    Walk(kAreaAt);
    EXPECT_TRUE(stack._isSpending);
}

TEST_F(DepositAreaTest, WithNoLevelMoneyALandedBillIsDestroyedUncounted) {
    DepositMoneyArea& area = Area("a", {10, 20, 0});
    Frames(1);
    Carry(2);
    money.SetLevelMoney(0);
    Enter();
    Seconds(2.0);
    EXPECT_EQ(stack.NumberOfMoney(), 0);
    EXPECT_EQ(area._currentDepositedMoney, 0);
    EXPECT_EQ(Label(area), "10");
    EXPECT_FALSE(engine.store().HasKey("a_money"));
}

TEST_F(DepositAreaTest, ASavedLevelTheAreaDoesNotHaveShowsNoVisualAndTakesNothing) {
    engine.store().SetInt("a", 5);
    DepositMoneyArea& area = Area("a", {10, 20, 0});
    Frames(1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"No level: 5"});
    EXPECT_EQ(Shown(area), "000");
    EXPECT_EQ(Label(area), "0");
    Carry(3);
    Enter();
    Seconds(1.0);
    EXPECT_EQ(stack.NumberOfMoney(), 3);
    EXPECT_EQ(area.CurrentLevel(), 5);
}

TEST_F(DepositAreaTest, ProgressSurvivesARestart) {
    namespace fs = std::filesystem;
    const fs::path save =
        fs::path(::testing::TempDir()) / ("idle-restart-" + std::to_string(::getpid()) + ".db");
    fs::remove(save);
    engine.SetStore(engine::SqliteStore::Open(save));
    {
        DepositMoneyArea& area = Area("a", {10, 20, 0});
        Frames(1);
        Carry(13);
        Enter();
        Until([&] { return area._currentDepositedMoney == 3 && area.CurrentLevel() == 1; });
        engine.SetStore(nullptr);  // the game ends: the save file is closed
    }
    struct Restart : IdleWorld {
        void TestBody() override {}
    };
    {
        Restart next;
        next.engine.SetStore(engine::SqliteStore::Open(save));
        auto& obj = next.engine.CreateObject("Area");
        auto& plot = next.engine.CreateObject("Plot", &obj.transform());
        auto& kiosk = next.engine.CreateObject("Kiosk", &obj.transform());
        kiosk.SetActive(false);
        DepositMoneyArea* area = nullptr;
        {
            engine::Engine::CreationBatch batch(next.engine);
            area = &obj.AddComponent<DepositMoneyArea>();
            area->SaveId = "a";
            area->levels = {{10, &plot}, {20, &kiosk}, {0, {}}};
        }
        EXPECT_EQ(area->CurrentLevel(), 1);
        EXPECT_EQ(area->_currentDepositedMoney, 3);
        EXPECT_FALSE(plot.activeSelf());
        EXPECT_TRUE(kiosk.activeSelf());
        EXPECT_EQ(area->requiredMoneyToNextLevel(), 17);
    }
    fs::remove(save);
}

TEST_F(DepositAreaTest, TheIdleScenesLookUpFindsAreasBySaveIdAndKeepsTheFirstOfTwo) {
    DepositMoneyArea& first = Area("shop", {10, 20, 0});
    DepositMoneyArea& second = Area("shop", {10, 20, 0}, {}, {6, 0, 10});
    DepositMoneyArea& kiosk = Area("kiosk", {5, 0}, {}, {-6, 0, 10});
    // The entry and exit points are children of the controller's object.
    auto& idle = engine.CreateObject("Idle");
    auto& start = engine.CreateObject("Start", &idle.transform());
    start.transform().SetPosition({1, 0, 2});
    auto& end = engine.CreateObject("End", &idle.transform());
    end.transform().SetPosition({1, 0, -8});
    IdleLevelEndController* controller = nullptr;
    {
        engine::Engine::CreationBatch batch(engine);
        controller = &idle.AddComponent<IdleLevelEndController>();
        controller->areas = {&first, &second, &kiosk};
        controller->startPoint = &start.transform();
        controller->endPoint = &end.transform();
    }
    Frames(1);
    ASSERT_EQ(controller->AreaMap.size(), 2u);
    EXPECT_EQ(controller->AreaMap.at("shop").Get(), &first);
    EXPECT_EQ(controller->AreaMap.at("kiosk").Get(), &kiosk);
    // Each of the two says so on its first frame, and the look-up keeps the first.
    const std::string shared =
        "DepositMoneyArea on 'Area shop': the SaveId 'shop' is also the SaveId of the area on "
        "'Area shop'; two areas with one SaveId share their saved progress";
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            shared, shared,
                            "The deposit areas on 'Area shop' and 'Area shop' share the SaveId "
                            "'shop': AreaMap keeps the first"}));

    // Two areas with one SaveId share what they save.
    Carry(4);
    Enter();
    Until([&] { return first._currentDepositedMoney == 4; });
    DepositMoneyArea& third = Area("shop", {10, 20, 0}, {}, {0, 0, 30});
    EXPECT_EQ(third._currentDepositedMoney, 4);

    ExpectVec(controller->EnterPosition(), {1, 0, 2});
    ExpectVec(controller->ExistPosition(), {1, 0, -8});
    controller->SetPosition({5, 0, 5});
    ExpectVec(controller->EnterPosition(), {5, 0, 5});
    ExpectVec(controller->ExistPosition(), {5, 0, -5});
    ExpectVec(controller->transform().position(), {4, 0, 3});

    // A later controller takes the slot over, after saying so.
    EXPECT_EQ(IdleLevelEndController::Instance().Get(), controller);
    auto& later = engine.CreateObject("Later").AddComponent<IdleLevelEndController>();
    EXPECT_EQ(IdleLevelEndController::Instance().Get(), &later);
    EXPECT_EQ(Errors().back(),
              "There is more than one IdleLevelEndController in the scene: the one on 'Later' "
              "takes over from the one on 'Idle'");
}

}  // namespace
}  // namespace idletest
