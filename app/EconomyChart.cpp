// The economy chart: level money as bars against the left axis, the wallet as a line against the
// right one, a pill over each level whose start bought upgrades, drawn on the game's sky with its
// track colours and outlined labels.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/ChartCanvas.h"
#include "app/EconomyReport.h"

namespace fanus::app {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Each run's colours: its money bars (face and bottom edge), its wallet line.
struct RunStyle {
    engine::Color bar, barEdge, wallet;
    bool dashed;
};
const RunStyle kStyles[] = {
    {Hex("F7C843"), Hex("D9A21F"), Hex("35C46A"), false},
    {Hex("F29E38"), Hex("C9741A"), Hex("3FA2F2"), true},
};

// A round top for an axis: the smallest of 1, 2, 2.5 and 5 times a power of ten that splits
// [0, top] into at most five steps and reaches max.
struct Axis {
    double step = 1, top = 5;
};
Axis NiceAxis(double max) {
    if (max <= 0) return {};
    const double raw = max / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    Axis a;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        a.step = m * magnitude;
        if (a.step >= raw) break;
    }
    a.step = std::max(1.0, std::round(a.step * 100.0) / 100.0);
    a.top = a.step * std::ceil(max / a.step);
    return a;
}

// 950, 1.2K, 25K, 3.5M: an axis label short enough for the margin.
std::string Short(double v) {
    const double a = std::abs(v);
    if (a >= 1e6) return fmt::format("{:g}M", std::round(v / 1e5) / 10);
    if (a >= 1e3) return fmt::format("{:g}K", std::round(v / 1e2) / 10);
    return fmt::format("{:g}", v);
}

// The upgrades a level's start bought, against the level before it ("T2 G1"), empty for none.
std::string Bought(const std::vector<SimLevel>& levels, size_t i) {
    const SimLevel& l = levels[i];
    if (l.spent <= 0) return {};
    const int tableBefore = i > 0 ? levels[i - 1].tableUpgrade : 0;
    const int goldBefore = i > 0 ? levels[i - 1].goldMultiplier : 0;
    std::string out;
    if (l.tableUpgrade > tableBefore) out += fmt::format("T{}", l.tableUpgrade);
    if (l.goldMultiplier > goldBefore)
        out += fmt::format("{}G{}", out.empty() ? "" : " ", l.goldMultiplier);
    return out.empty() ? fmt::format("-{}", l.spent) : out;
}

}  // namespace

engine::RgbaImage DrawEconomyChart(const std::vector<EconomyRun>& runs, std::string& error) {
    constexpr float W = kEconomyChartWidth, H = kEconomyChartHeight;
    constexpr float left = 130, right = W - 130, top = 150, bottom = H - 130;
    ChartCanvas canvas(kEconomyChartWidth, kEconomyChartHeight, kFont);
    if (!canvas.fontError().empty()) {
        error = "cannot draw the economy chart: " + canvas.fontError();
        return {};
    }
    const engine::Color white = engine::Color::White(), ink = Hex("2B2B3A"), edge = Hex("B9AEDB");
    canvas.VerticalGradient(Hex("7EC8F8"), Hex("D7F0FF"));

    size_t count = 0;
    double maxMoney = 0, maxWallet = 0;
    for (const EconomyRun& run : runs) {
        count = std::max(count, run.result.levels.size());
        for (const SimLevel& l : run.result.levels) {
            maxMoney = std::max(maxMoney, double(l.money));
            maxWallet = std::max(maxWallet, double(std::max(l.wallet, l.wallet + l.spent)));
        }
    }
    const Axis money = NiceAxis(std::max(1.0, maxMoney)),
               wallet = NiceAxis(std::max(1.0, maxWallet));

    // Title and what is compared.
    canvas.Text(fmt::format("Economy of {} level{}", count, count == 1 ? "" : "s"), 40, 64, 40,
                white, ChartCanvas::Align::Left, 3);
    std::string who;
    for (const EconomyRun& run : runs) who += (who.empty() ? "bot " : " vs ") + run.bot;
    canvas.Text(who, W - 40, 64, 26, white, ChartCanvas::Align::Right, 2.5f);

    // The panel, a slab of track with a darker bottom edge.
    canvas.RoundRect(left - 40, top - 50, right + 40, bottom + 62, 22, edge);
    canvas.RoundRect(left - 40, top - 50, right + 40, bottom + 54, 22, Hex("ECE6F6"));
    auto moneyY = [&](double v) { return float(bottom - (bottom - top) * v / money.top); };
    auto walletY = [&](double v) { return float(bottom - (bottom - top) * v / wallet.top); };
    for (double v = 0; v <= money.top + 1e-9; v += money.step) {
        const float y = moneyY(v);
        canvas.Line({left, y}, {right, y}, v == 0 ? 3.0f : 1.5f,
                    v == 0 ? edge : Hex("B9AEDB", 0.6f));
        canvas.Text(Short(v), left - 12, y + 7, 19, Hex("F7C843"), ChartCanvas::Align::Right, 2);
    }
    for (double v = 0; v <= wallet.top + 1e-9; v += wallet.step)
        canvas.Text(Short(v), right + 12, walletY(v) + 7, 19, kStyles[0].wallet,
                    ChartCanvas::Align::Left, 2);
    canvas.Text("level money", left - 24, bottom + 78, 22, Hex("F7C843"), ChartCanvas::Align::Left,
                2.5f);
    canvas.Text("wallet (gold)", right + 24, bottom + 78, 22, kStyles[0].wallet,
                ChartCanvas::Align::Right, 2.5f);

    if (count > 0) {
        const float slot = (right - left) / float(count);
        const size_t shown = std::min<size_t>(runs.size(), 2);
        const float barWidth = slot * (shown > 1 ? 0.36f : 0.56f);
        auto centre = [&](size_t i) { return left + slot * (float(i) + 0.5f); };
        auto barX = [&](size_t i, size_t r) {
            return shown > 1 ? centre(i) + (r == 0 ? -0.2f : 0.2f) * slot : centre(i);
        };
        // Level money, with the figure over the first run's bars while they have room for it.
        for (size_t r = 0; r < shown; ++r) {
            const auto& levels = runs[r].result.levels;
            for (size_t i = 0; i < levels.size(); ++i) {
                const float x = barX(i, r), y = moneyY(levels[i].money);
                if (levels[i].money > 0) {
                    canvas.RoundRect(x - barWidth / 2, y, x + barWidth / 2, bottom, 6,
                                     kStyles[r].barEdge);
                    canvas.RoundRect(x - barWidth / 2, y, x + barWidth / 2, bottom - 4, 6,
                                     kStyles[r].bar);
                }
                // Over the bar, or inside its top where the pills' rows would cover it.
                if (r == 0 && count <= 16)
                    canvas.Text(Short(levels[i].money), x, y < top + 24 ? y + 22 : y - 8, 16, white,
                                ChartCanvas::Align::Centre, 2);
            }
        }
        // The wallet after each level.
        for (size_t r = 0; r < shown; ++r) {
            const auto& levels = runs[r].result.levels;
            const RunStyle& s = kStyles[r];
            for (size_t i = 1; i < levels.size(); ++i) {
                const engine::Vec2 a{centre(i - 1), walletY(levels[i - 1].wallet)};
                const engine::Vec2 b{centre(i), walletY(levels[i].wallet)};
                if (s.dashed) {
                    canvas.DashedLine(a, b, 4, 9, s.wallet);
                } else {
                    canvas.Line(a, b, 5, s.wallet);
                }
            }
            for (size_t i = 0; i < levels.size(); ++i) {
                const engine::Vec2 p{centre(i), walletY(levels[i].wallet)};
                canvas.Disc(p, s.dashed ? 6.5f : 8.0f, white);
                canvas.Disc(p, s.dashed ? 4.5f : 5.5f, s.wallet);
            }
        }
        // Purchases: a pill per run and level, in a row of the run's own under the panel's top.
        for (size_t r = 0; r < shown; ++r) {
            const auto& levels = runs[r].result.levels;
            for (size_t i = 0; i < levels.size(); ++i) {
                const std::string text = Bought(levels, i);
                if (text.empty()) continue;
                const float y = top - 44 + float(r) * 22;
                const float w = std::min(slot - 4, canvas.TextWidth(text, 14) + 14);
                const float x = barX(i, r);
                canvas.RoundRect(x - w / 2, y, x + w / 2, y + 19, 9.5f, Hex("B36CF2"));
                canvas.Text(text, x, y + 15, 14, white, ChartCanvas::Align::Centre, 0);
            }
        }
        // Level numbers, from 1, and every other one when they crowd.
        const size_t every = count > 30 ? 5 : count > 16 ? 2 : 1;
        for (size_t i = 0; i < count; ++i) {
            if (i % every != 0 && i + 1 != count) continue;
            canvas.Text(fmt::format("{}", i + 1), centre(i), bottom + 30, 20, ink,
                        ChartCanvas::Align::Centre);
        }
    }
    canvas.Text("level", (left + right) / 2, bottom + 78, 22, white, ChartCanvas::Align::Centre,
                2.5f);

    // The legend.
    float x = 40;
    const float y = H - 22;
    auto swatch = [&](const std::string& label, auto draw) {
        draw(x);
        x += 30;
        canvas.Text(label, x, y, 17, white, ChartCanvas::Align::Left, 2);
        x += canvas.TextWidth(label, 17) + 22;
    };
    for (size_t r = 0; r < std::min<size_t>(runs.size(), 2); ++r) {
        const RunStyle& s = kStyles[r];
        swatch("level money (" + runs[r].bot + ")", [&](float at) {
            canvas.RoundRect(at, y - 18, at + 20, y + 2, 4, s.barEdge);
            canvas.RoundRect(at, y - 18, at + 20, y - 1, 4, s.bar);
        });
        swatch("wallet (" + runs[r].bot + ")", [&](float at) {
            canvas.Line({at, y - 8}, {at + 20, y - 8}, 4, s.wallet);
            canvas.Disc({at + 10, y - 8}, 5, s.wallet);
        });
    }
    swatch("upgrades bought", [&](float at) {
        canvas.RoundRect(at - 2, y - 18, at + 22, y + 1, 9.5f, Hex("B36CF2"));
    });
    return canvas.image();
}

}  // namespace fanus::app
