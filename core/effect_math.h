#pragma once

// Whole-number arithmetic for the effects, so that a seed gives the same frames on every
// machine: no library random distributions (their algorithms differ between libraries) and
// no floating point beyond the square root (libm's functions and fused multiply-adds differ
// between machines).
#include <array>
#include <cmath>
#include <cstdint>

namespace nightglow::effect_math {

// SplitMix64: small, fast and fully specified.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0 … n − 1 (n ≥ 1).
    int Below(int n) { return static_cast<int>((Next() >> 32) * static_cast<std::uint64_t>(n) >> 32); }
    // low … high.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // True `perMille` times in a thousand.
    bool Chance(int perMille) { return Below(1000) < perMille; }

private:
    std::uint64_t state_;
};

inline constexpr int kTurn = 1024; // angle units in a full turn
inline constexpr int kOne = 4096;  // sine's scale: Sin returns −4096 … 4096

// The sine table is worked out by the compiler (plain IEEE arithmetic, no libm), so it is the
// same table everywhere.
inline constexpr std::array<std::int16_t, kTurn> kSineTable = [] {
    std::array<std::int16_t, kTurn> table{};
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < kTurn; ++i) {
        double x = 2 * kPi * i / kTurn;
        if (x > kPi)
            x -= 2 * kPi;
        double term = x, sum = x;
        for (int n = 1; n < 14; ++n) {
            term *= -x * x / ((2 * n) * (2 * n + 1));
            sum += term;
        }
        const double scaled = sum * kOne;
        table[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    }
    return table;
}();

constexpr int Sin(int angle)
{
    return kSineTable[static_cast<std::size_t>(angle & (kTurn - 1))];
}

constexpr int Cos(int angle)
{
    return Sin(angle + kTurn / 4);
}

// ⌊√n⌋. IEEE square roots are correctly rounded on every machine, and below 2⁵² a root never
// rounds up across a whole number, so this is exact and the same everywhere.
inline int Sqrt(std::int64_t n)
{
    return static_cast<int>(std::sqrt(static_cast<double>(n)));
}

} // namespace nightglow::effect_math
