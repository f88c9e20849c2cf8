/*
 * Loads, saves, compares and checks the live output settings. Loading starts from a default
 * LiveSettings and replaces its fields through Number, Text and Gamma, which give a fallback or
 * empty text for a value they cannot use, so one bad entry does not spoil the others.
 * SaveLiveSettings writes under the same names, and the two must change together. Store errors end
 * inside loading and saving, while CheckedTarget lets its errors out to the caller.
 */
#include "live/live_settings.h"

#include "core/error.h"
#include "store/registry.h"

#include <charconv>
#include <climits>

namespace nightglow::live {

namespace {

// A REG_DWORD in [min, max], or `fallback`.
int Number(store::TRegistry& registry, const char* name, int min, int max, int fallback)
{
    if (!registry.ValueExists(name))
        return fallback;
    try {
        const int value = registry.ReadInteger(name);
        return value >= min && value <= max ? value : fallback;
    } catch (const Error&) {
        return fallback; // a hand-edited value of another type
    }
}

// A string value, or empty when it is missing or cannot be read. Empty text makes Gamma fall back
// and CheckedTarget report that there is no target.
std::string Text(store::TRegistry& registry, const char* name)
{
    try {
        return registry.ValueExists(name) ? registry.ReadString(name) : std::string();
    } catch (const Error&) {
        return {};
    }
}

// The whole text must be a number from 0.1 to 5. For "2.2x" from_chars stops before the x, so
// `end` is not the text's end and the fallback is given; empty text fails with an error, and a NaN
// fails the range test.
double Gamma(const std::string& text, double fallback)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0.1 && value <= 5.0 ? value
                                                                                                    : fallback;
}

} // namespace

// Compares member by member, down through the layout, so a member added to LiveSettings or
// WiringLayout goes unnoticed until it is added here as well.
bool operator==(const LiveSettings& a, const LiveSettings& b)
{
    const auto offset = [](const WiringLayout& l) {
        // An unset offset becomes a pair of INT_MIN, outside the range that loading admits, so a
        // centred matrix differs from one placed at 0,0.
        return l.offset ? std::pair{l.offset->column, l.offset->row} : std::pair{INT_MIN, INT_MIN};
    };
    const WiringLayout &p = a.layout, &q = b.layout;
    return a.target == b.target && a.brightness == b.brightness && a.gamma == b.gamma && a.timeout == b.timeout
        && p.width == q.width && p.height == q.height && p.first == q.first && p.columns == q.columns
        && p.serpentine == q.serpentine && p.rotation == q.rotation && offset(p) == offset(q)
        && p.panels.across == q.panels.across && p.panels.down == q.panels.down
        && p.panels.chain.first == q.panels.chain.first && p.panels.chain.columns == q.panels.chain.columns
        && p.panels.chain.serpentine == q.panels.chain.serpentine;
}

Target LiveSettings::CheckedTarget() const
{
    if (target.empty())
        throw Error("No target: give the lights' address, such as ddp://matrix.local");
    const Target checked = ParseTarget(target);
    // Tested before CheckTargetFits, so that an oversized matrix is reported by its own width and
    // height, whatever the protocol.
    if (layout.Lights() > WiringLayout::kMaxLights)
        throw Error("A matrix of " + std::to_string(layout.MatrixWidth()) + "x" + std::to_string(layout.MatrixHeight())
                    + " has more than 65536 lights");
    CheckTargetFits(checked, layout.Lights());
    return checked;
}

LiveSettings LoadLiveSettings()
{
    LiveSettings settings;
    try {
        store::TRegistry registry;
        if (!registry.OpenKey(kLiveOutputKey, false))
            return settings;
        constexpr int kSide = WiringLayout::kMaxSide;
        WiringLayout& layout = settings.layout;
        settings.target = Text(registry, "Target");
        settings.brightness = Number(registry, "Brightness", 0, 100, settings.brightness);
        settings.gamma = Gamma(Text(registry, "Gamma"), settings.gamma);
        settings.timeout = static_cast<std::uint8_t>(Number(registry, "Timeout", 1, 255, settings.timeout));
        layout.width = Number(registry, "Width", 1, kSide, layout.width);
        layout.height = Number(registry, "Height", 1, kSide, layout.height);
        // The range keeps the cast within 0 to 3. The store holds Corner's numeric values, so
        // reordering that enum would change what saved settings mean.
        layout.first = static_cast<Corner>(Number(registry, "FirstLight", 0, 3, static_cast<int>(layout.first)));
        layout.columns = Number(registry, "Columns", 0, 1, 0) == 1;
        layout.serpentine = Number(registry, "Serpentine", 0, 1, 0) == 1;
        const int rotation = Number(registry, "Rotation", 0, 270, 0);
        // Number lets through anything from 0 to 270, but only quarter turns pass here: 180 % 90
        // is 0 and 180 stays, while 45 becomes 0.
        layout.rotation = rotation % 90 == 0 ? rotation : 0;
        // Panels within the largest side, so that the matrix's size cannot overflow.
        layout.panels.across = Number(registry, "PanelsAcross", 1, kSide / layout.width, 1);
        // Needs the height read above, which sets the limit: a height of half kSide allows two
        // panels down, a larger one a single panel. A stored count over the limit becomes 1, not
        // the limit.
        layout.panels.down = Number(registry, "PanelsDown", 1, kSide / layout.height, 1);
        layout.panels.chain.first = static_cast<Corner>(Number(registry, "FirstPanel", 0, 3, 0));
        layout.panels.chain.columns = Number(registry, "PanelColumns", 0, 1, 0) == 1;
        layout.panels.chain.serpentine = Number(registry, "PanelSerpentine", 0, 1, 0) == 1;
        // Centred defaults to 1, leaving the offset unset; the zeros SaveLiveSettings writes for a
        // centred matrix are therefore not read.
        if (Number(registry, "Centred", 0, 1, 1) == 0)
            layout.offset = WiringLayout::Offset{Number(registry, "OffsetColumn", -kSide, kSide, 0),
                                                 Number(registry, "OffsetRow", -kSide, kSide, 0)};
    } catch (const Error&) {
        // A store that cannot be read: the defaults stand.
    }
    return settings;
}

void SaveLiveSettings(const LiveSettings& settings)
{
    try {
        store::TRegistry registry;
        if (!registry.OpenKey(kLiveOutputKey, true))
            return;
        const WiringLayout& layout = settings.layout;
        char gamma[32]; // the C locale's digits whatever the user's, as from_chars reads them
        // The shortest digits that from_chars reads back as the same double, at most 24
        // characters, so the buffer has room. No terminator is written, hence the end pointer
        // below.
        const auto written = std::to_chars(gamma, gamma + sizeof gamma, settings.gamma);
        registry.WriteString("Target", settings.target);
        registry.WriteInteger("Brightness", settings.brightness);
        registry.WriteString("Gamma", std::string(gamma, written.ptr));
        registry.WriteInteger("Timeout", settings.timeout);
        registry.WriteInteger("Width", layout.width);
        registry.WriteInteger("Height", layout.height);
        registry.WriteInteger("FirstLight", static_cast<int>(layout.first));
        registry.WriteInteger("Columns", layout.columns ? 1 : 0);
        registry.WriteInteger("Serpentine", layout.serpentine ? 1 : 0);
        registry.WriteInteger("Rotation", layout.rotation);
        registry.WriteInteger("Centred", layout.offset ? 0 : 1);
        registry.WriteInteger("OffsetColumn", layout.offset ? layout.offset->column : 0);
        registry.WriteInteger("OffsetRow", layout.offset ? layout.offset->row : 0);
        registry.WriteInteger("PanelsAcross", layout.panels.across);
        registry.WriteInteger("PanelsDown", layout.panels.down);
        registry.WriteInteger("FirstPanel", static_cast<int>(layout.panels.chain.first));
        registry.WriteInteger("PanelColumns", layout.panels.chain.columns ? 1 : 0);
        registry.WriteInteger("PanelSerpentine", layout.panels.chain.serpentine ? 1 : 0);
    } catch (const Error&) {
        // The settings hold for this run; the next one starts from the old ones.
    }
}

} // namespace nightglow::live
