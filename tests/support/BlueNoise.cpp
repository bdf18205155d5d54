#include "support/BlueNoise.h"

#include <algorithm>
#include <cmath>

namespace qztest {
namespace {

// The filter that measures how crowded a pixel's neighbourhood is: a
// Gaussian of deviation 1.5 on the torus, cut at 6 pixels (its tail there is
// below 1e-3 of the centre).
constexpr double kSigma = 1.5;
constexpr int kRadius = 6;

// A binary pattern on the torus with the filtered energy of its ones at
// every pixel, and per row the most crowded one and the emptiest zero, so
// that finding either over the whole pattern reads one entry per row.
class Field {
public:
    Field(int width, int height)
        : w_(width), h_(height), r_(std::min({kRadius, (width - 1) / 2, (height - 1) / 2})), bits_(Size(), 0),
          energy_(Size(), 0.0), clusters_(static_cast<size_t>(height)), voids_(static_cast<size_t>(height))
    {
        for (int dy = -r_; dy <= r_; ++dy)
            for (int dx = -r_; dx <= r_; ++dx) kernel_.push_back(std::exp(-(dx * dx + dy * dy) / (2 * kSigma * kSigma)));
        for (int y = 0; y < h_; ++y) Refresh(y);
    }

    size_t Size() const { return static_cast<size_t>(w_) * static_cast<size_t>(h_); }
    bool On(size_t i) const { return bits_[i] != 0; }

    void Set(size_t i, bool on)
    {
        bits_[i] = on ? 1 : 0;
        const double sign = on ? 1.0 : -1.0;
        const int x = static_cast<int>(i % static_cast<size_t>(w_)), y = static_cast<int>(i / static_cast<size_t>(w_));
        const double* k = kernel_.data();
        for (int dy = -r_; dy <= r_; ++dy) {
            double* row = &energy_[static_cast<size_t>(Wrap(y + dy, h_)) * static_cast<size_t>(w_)];
            for (int dx = -r_; dx <= r_; ++dx) row[Wrap(x + dx, w_)] += sign * *k++;
        }
        for (int dy = -r_; dy <= r_; ++dy) Refresh(Wrap(y + dy, h_));
    }

    // The one with the most crowded neighbourhood, or the zero with the
    // emptiest (the first of equals; none: the size).
    size_t TightestCluster() const { return Best(clusters_, [](double a, double b) { return a > b; }); }
    size_t LargestVoid() const { return Best(voids_, [](double a, double b) { return a < b; }); }

private:
    struct Pick {
        double energy = 0;
        size_t index = 0;
        bool any = false;
    };

    static int Wrap(int v, int n) { return ((v % n) + n) % n; }

    void Refresh(int y)
    {
        Pick cluster, hole;
        const size_t first = static_cast<size_t>(y) * static_cast<size_t>(w_);
        for (size_t i = first; i < first + static_cast<size_t>(w_); ++i) {
            Pick& p = bits_[i] ? cluster : hole;
            const bool better = bits_[i] ? energy_[i] > p.energy : energy_[i] < p.energy;
            if (!p.any || better) p = {energy_[i], i, true};
        }
        clusters_[static_cast<size_t>(y)] = cluster;
        voids_[static_cast<size_t>(y)] = hole;
    }

    template <typename Better>
    size_t Best(const std::vector<Pick>& rows, Better better) const
    {
        const Pick* best = nullptr;
        for (const Pick& p : rows)
            if (p.any && (best == nullptr || better(p.energy, best->energy))) best = &p;
        return best != nullptr ? best->index : Size();
    }

    int w_, h_, r_;
    std::vector<uint8_t> bits_;
    std::vector<double> energy_;
    std::vector<double> kernel_;
    std::vector<Pick> clusters_, voids_;
};

}  // namespace

std::vector<uint32_t> VoidAndClusterRanks(int width, int height, uint32_t seed)
{
    Field field(width, height);
    const size_t n = field.Size();
    std::vector<uint32_t> ranks(n, 0);
    // A tenth of the pixels at random.
    size_t ones = 0;
    uint32_t state = seed * 2654435761u + 12345u;
    while (ones < n / 10) {
        state = state * 1664525u + 1013904223u;
        const size_t i = (state >> 8) % n;
        if (!field.On(i)) {
            field.Set(i, true);
            ++ones;
        }
    }
    // Spread them: move the one in the tightest cluster into the largest
    // void until it would come back to where it was.
    for (size_t moves = 0; moves < n; ++moves) {
        const size_t cluster = field.TightestCluster();
        field.Set(cluster, false);
        const size_t hole = field.LargestVoid();
        field.Set(hole, true);
        if (hole == cluster) break;
    }
    // Ranks below the start: take the tightest cluster away, one by one.
    Field fewer = field;
    for (size_t left = ones; left > 0; --left) {
        const size_t cluster = fewer.TightestCluster();
        fewer.Set(cluster, false);
        ranks[cluster] = static_cast<uint32_t>(left - 1);
    }
    // Ranks from the start on: fill the largest void, one by one.
    for (size_t filled = ones; filled < n; ++filled) {
        const size_t hole = field.LargestVoid();
        field.Set(hole, true);
        ranks[hole] = static_cast<uint32_t>(filled);
    }
    return ranks;
}

}  // namespace qztest
