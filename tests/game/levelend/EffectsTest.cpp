// The level-end effects: the wallet label following the wallet.
#include <gtest/gtest.h>

#include "engine/ui/Label.h"
#include "game/levelend/LevelGoldShower.h"
#include "tests/game/levelend/LevelEndWorld.h"

namespace {

using levelendtest::LevelEndWorld;

TEST(LevelGoldShower, ShowsTheWalletAndEveryChangeOfIt) {
    LevelEndWorld w(false);
    w.Frames(1);
    w.game->EarnMoney(1200);
    auto& shower = w.Object("Wallet").AddComponent<LevelGoldShower>();
    auto& label = w.Object("Text", &shower.sceneObject()).AddComponent<engine::Label>();
    w.Frames(1);
    EXPECT_EQ(label.text, "1200");
    w.game->EarnMoney(5);
    EXPECT_EQ(label.text, "1205");
    EXPECT_TRUE(w.game->SpendMoney(1205));
    EXPECT_EQ(label.text, "0");

    auto& bare = w.Object("Bare").AddComponent<LevelGoldShower>();
    w.Frames(1);
    (void)bare;
    EXPECT_EQ(w.Lines(engine::LogLevel::Error),
              (std::vector<std::string>{"The wallet label 'Bare' has no text label below it"}));
}

}  // namespace
