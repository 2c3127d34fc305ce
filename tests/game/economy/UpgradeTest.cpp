// The level-start upgrade buttons, pressed through the screen: prices and levels shown, colours,
// purchases with exactly enough and with too little gold, the last level, a type without prices,
// and the table upgrade reaching the constant table at once.
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/LevelStartUpgradeSystem.h"
#include "game/economy/UpgradeButtonController.h"
#include "tests/game/RoadWorld.h"

namespace {

using roadtest::RoadWorld;
using Types = LevelStartUpgradeSystem::LevelStartUpgradeTypes;

constexpr engine::Color kOpen{0.2f, 0.8f, 0.3f, 1};
constexpr engine::Color kClosed{0.5f, 0.5f, 0.5f, 1};

// Uses the world with the player, since the table upgrade is checked on the first table of the
// player's front stack. Buttons are made before Announce, which runs the first frames and raises
// the load event, and are then pressed through touch input.
struct UpgradeTest : ::testing::Test {
    RoadWorld w;
    LevelStartUpgradeSystem& system = [this]() -> LevelStartUpgradeSystem& {
        auto& s = w.Object("Upgrades").AddComponent<LevelStartUpgradeSystem>();
        // The current level is the index into the list, so the first table upgrade costs 100, the
        // second 250 and the third 400. The gold multiplier has one price and is therefore sold
        // out at level 1.
        s.levelPrices = {{Types::PlayerTableUpgrade, {100, 250, 400}},
                         {Types::GoldMultiplier, {150}}};
        return s;
    }();
    engine::SceneObject& canvas = [this]() -> engine::SceneObject& {
        auto& c = w.Object("Canvas");
        c.AddComponent<engine::Canvas>();
        return c;
    }();

    struct Button {
        UpgradeButtonController* controller;
        engine::Image* image;
        engine::Label* cost;
        engine::Label* level;
    };
    // A 200 x 120 button whose centre is y pixels from the top of the 540 x 960 screen.
    Button MakeButton(Types type, float y) {
        // Covers the whole build, because the type, the colours and the two labels are assigned
        // after the controller has been added.
        engine::Engine::CreationBatch batch(w.engine);
        auto& obj = w.Object(type == Types::GoldMultiplier ? "Gold" : "Table", &canvas);
        auto& rect = obj.AddComponent<engine::RectTransform>();
        rect.SetAnchorMin({0.5f, 1.0f});
        rect.SetAnchorMax({0.5f, 1.0f});
        rect.SetSizeDelta({200, 120});
        // The anchor is the middle of the top edge and y grows upwards, so a distance down the
        // screen is negative.
        rect.SetAnchoredPosition({0, -y});
        Button b;
        b.image = &obj.AddComponent<engine::Image>();
        auto& button = obj.AddComponent<engine::Button>();
        b.controller = &obj.AddComponent<UpgradeButtonController>();
        b.controller->upgradeType = type;
        b.controller->openColor = kOpen;
        b.controller->closedColor = kClosed;
        b.cost = &w.Object("Cost", &obj).AddComponent<engine::Label>();
        b.level = &w.Object("Level", &obj).AddComponent<engine::Label>();
        b.controller->costText = b.cost;
        b.controller->levelText = b.level;
        // Captures a copy of the controller pointer, not b itself, because b is a local that is
        // gone once the function has returned.
        button.onClick.AddListener([c = b.controller] { c->UpgradeLevel(); });
        return b;
    }
    // Goes through the real input path instead of calling UpgradeLevel, so the layout and the
    // button's hit area are tested too. It needs a laid-out canvas, which the frames in Announce
    // provide. The frame between Down and Up lets the touch be seen as pressed before it is
    // released; the 20 frames after it are a third of a second.
    void Press(const Button& b) {
        const engine::Rect r = b.image->rectTransform()->ScreenRect();
        const engine::Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        auto* input = w.engine.GetService<engine::TouchInputSystem>().scripted();
        input->Down(0, centre);
        w.Frames(1);
        input->Up(0, centre);
        w.Frames(20);  // past the haptics' spacing
    }
    std::vector<std::string> Upgrades() const {
        std::vector<std::string> out;
        // Collects the values of the idle_upgrade events in the order they were sent. They are
        // compared as JSON text, so \"1.0\" also checks that the value is sent as a floating-point
        // number and not as the integer 1.
        for (const auto& c : w.analytics.calls)
            if (c.args.contains("name") && c.args["name"] == "idle_upgrade")
                out.push_back(c.args["value"].dump());
        return out;
    }
    // The level is announced; the upgrades are bought on the level-start screen.
    void Announce() {
        w.engine.SetClock(std::make_unique<engine::ManualClock>());  // haptics spaced by frames
        // The frames run before the event so that the buttons and the player have started and can
        // react to it.
        w.Frames(2);
        w.game->OnNewLevelLoaded.Invoke();
    }
    std::string TableLabel() const {
        return w.stack->frontStack[0]->sceneObject().GetComponentInChildren<engine::Text3D>()->text;
    }
};

TEST_F(UpgradeTest, ExactlyEnoughGoldBuysTheLevelAndTooLittleBuysNothing) {
    Button table = MakeButton(Types::PlayerTableUpgrade, 300);
    Button gold = MakeButton(Types::GoldMultiplier, 500);
    Announce();
    EXPECT_EQ(table.level->text, "Level 1");
    EXPECT_EQ(table.cost->text, "100");
    EXPECT_EQ(gold.cost->text, "150");
    EXPECT_EQ(table.image->color, kClosed);

    // One short of the price of 100: the button keeps its closed colour, and a press must leave
    // the wallet, the level and the analytics untouched.
    w.game->EarnMoney(99);
    EXPECT_EQ(table.image->color, kClosed);
    Press(table);
    EXPECT_EQ(w.game->Money, 99);
    EXPECT_EQ(LevelStartUpgradeSystem::ReturnCurrentLevel(Types::PlayerTableUpgrade), 0);
    EXPECT_TRUE(Upgrades().empty());

    w.game->EarnMoney(1);
    EXPECT_EQ(table.image->color, kOpen) << "the wallet's change recolours the button";
    EXPECT_EQ(gold.image->color, kClosed);
    EXPECT_EQ(TableLabel(), "+1");
    // Taken just before the press, so that haptics from earlier steps do not count and the
    // difference belongs to this purchase.
    const int softBefore = w.Played(engine::HapticPreset::SoftImpact);
    Press(table);
    EXPECT_EQ(w.game->Money, 0);
    // The default of -1 tells a stored 0 from a key that was not written at all.
    EXPECT_EQ(w.engine.store().GetInt("main_money", -1), 0);
    EXPECT_EQ(w.engine.store().GetInt("PlayerTableUpgrade", -1), 1);
    EXPECT_EQ(Upgrades(), (std::vector<std::string>{"1.0"}));
    EXPECT_EQ(w.Played(engine::HapticPreset::SoftImpact), softBefore + 1);
    // The table shows one more than the upgrade level: +1 at level 0 and +2 after the first
    // purchase, without waiting for a new level.
    EXPECT_EQ(w.stack->frontStack[0]->mathNumber, 2) << "the constant table takes it at once";
    EXPECT_EQ(TableLabel(), "+2");
    EXPECT_EQ(table.level->text, "Level 2");
    EXPECT_EQ(table.cost->text, "250");
    EXPECT_EQ(table.image->color, kClosed);

    w.game->EarnMoney(150);
    Press(gold);
    EXPECT_EQ(w.engine.store().GetInt("GoldMultiplier", -1), 1);
    EXPECT_EQ(TableLabel(), "+2") << "the gold multiplier changes nothing but its button";
    // The only price has been used, so the label changes to the maximum, the cost is emptied and
    // the button closes.
    EXPECT_EQ(gold.level->text, "Max Level");
    EXPECT_EQ(gold.cost->text, "");
    EXPECT_EQ(gold.image->color, kClosed);
    // Far more gold than any price here, so the closed colour and the refused press can only come
    // from the level being the last one.
    w.game->EarnMoney(100000);
    Press(gold);
    EXPECT_EQ(w.game->Money, 100000) << "nothing is sold past the last level";
    EXPECT_EQ(gold.image->color, kClosed);
    EXPECT_EQ(Upgrades(), (std::vector<std::string>{"1.0", "1.0"}));

    w.game->StartGame();
    EXPECT_EQ(TableLabel(), "+2");
    w.game->WinGame();
    // The load event resets the stack, and the label is read again to show that the upgrade is
    // applied afresh from the saved level.
    w.game->OnNewLevelLoaded.Invoke();
    EXPECT_EQ(TableLabel(), "+2") << "and every new level starts with it";
}

TEST_F(UpgradeTest, PricesComeFromTheFirstListLongEnoughAndATypeWithoutOneIsNotForSale) {
    // Two entries for one type, one and three prices long. At level 0 the first list already has a
    // price, 10. At level 2 it is too short, so the third price of the second list, 40, is used.
    // At level 3 both are too short and 99999 stands for no price.
    system.levelPrices = {{Types::PlayerTableUpgrade, {10}},
                          {Types::PlayerTableUpgrade, {20, 30, 40}}};
    EXPECT_EQ(system.ReturnCurrentUpgradeCost(Types::PlayerTableUpgrade), 10);
    EXPECT_EQ(system.ReturnUpgradeCount(Types::PlayerTableUpgrade), 1)
        << "the first entry's length";
    w.engine.store().SetInt("PlayerTableUpgrade", 2);
    EXPECT_EQ(system.ReturnCurrentUpgradeCost(Types::PlayerTableUpgrade), 40)
        << "the short list is skipped";
    w.engine.store().SetInt("PlayerTableUpgrade", 3);
    EXPECT_EQ(system.ReturnCurrentUpgradeCost(Types::PlayerTableUpgrade), 99999);

    Button gold = MakeButton(Types::GoldMultiplier, 500);
    Announce();
    // The price list set above has no entry for gold, so the count and the cost both fall back to
    // 99999. With such a count, level 0 is not the last level and the label reads Level 1.
    EXPECT_EQ(system.ReturnUpgradeCount(Types::GoldMultiplier), 99999);
    EXPECT_EQ(gold.level->text, "Level 1");
    EXPECT_EQ(gold.cost->text, "99999");
    // More than 99999, so the refusal below cannot be explained by a lack of gold.
    w.game->EarnMoney(200000);
    EXPECT_EQ(gold.image->color, kOpen);
    Press(gold);
    EXPECT_EQ(w.game->Money, 200000) << "the missing price is not a price";
    EXPECT_EQ(LevelStartUpgradeSystem::ReturnCurrentLevel(Types::GoldMultiplier), 0);
    EXPECT_TRUE(Upgrades().empty());
}

TEST_F(UpgradeTest, NoPurchaseWhileAnotherStepHoldsTheSave) {
    Button table = MakeButton(Types::PlayerTableUpgrade, 300);
    Announce();
    w.game->EarnMoney(500);
    // While saves are held, a purchase is refused as a whole: no gold is taken and no level is
    // given. After the commit the same press works and 500 drops to 400.
    w.game->HoldSaves();
    Press(table);
    EXPECT_EQ(w.game->Money, 500);
    EXPECT_EQ(LevelStartUpgradeSystem::ReturnCurrentLevel(Types::PlayerTableUpgrade), 0);
    w.game->CommitHeldSaves();
    Press(table);
    EXPECT_EQ(w.game->Money, 400);
    EXPECT_EQ(LevelStartUpgradeSystem::ReturnCurrentLevel(Types::PlayerTableUpgrade), 1);
}

}  // namespace
