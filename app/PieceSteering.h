#pragma once
// What the track pieces ahead ask of the autoplay bot: keep the stack out of the bands that
// obstacles, springs, grabbing hands and coin-stealing zones cover, pass through boosters, and stay
// in the lane of a road divider once one is chosen. It moves a target x the road's choice made.
#include <vector>

namespace engine {
class Engine;
}

namespace fanus::app {

// A stretch of road a piece covers: x in [x0, x1] while z is in [z0, z1].
struct Band {
    float x0, x1, z0, z1;
};

class PieceSteering {
public:
    explicit PieceSteering(engine::Engine& e) : e_(e) {}

    // The target moved out of every band the stack will meet, towards a booster it can take,
    // into its lane at a divider; laneLimit bounds the player's x.
    float Steer(float target, float laneLimit);

    // The bands of the hazards ahead, as last seen by Steer (for tests).
    const std::vector<Band>& hazards() const { return hazards_; }

    // The x nearest to target in [-limit, limit] outside every band; target when none is free.
    static float Avoid(float target, const std::vector<Band>& bands, float limit);

private:
    void CollectHazards(float fromZ, float toZ);

    engine::Engine& e_;
    std::vector<Band> hazards_;
    std::vector<float> candidates_;
};

}  // namespace fanus::app
