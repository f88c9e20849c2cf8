#pragma once

// Generated shows: each effect makes frame lines from a seed and a few options, the same
// lines on every machine. The composer and the editor call the same generators.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nightglow {

inline constexpr int kMinEffectSpeed = 10;   // hundredths of the effect's own pace
inline constexpr int kMaxEffectSpeed = 1000;
inline constexpr std::size_t kMaxEffectLamps = 9;

struct EffectOptions {
    int frames = 100;
    std::uint64_t seed = 1;
    std::string lamps; // lamp letters; empty for the effect's own
    int speed = 100;   // hundredths: 100 is the effect's own pace, 200 twice as fast
    bool dither = false;
};

struct EffectInfo {
    const char* name;
    const char* summary; // one line
    const char* lamps;   // what --lamps chooses, and the lamps the effect takes when not told
    std::string_view defaultLamps;
    std::size_t minLamps;
};

// Every effect, in the order they are listed.
std::span<const EffectInfo> Effects();
const EffectInfo* FindEffect(std::string_view name);

// An effect under way: one frame line at a time, for a preview that plays while it makes.
class Effect {
public:
    virtual ~Effect() = default;
    // The next frame. Frames go on past options.frames; a looping effect starts over there.
    virtual std::string Next() = 0;
};

// Effect `name` at its first frame. Error for an unknown effect, a frame count outside
// 1 … kMostFrames, a speed outside its bounds, or lamps that are not letters A … I or
// fewer or more than the effect takes.
std::unique_ptr<Effect> StartEffect(std::string_view name, const EffectOptions& options);

// The options.frames frames of effect `name`; errors as StartEffect.
std::vector<std::string> MakeEffect(std::string_view name, const EffectOptions& options);

} // namespace nightglow
