#include "core/effects.h"

#include "core/colors.h"
#include "core/effect_math.h"
#include "core/error.h"
#include "core/frame_limit.h"
#include "core/grid.h"
#include "core/lamp_reduction.h"

#include <algorithm>
#include <array>
#include <memory>

namespace nightglow {

namespace {

using namespace effect_math;

constexpr int kLevels = 128; // brightness steps an effect paints with: 0 unlit … kLevels − 1
constexpr int kTop = kLevels - 1;
constexpr int kSub = 16; // positions in sixteenths of a light

// The lamps from dark to light by OKLab lightness: ramps (fire, starfield, …) climb this way
// whatever order the lamps were given in.
constexpr std::string_view kDarkToLight = "AGHEFDICB";

std::string ByLightness(std::string_view lamps)
{
    std::string sorted(lamps);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](char a, char b) { return kDarkToLight.find(a) < kDarkToLight.find(b); });
    return sorted;
}

std::uint32_t RgbOf(char letter)
{
    const TColor c = *ColorOfLetter(letter); // 0x00BBGGRR
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// kLevels colours evenly along the path through the lamps' colours (in sRGB); with `wrap` the
// path comes back to its first lamp, so a flowing palette has no seam.
std::vector<std::uint32_t> Gradient(std::string_view stops, bool wrap)
{
    const int n = static_cast<int>(stops.size());
    const int segments = wrap ? n : n - 1;
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < kLevels; ++i) {
        if (segments == 0) {
            colours.push_back(RgbOf(stops[0]));
            continue;
        }
        const int along = i * segments * 256 / (wrap ? kLevels : kLevels - 1); // in 256ths of a segment
        const int segment = std::min(along >> 8, segments - 1);
        const int t = along - segment * 256;
        const std::uint32_t a = RgbOf(stops[static_cast<std::size_t>(segment)]);
        const std::uint32_t b = RgbOf(stops[static_cast<std::size_t>((segment + 1) % n)]);
        std::uint32_t mixed = 0;
        for (int shift : {16, 8, 0}) {
            const int ca = static_cast<int>(a >> shift & 0xFF), cb = static_cast<int>(b >> shift & 0xFF);
            mixed |= static_cast<std::uint32_t>((ca * (256 - t) + cb * t + 128) >> 8) << shift;
        }
        colours.push_back(mixed);
    }
    return colours;
}

// What an effect paints between frames: a level and an ink (which lamp table) for each light.
// The state of each effect lives in its class, in the order: state, start, draw.
class Generator : public Effect {
public:
    explicit Generator(const EffectOptions& options) : options_(options), random_(options.seed) {}

    std::string Next() final
    {
        levels_.fill(0);
        inks_.fill(0);
        Draw(frame_++);
        std::string line(kGridCells, 'A');
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                const std::size_t at = static_cast<std::size_t>(StepOf(c, r));
                line[at] = tables_[inks_[at]].Letter(levels_[at], c, r);
            }
        return line;
    }

protected:
    virtual void Draw(int frame) = 0;

    // A ramp from black through the lamps by lightness, made only of them.
    void AddRamp(std::string_view lamps)
    {
        std::string stops(1, 'A');
        stops += ByLightness(lamps);
        tables_.emplace_back(Gradient(stops, false), stops, options_.dither);
    }
    // One ink a lamp, each fading from black through the chosen lamps darker than it.
    void AddInkPerLamp(std::string_view lamps)
    {
        const std::string sorted = ByLightness(lamps);
        for (char lamp : lamps)
            AddRamp(sorted.substr(0, sorted.find(lamp) + 1));
    }
    void AddCycle(std::string_view lamps) { tables_.emplace_back(Gradient(lamps, true), lamps, options_.dither); }

    // Paints the brighter of what is there and `level` (clamped) on the grid; outside it nothing.
    void Put(int column, int row, int level, int ink = 0)
    {
        if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows)
            return;
        level = std::clamp(level, 0, kTop);
        const std::size_t at = static_cast<std::size_t>(StepOf(column, row));
        if (level > levels_[at]) {
            levels_[at] = static_cast<std::uint8_t>(level);
            inks_[at] = static_cast<std::uint8_t>(ink);
        }
    }
    // How many inks there are to choose from.
    int Inks() const { return static_cast<int>(tables_.size()); }
    // A position in sixteenths scaled by the speed: `per` sixteenths a frame at the own pace.
    int Pace(int per) const { return per * options_.speed / 100; }

    const EffectOptions options_;
    Random random_;

private:
    int frame_ = 0;
    std::vector<LampTable> tables_;
    std::array<std::uint8_t, kGridCells> levels_{};
    std::array<std::uint8_t, kGridCells> inks_{};
};

// Four waves (across, down, diagonal and round a wandering centre) added up and read through
// a palette that flows. Every phase turns a whole number of times over the frame count, so the
// frame after the last is the first again.
class Plasma : public Generator {
public:
    Plasma(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddCycle(lamps);
        // One turn of the palette every 120 frames at the own pace, whole turns over the loop.
        cycles_ = std::max<std::int64_t>(1, (std::int64_t{options.frames} * options.speed + 6000) / 12000);
        for (int& k : turns_)
            k = random_.Between(1, 2) * (random_.Below(2) ? 1 : -1);
        across_ = random_.Between(18, 30);
        down_ = random_.Between(24, 40);
        diagonal_ = random_.Between(12, 22);
        round_ = random_.Between(6, 12);
    }

private:
    void Draw(int frame) override
    {
        const auto phase = [&](int k, int unit) {
            return static_cast<int>(std::int64_t{k} * frame * unit * cycles_ / options_.frames % unit);
        };
        const int p0 = phase(turns_[0], kTurn), p1 = phase(turns_[1], kTurn), p2 = phase(turns_[2], kTurn);
        const int p3 = phase(turns_[3], kTurn);
        const int shift = phase(1, kLevels);
        // The round wave's centre wanders over the middle of the grid.
        const int cx = kGridColumns * kSub / 2 + Sin(p1 + p2) * 12 * kSub / kOne;
        const int cy = kGridRows * kSub / 2 + Cos(p0 - p3) * 6 * kSub / kOne;
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                const int dx = c * kSub + kSub / 2 - cx, dy = r * kSub + kSub / 2 - cy;
                const int distance = Sqrt(dx * dx + dy * dy);
                const int sum = Sin(c * across_ + p0) + Sin(r * down_ + p1) + Sin((c + r) * diagonal_ - p2)
                    + Sin(distance * round_ / kSub * 4 + p3);
                // −4 … 4 of the sine's scale over the palette twice, as sums gather near the middle.
                const int level = ((sum + 4 * kOne) * kLevels / (4 * kOne) + shift) % kLevels;
                Put(c, r, level == 0 ? 1 : level); // level 0 is unpainted: same colour as 1
            }
    }

    std::int64_t cycles_ = 1;
    std::array<int, 4> turns_{};
    int across_ = 0, down_ = 0, diagonal_ = 0, round_ = 0;
};

// The classic fire: fuel burns in two rows below the grid, and each light takes the heat of
// the lights below it, a little cooled, so flames rise and flicker.
class Fire : public Generator {
public:
    Fire(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddRamp(lamps);
        fuel_.fill(200);
        for (int i = 0; i < 30; ++i) // already burning at the first frame
            Burn();
    }

private:
    static constexpr int kRows = kGridRows + 2;

    void Burn()
    {
        for (int& f : fuel_) // fuel wanders between embers and blaze
            f = std::clamp(f + random_.Between(-72, 72), 0, 255);
        for (int c = 0; c < kGridColumns; ++c) {
            heat_[kRows - 1][static_cast<std::size_t>(c)] = fuel_[static_cast<std::size_t>(c)];
            heat_[kRows - 2][static_cast<std::size_t>(c)] = random_.Chance(80) ? 255 : fuel_[static_cast<std::size_t>(c)] * 7 / 8;
        }
        for (int r = 0; r < kRows - 2; ++r)
            for (int c = 0; c < kGridColumns; ++c) {
                const auto at = [&](int row, int column) {
                    return heat_[static_cast<std::size_t>(row)][static_cast<std::size_t>(std::clamp(column, 0, kGridColumns - 1))];
                };
                const int sum = at(r + 1, c - 1) + 2 * at(r + 1, c) + at(r + 1, c + 1) + 2 * at(r + 2, c);
                heat_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = std::max(0, sum / 6 - random_.Between(2, 24));
            }
    }

    void Draw(int) override
    {
        for (clock_ += options_.speed; clock_ >= 100; clock_ -= 100)
            Burn();
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r)
                Put(c, r, heat_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] * kLevels / 200);
    }

    std::array<std::array<int, kGridColumns>, kRows> heat_{};
    std::array<int, kGridColumns> fuel_{};
    int clock_ = 0;
};

// Drops with short fading tails fall at their own speeds and splash sideways on the bottom row.
class Rain : public Generator {
public:
    Rain(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddInkPerLamp(lamps);
    }

private:
    struct Drop {
        int column, y, fall, ink; // y and fall in sixteenths
        int splash = -1;          // sixteenths of a frame since it landed, or −1 while falling
    };
    static constexpr int kBottom = (kGridRows - 1) * kSub;

    void Draw(int) override
    {
        for (int spawn = 0; spawn < 2; ++spawn)
            if (random_.Below(100) < Pace(40))
                drops_.push_back({random_.Below(kGridColumns), -kSub, random_.Between(6, 14), random_.Below(Inks())});
        for (Drop& d : drops_) {
            if (d.splash < 0) {
                d.y += Pace(d.fall);
                if (d.y >= kBottom)
                    d.splash = 0;
            } else {
                d.splash += Pace(kSub);
            }
        }
        std::erase_if(drops_, [](const Drop& d) { return d.splash >= 4 * kSub; });
        for (const Drop& d : drops_) {
            if (d.splash < 0) {
                const int row = d.y / kSub;
                Put(d.column, row, kTop, d.ink);
                Put(d.column, row - 1, kTop * 3 / 5, d.ink);
                Put(d.column, row - 2, kTop * 3 / 10, d.ink);
                continue;
            }
            // The splash: the drop on the ground, then two droplets thrown up and out.
            const int age = d.splash / kSub;
            const int fade = kTop - age * kTop / 5;
            if (age == 0)
                Put(d.column, kGridRows - 1, kTop, d.ink);
            const int out = age + 1;
            const int row = kGridRows - 1 - (age == 1 || age == 2 ? 1 : 0);
            Put(d.column - out, row, fade, d.ink);
            Put(d.column + out, row, fade, d.ink);
        }
    }

    std::vector<Drop> drops_;
};

// Stars far away near the centre, coming closer: they speed up outwards and brighten, and
// the fast ones draw a short streak.
class Starfield : public Generator {
public:
    Starfield(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddRamp(lamps);
        for (Star& s : stars_)
            Place(s, random_.Between(kNear, kFar));
    }

private:
    static constexpr int kFar = 4096, kNear = 64, kLens = 48; // kLens: sixteenths off centre at x = z
    struct Star {
        int x, y, z;
    };

    void Place(Star& s, int z)
    {
        do {
            s.x = random_.Between(-kFar, kFar);
            s.y = random_.Between(-kFar / 2, kFar / 2);
        } while (std::abs(s.x) < 256 && std::abs(s.y) < 256); // a star dead ahead never moves
        s.z = z;
    }

    // Sixteenths off the centre.
    static std::pair<int, int> Offset(const Star& s, int z) { return {s.x * kLens / z, s.y * kLens / z}; }
    static void Light(std::pair<int, int> offset, int& column, int& row)
    {
        const int x = kGridColumns * kSub / 2 + offset.first, y = kGridRows * kSub / 2 + offset.second;
        column = x >= 0 ? x / kSub : -1;
        row = y >= 0 ? y / kSub : -1;
    }

    void Draw(int) override
    {
        for (Star& s : stars_) {
            const int was = s.z;
            // A constant share of the distance a frame: the star's speed across the grid grows
            // as it comes closer.
            s.z -= std::max(1, Pace(s.z / 20));
            int c = -1, r = -1;
            const auto offset = Offset(s, std::max(s.z, 1));
            if (s.z > kNear)
                Light(offset, c, r);
            if (c < 0 || c >= kGridColumns || r < 0 || r >= kGridRows) {
                Place(s, kFar - random_.Below(kFar / 4));
                continue;
            }
            // Dark round the centre, where the far stars crowd; bright from half way out on.
            const int out = std::abs(offset.first) + 2 * std::abs(offset.second) - 4 * kSub;
            Put(c, r, out * kLevels / (7 * kSub));
            // A streak back to where it was, when it moved more than a light.
            int pc = -1, pr = -1;
            Light(Offset(s, was), pc, pr);
            if (std::abs(pc - c) > 1 || std::abs(pr - r) > 1)
                Put((pc + c) / 2, (pr + r) / 2, out * kLevels / (14 * kSub));
        }
    }

    std::array<Star, 50> stars_{};
};

// Streams fall down the columns: a bright head, a trail that dims behind it, lights in the
// trail flickering as the glyphs change.
class MatrixRain : public Generator {
public:
    MatrixRain(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddRamp(lamps);
        for (Stream& s : streams_)
            if (random_.Chance(500))
                Start(s, random_.Between(0, kGridRows * kSub));
    }

private:
    struct Stream {
        int head = -1; // sixteenths; −1 when the column rests
        int fall = 0, length = 0;
    };

    void Start(Stream& s, int head)
    {
        s.head = head;
        s.fall = random_.Between(5, 12);
        s.length = random_.Between(5, 14);
    }

    void Draw(int) override
    {
        const int trail = kTop * 11 / 20; // the lit middle of the ramp: the trail lamp itself
        for (int c = 0; c < kGridColumns; ++c) {
            Stream& s = streams_[static_cast<std::size_t>(c)];
            if (s.head < 0) {
                if (random_.Below(1000) < Pace(30))
                    Start(s, 0);
                continue;
            }
            s.head += Pace(s.fall);
            const int head = s.head / kSub;
            if (head - s.length >= kGridRows) {
                s.head = -1;
                continue;
            }
            Put(c, head, kTop);
            for (int i = 1; i <= s.length; ++i) {
                const int fade = trail - (i * trail / (s.length + 1)) / 2 - (i > s.length - 2 ? trail / 3 : 0);
                Put(c, head - i, random_.Chance(60) ? fade / 3 : fade);
            }
        }
    }

    std::array<Stream, kGridColumns> streams_{};
};

// Drops on water: rings spread from random points, fading as they grow, a weaker ring behind.
class Ripples : public Generator {
public:
    Ripples(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddInkPerLamp(lamps);
    }

private:
    static constexpr int kWidth = kSub * 3 / 2; // half the ring's width
    static constexpr int kReach = 30 * kSub;    // a ring fades out at this radius
    struct Ring {
        int x, y, radius, ink;
    };

    void Draw(int) override
    {
        if (rings_.empty() || random_.Below(1000) < Pace(60))
            rings_.push_back({random_.Between(4, kGridColumns - 5) * kSub + kSub / 2,
                              random_.Between(3, kGridRows - 4) * kSub + kSub / 2, 0, random_.Below(Inks())});
        for (Ring& ring : rings_)
            ring.radius += Pace(6);
        std::erase_if(rings_, [](const Ring& ring) { return ring.radius >= kReach; });
        for (const Ring& ring : rings_) {
            const int strength = kTop * (kReach - ring.radius) / kReach;
            const int inner = std::max(0, ring.radius - 5 * kSub - kWidth), outer = ring.radius + kWidth;
            for (int c = 0; c < kGridColumns; ++c)
                for (int r = 0; r < kGridRows; ++r) {
                    const int dx = c * kSub + kSub / 2 - ring.x, dy = r * kSub + kSub / 2 - ring.y;
                    if (dx * dx + dy * dy >= outer * outer || dx * dx + dy * dy <= inner * inner)
                        continue; // off both rings
                    const int distance = Sqrt(dx * dx + dy * dy);
                    const int off = std::abs(distance - ring.radius);
                    const int behind = std::abs(distance - (ring.radius - 5 * kSub)) + kWidth / 2;
                    const int near = std::min(off, ring.radius > 5 * kSub ? behind : kWidth);
                    if (near < kWidth)
                        Put(c, r, strength * (kWidth - near) / kWidth * 3 / 2 - (near == off ? 0 : kTop / 4),
                            ring.ink);
                }
        }
    }

    std::vector<Ring> rings_;
};

// Blobs that drift on their own orbits and melt together where they meet.
class Metaballs : public Generator {
public:
    Metaballs(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddRamp(lamps);
        for (Ball& b : balls_)
            b = {random_.Between(3, 7), random_.Between(4, 9), random_.Below(kTurn), random_.Below(kTurn),
                 random_.Between(3 * kSub, 5 * kSub)};
    }

private:
    struct Ball {
        int spinX, spinY, phaseX, phaseY; // angle a frame in 256ths, and where it starts
        int radius;                       // sixteenths
    };

    void Draw(int frame) override
    {
        std::array<std::pair<int, int>, 4> at{};
        for (std::size_t i = 0; i < balls_.size(); ++i) {
            const Ball& b = balls_[i];
            const std::int64_t turned = std::int64_t{frame} * options_.speed / 100;
            at[i] = {kGridColumns * kSub / 2 + Sin(b.phaseX + static_cast<int>(turned * b.spinX / 2)) * 16 * kSub / kOne,
                     kGridRows * kSub / 2 + Cos(b.phaseY + static_cast<int>(turned * b.spinY / 2)) * 7 * kSub / kOne};
        }
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                int field = 0; // 256 on a lone ball's edge
                for (std::size_t i = 0; i < balls_.size(); ++i) {
                    const int dx = c * kSub + kSub / 2 - at[i].first, dy = r * kSub + kSub / 2 - at[i].second;
                    field += balls_[i].radius * balls_[i].radius * 256 / (dx * dx + dy * dy + 1);
                }
                Put(c, r, (std::min(field, 1024) - 160) * kLevels / 640);
            }
    }

    std::array<Ball, 4> balls_{};
};

// Lamps light up here and there, each fading in and out at its own pace.
class Twinkle : public Generator {
public:
    Twinkle(const EffectOptions& options, std::string_view lamps) : Generator(options)
    {
        AddInkPerLamp(lamps);
        for (Light& light : lights_)
            if (random_.Chance(150))
                Start(light, random_.Below(kTurn / 2));
    }

private:
    struct Light {
        int age = -1; // angle units through half a turn of the sine; −1 when dark
        int pace = 0, ink = 0;
    };

    void Start(Light& light, int age)
    {
        light.age = age;
        light.pace = random_.Between(12, 40);
        light.ink = random_.Below(Inks());
    }

    void Draw(int) override
    {
        for (int c = 0; c < kGridColumns; ++c)
            for (int r = 0; r < kGridRows; ++r) {
                Light& light = lights_[static_cast<std::size_t>(StepOf(c, r))];
                if (light.age < 0) {
                    if (random_.Below(10000) < Pace(45))
                        Start(light, 0);
                    continue;
                }
                light.age += std::max(1, Pace(light.pace));
                if (light.age >= kTurn / 2) {
                    light.age = -1;
                    continue;
                }
                Put(c, r, Sin(light.age) * kLevels / kOne, light.ink);
            }
    }

    std::array<Light, kGridCells> lights_{};
};

template <typename Kind>
std::unique_ptr<Effect> Make(const EffectOptions& options, std::string_view lamps)
{
    return std::make_unique<Kind>(options, lamps);
}

struct Entry {
    EffectInfo info;
    std::unique_ptr<Effect> (*make)(const EffectOptions&, std::string_view);
};

const std::array<Entry, 8> kEffects{{
    {{"plasma", "soft waves of colour flowing round, in a loop as long as the frames",
      "the colours it flows through, in order, back to the first", "EHIDCDIH", 2},
     Make<Plasma>},
    {{"fire", "flames rising from the bottom", "the flame's colours, black below the darkest", "GDCB", 1},
     Make<Fire>},
    {{"rain", "drops falling with short tails and splashing on the bottom row", "the drops' colours, one each",
      "EB", 1},
     Make<Rain>},
    {{"starfield", "stars flying out of the centre, brightening as they come closer",
      "the stars' colours from far to near (by brightness)", "EB", 1},
     Make<Starfield>},
    {{"matrix", "green trails falling down the columns behind bright heads",
      "the trail's and the head's colours (by brightness)", "FB", 1},
     Make<MatrixRain>},
    {{"ripples", "rings spreading from random points and fading", "the rings' colours, one each", "EIB", 1},
     Make<Ripples>},
    {{"metaballs", "blobs drifting and melting together", "the colours from the blobs' edges to their hearts",
      "HIB", 1},
     Make<Metaballs>},
    {{"twinkle", "lamps fading in and out here and there",
      "the lamps' colours, one each; each fades through the darker ones chosen", "GDHIB", 1},
     Make<Twinkle>},
}};

const Entry* FindEntry(std::string_view name)
{
    for (const Entry& entry : kEffects)
        if (name == entry.info.name)
            return &entry;
    return nullptr;
}

} // namespace

std::span<const EffectInfo> Effects()
{
    static const std::vector<EffectInfo> infos = [] {
        std::vector<EffectInfo> out;
        for (const Entry& entry : kEffects)
            out.push_back(entry.info);
        return out;
    }();
    return infos;
}

const EffectInfo* FindEffect(std::string_view name)
{
    for (const EffectInfo& info : Effects())
        if (name == info.name)
            return &info;
    return nullptr;
}

std::unique_ptr<Effect> StartEffect(std::string_view name, const EffectOptions& options)
{
    const Entry* entry = FindEntry(name);
    if (!entry)
        throw Error("There is no effect called " + std::string(name));
    if (options.frames < 1)
        throw Error("An effect makes at least one frame");
    CheckFrameLimit("effect", options.frames);
    if (options.speed < kMinEffectSpeed || options.speed > kMaxEffectSpeed)
        throw Error("The speed of an effect is 0.1 to 10");
    const std::string_view lamps = options.lamps.empty() ? entry->info.defaultLamps : options.lamps;
    if (lamps.size() < entry->info.minLamps || lamps.size() > kMaxEffectLamps)
        throw Error("The effect " + std::string(name) + " takes " + std::to_string(entry->info.minLamps) + " to "
                    + std::to_string(kMaxEffectLamps) + " lamps");
    for (char letter : lamps)
        if (!ColorOfLetter(letter))
            throw Error("'" + std::string(1, letter) + "' is no lamp letter");
    return entry->make(options, lamps);
}

std::vector<std::string> MakeEffect(std::string_view name, const EffectOptions& options)
{
    const auto effect = StartEffect(name, options);
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(options.frames));
    for (int i = 0; i < options.frames; ++i)
        lines.push_back(effect->Next());
    return lines;
}

} // namespace nightglow
