/*
 * Turns a range of frames into a C header that holds a show's data and the functions that read it.
 * StoredFrames merges equal neighbouring frames into records, and both MeasureCode and
 * WriteCHeader run through it, so the measured counts and the written arrays agree as long as both
 * get the same options, frames and range. MeasureCode has to come first: WriteCHeader prints its
 * frame count, record size and length ahead of the data. The other functions look up boards,
 * translate colour orders and word messages.
 */
#include "render/c_header.h"

#include "core/error.h"
#include "live/frame_lights.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace nightglow::render {

namespace {

// A record keeps its duration in two bytes, which hold at most 65,535, so this limit must stay
// below that.
constexpr std::uint32_t kMaxDurationMs = 60'000; // a longer run is stored as several frames
constexpr std::uint32_t kBlockBytes = 32'767;    // avr-gcc's largest object
// Sixteen entries of three bytes, so that every value of a four-bit lamp index has a colour to
// read.
constexpr std::uint32_t kPaletteBytes = 16 * 3;
constexpr std::uint32_t kStripMicrosecondsPerLight = 30; // 24 bits of 1.25 µs

// The player's code measured 830 bytes on the ATmega328p and 1,048 on the ATmega2560 (avr-gcc
// -Os, a one-frame show; each block of frames past the first adds a case of a few bytes).
constexpr BoardSpec kBoards[] = {
    {"uno", "atmega328p", 32'256, "pin 6 (PD6)", 'D', 6, 1'024},
    {"nano", "atmega328p", 30'720, "pin 6 (PD6)", 'D', 6, 1'024},
    {"mega", "atmega2560", 253'952, "pin 22 (PA0)", 'A', 0, 1'536},
};

// Every stored frame in order: each run of frames whose lights show the same lamps, packed two
// lights a byte (the first in the high half), with how long it shows in milliseconds.
class StoredFrames {
public:
    // An odd light count rounds up to a whole byte: 3 lights take (3 + 1) / 2 = 2 bytes.
    explicit StoredFrames(const CodeOptions& options)
        : lights_(options.lights.layout)
        , fps_(options.fps)
        , bytes_((static_cast<std::size_t>(lights_.Lights()) + 1) / 2)
    {
    }
    std::size_t LampBytes() const { return bytes_; }

    // `emit(lamps, ms)` for each; false when `step` stopped it.
    template <typename Emit>
    bool Walk(const FrameList& frames, int first, int last, Emit&& emit, const std::function<bool(int)>& step)
    {
        // `current` holds the lamps of the run still open, `next` those of the frame just read.
        // Swapping them reuses both buffers instead of allocating for each frame.
        std::vector<std::uint8_t> current, next;
        int runStart = first;
        for (int n = first; n <= last; ++n) {
            // Asked before the frame is read. A stop leaves the open run unemitted, so what was
            // emitted so far is incomplete.
            if (step && !step(n - first))
                return false;
            // Frame numbers count from 1 here, while the list is indexed from 0.
            Pack(frames.Get(n - 1), next);
            // At the first frame `current` is still empty and would differ from anything, so the
            // test on n keeps an empty run from being emitted.
            if (n > first && next != current) {
                Flush(current, runStart - first, n - first, emit);
                runStart = n;
            }
            current.swap(next);
        }
        // The last run has no differing frame after it to close it. This needs first <= last, as
        // otherwise there are no lamps to emit.
        Flush(current, runStart - first, last + 1 - first, emit);
        return true;
    }

private:
    void Pack(std::string_view line, std::vector<std::uint8_t>& out)
    {
        const auto lamps = lights_.Lamps(line, live::FrameLights::LampOrder::wiring);
        // Wiring order makes light k of a record the k-th light along the line, so a player can
        // stream the lamps as they are stored.
        out.assign(bytes_, 0);
        // Lamps 3 and 5 pack to 0x35. The halves are ORed in, which is why the bytes are zeroed
        // first; with an odd count the last low half stays 0.
        for (std::size_t light = 0; light < lamps.size(); ++light)
            out[light / 2] |= static_cast<std::uint8_t>(light % 2 == 0 ? lamps[light] << 4 : lamps[light]);
    }
    // When frame `n` (from the first) begins, in whole milliseconds, rounded: the roundings
    // are carried, so a show keeps its length.
    std::uint64_t StartMs(std::int64_t n) const { return static_cast<std::uint64_t>((n * 2000 + fps_) / (2 * fps_)); }
    template <typename Emit>
    void Flush(const std::vector<std::uint8_t>& lamps, int from, int to, Emit& emit)
    {
        // The difference of two rounded starts, not a rounded length: at 30 frames a second the
        // starts are 0, 33, 67 and 100 ms, so single frames last 33, 34 and 33 ms.
        std::uint64_t ms = StartMs(to) - StartMs(from);
        // A run of 150,000 ms becomes records of 60,000, 60,000 and 30,000 with the same lamps.
        // The strict comparison leaves a run of exactly 60,000 whole, with no record of 0 ms after
        // it.
        for (; ms > kMaxDurationMs; ms -= kMaxDurationMs)
            emit(lamps, kMaxDurationMs);
        emit(lamps, static_cast<std::uint32_t>(ms));
    }

    // Must stay declared before bytes_, whose initialiser calls it: members are initialised in the
    // order of declaration.
    live::FrameLights lights_;
    int fps_;
    std::size_t bytes_;
};

} // namespace

// Makes a C identifier of the stem: "show-1" becomes show_1, "2024" becomes _2024 and an empty
// stem becomes a lone underscore.
std::string CodeName(const std::string& stem)
{
    std::string name;
    for (const char c : stem)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        name.insert(name.begin(), '_');
    return name;
}

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string CornerName(live::Corner corner)
{
    // There is no default, so a compiler can warn when a corner is added; topLeft leaves the
    // switch for the return at the end.
    switch (corner) {
    case live::Corner::topRight:
        return "top-right";
    case live::Corner::bottomLeft:
        return "bottom-left";
    case live::Corner::bottomRight:
        return "bottom-right";
    case live::Corner::topLeft:
        break;
    }
    return "top-left";
}

std::string Wiring(const live::WiringLayout& layout)
{
    std::string text = "wired from the " + CornerName(layout.first) + " light "
        + (layout.columns ? "column by column" : "row by row") + (layout.serpentine ? ", serpentine" : "");
    // A single panel is the whole matrix, so its chaining is left out of the text.
    if (layout.panels.across * layout.panels.down > 1)
        text += "; " + std::to_string(layout.panels.across) + " x " + std::to_string(layout.panels.down) + " panels of "
            + std::to_string(layout.width) + " x " + std::to_string(layout.height) + " chained from the "
            + CornerName(layout.panels.chain.first) + " " + (layout.panels.chain.columns ? "by columns" : "by rows")
            + (layout.panels.chain.serpentine ? ", serpentine" : "");
    if (layout.rotation != 0)
        text += "; the grid turned " + std::to_string(layout.rotation) + " degrees";
    return text;
}

// Bytes as a C initialiser, 16 a line.
class HexLines {
public:
    explicit HexLines(std::string& out) : out_(out) {}
    void Put(std::uint8_t byte)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        out_ += column_ == 0 ? "    0x" : " 0x";
        out_ += kDigits[byte >> 4];
        out_ += kDigits[byte & 15];
        out_ += ',';
        if (++column_ == 16) {
            out_ += '\n';
            column_ = 0;
        }
    }
    // Ends a line that is only partly filled and does nothing at the start of one, so it can be
    // called before the first byte.
    void End()
    {
        if (column_ != 0)
            out_ += '\n';
        column_ = 0;
    }

private:
    std::string& out_;
    // Kept here, not derived from the text, so the caller may empty the string in the middle of a
    // line and the layout still goes on correctly.
    int column_ = 0;
};

} // namespace

const BoardSpec& SpecOf(Board board)
{
    // The enumerator is the index, so kBoards has to keep the order of Board; BoardNamed relies on
    // the same order for the way back.
    return kBoards[static_cast<std::size_t>(board)];
}

std::optional<Board> BoardNamed(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(kBoards); ++i)
        if (name == kBoards[i].name)
            return static_cast<Board>(i);
    return std::nullopt;
}

// Maps each letter, in either case, to its index in "rgb": "GRB" gives {1, 0, 2}. A wrong length,
// another letter or a repeated one gives nothing.
std::optional<ColourOrder> ColourOrderNamed(std::string_view name)
{
    if (name.size() != 3)
        return std::nullopt;
    ColourOrder order{};
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        const auto at = std::string_view("rgb").find(c);
        if (at == std::string_view::npos)
            return std::nullopt;
        order[i] = static_cast<std::uint8_t>(at);
    }
    // Three different values from 0 to 2 must be a permutation, so each colour is sent exactly
    // once.
    if (order[0] == order[1] || order[1] == order[2] || order[0] == order[2])
        return std::nullopt;
    return order;
}

std::string ColourOrderName(const ColourOrder& order)
{
    std::string name;
    for (const std::uint8_t c : order)
        name.push_back("RGB"[c]);
    return name;
}

// A dry run of the export: it walks and packs all the frames but keeps only counts. It passes no
// step function, so nothing can stop it halfway.
CodeSize MeasureCode(const CodeOptions& options, const FrameList& frames, int first, int last)
{
    StoredFrames stored(options);
    CodeSize size;
    size.recordBytes = static_cast<std::uint32_t>(2 + stored.LampBytes());
    // No emitted duration exceeds this, so it is a valid start for the minimum.
    size.shortestFrameMs = kMaxDurationMs;
    stored.Walk(frames, first, last,
                [&size](const std::vector<std::uint8_t>&, std::uint32_t ms) {
                    ++size.storedFrames;
                    size.lengthMs += ms;
                    size.shortestFrameMs = std::min(size.shortestFrameMs, ms);
                },
                {});
    size.dataBytes = kPaletteBytes + size.storedFrames * size.recordBytes;
    const BoardSpec& board = SpecOf(options.board);
    size.flashBytes = size.dataBytes + board.playerCode;
    size.boardFlash = board.flash;
    // On the Uno 32,256 - 48 - 1,024 leaves 31,184 bytes. With 256 lights a record is 2 + 128 =
    // 130 bytes, so 239 frames fit.
    const std::uint64_t room = size.boardFlash - kPaletteBytes - board.playerCode;
    size.framesThatFit = std::min<std::uint64_t>(size.storedFrames, room / size.recordBytes);
    size.stripMicroseconds = static_cast<std::uint64_t>(options.lights.layout.Lights()) * kStripMicrosecondsPerLight;
    return size;
}

// Only words the message from the measured numbers; it does not test whether the show fits.
std::string TooLargeWords(const CodeOptions& options, const CodeSize& size)
{
    const BoardSpec& board = SpecOf(options.board);
    return "The show does not fit the " + std::string(board.name) + "'s " + std::to_string(board.flash)
        + " bytes of flash: its " + std::to_string(size.storedFrames) + " stored frames of "
        + std::to_string(size.recordBytes) + " bytes need " + std::to_string(size.flashBytes) + " with the player, and "
        + std::to_string(size.framesThatFit)
        + " of them fit. Fewer frames (--frames), a smaller matrix (--size) or holds (a run of identical "
          "frames is stored once) make it smaller";
}

std::string SlowStripWords(const CodeSize& size)
{
    // An empty result means the line keeps up. 1,200 lights take 36,000 µs, too long for a
    // shortest frame of 33 ms, and are reported as 36.0 ms.
    if (size.stripMicroseconds <= std::uint64_t{size.shortestFrameMs} * 1000)
        return {};
    char strip[32];
    std::snprintf(strip, sizeof strip, "%.1f", static_cast<double>(size.stripMicroseconds) / 1000.0);
    return "A WS2812 line takes " + std::string(strip) + " ms to show a frame of these lights, longer than the show's "
        + std::to_string(size.shortestFrameMs)
        + " ms frames: the player drops frames evenly where it has no time for them and keeps the show's length";
}

// Hands the text to the sink in pieces, in order. When `step` stops the walk it returns false, and
// the sink keeps the unfinished header written up to then.
bool WriteCHeader(const CodeOptions& options, const CodeSize& size, const FrameList& frames, int first, int last,
                  ByteSink& sink, const std::function<bool(int done)>& step)
{
    const std::string name = CodeName(options.stem);
    const std::string NAME = Upper(name);
    const live::WiringLayout& layout = options.lights.layout;
    // 65,530 lights make 32,765 + 2 = 32,767 bytes, just within a block. Beyond that perBlock
    // would be 0 and the division after it would fail, so this check comes first.
    if (size.recordBytes > kBlockBytes)
        throw Error("A frame of " + std::to_string(layout.Lights())
                    + " lights is too large for a microcontroller's flash array (at most 65530 lights)");
    const std::uint32_t perBlock = kBlockBytes / size.recordBytes;
    // Rounded up: at 130 bytes a record a block holds 252, so 600 records need (600 + 251) / 252 =
    // 3 blocks.
    const std::uint64_t blocks = (size.storedFrames + perBlock - 1) / perBlock;
    const std::uint64_t lengthMs = size.lengthMs;

    std::string out;
    char brightness[64];
    std::snprintf(brightness, sizeof brightness, "brightness %d %%, gamma %g", options.lights.brightness,
                  options.lights.gamma);
    out += "/* " + options.stem
        + ".h: a Nightglow show for microcontrollers, made by nightglow-render " NIGHTGLOW_VERSION ".\n"
          " *\n"
          " * "
        + std::to_string(layout.MatrixWidth()) + " x " + std::to_string(layout.MatrixHeight()) + " = "
        + std::to_string(layout.Lights()) + " lights on one line, " + Wiring(layout) + ".\n * "
        + std::to_string(size.storedFrames)
        + " stored frames (a run of identical frames is stored once, with how long it "
          "shows), "
        + std::to_string(lengthMs)
        + " ms in all.\n"
          " * A light's three bytes are its lamp's after "
        + brightness + ", in the order " + ColourOrderName(options.order)
        + ".\n"
          " *\n"
          " * In flash on AVR (PROGMEM, read with pgm_read_byte, far past 64 KB); plain const arrays\n"
          " * elsewhere. To read the show:\n"
          " *   "
        + name + "_duration(i)    how long stored frame i (0 ... " + NAME
        + "_FRAMES - 1) shows, in ms\n"
          " *   "
        + name
        + "_lamp(i, k)     the lamp (0 ... 15) of light k in stored frame i\n"
          " *   "
        + name
        + "_lamp_byte(l, c) byte c (0 ... 2, in the order above) of lamp l\n"
          " *   "
        + name + "_frame(i, out)  unpacks stored frame i into out: " + NAME
        + "_LIGHTS x 3 bytes in wiring order\n"
          " * and, to stream a frame without a buffer, "
        + name + "_record(i) and " + name
        + "_read(at).\n"
          " */\n"
          "#ifndef "
        + NAME + "_H_INCLUDED\n#define " + NAME + "_H_INCLUDED\n\n#include <stdint.h>\n\n";
    // An int has 16 bits on AVR, so the UL suffix makes the generated code count and multiply in
    // 32.
    out += "#define " + NAME + "_LIGHTS " + std::to_string(layout.Lights()) + "UL\n";
    out += "#define " + NAME + "_FRAMES " + std::to_string(size.storedFrames) + "UL /* stored frames */\n";
    out += "#define " + NAME + "_LENGTH_MS " + std::to_string(lengthMs) + "UL /* one pass of the show */\n";
    out += "#define " + NAME + "_RECORD_BYTES " + std::to_string(size.recordBytes)
        + "U /* a stored frame: its duration (two bytes, low first), then its lamps, two lights a byte, the first "
          "in the high half */\n";
    out += "#define " + NAME + "_RECORDS_PER_BLOCK " + std::to_string(perBlock) + "U\n\n";
    // One set of names covers three kinds of memory: far addresses on AVRs with RAMPZ,
    // program-memory pointers on smaller ones and ordinary pointers elsewhere. The functions
    // further down go through these names alone.
    out += "#if defined(__AVR__)\n"
           "#include <avr/pgmspace.h>\n"
           "#define "
        + NAME
        + "_FLASH PROGMEM\n"
          "#if defined(RAMPZ) /* more than 64 KB of flash: far addresses reach all of it */\n"
          "typedef uint_farptr_t "
        + name + "_address;\n#define " + NAME + "_ADDRESS(array) pgm_get_far_address(array)\n"
        + "static inline uint8_t " + name + "_read(" + name + "_address at) { return pgm_read_byte_far(at); }\n"
        + "#else\ntypedef const uint8_t *" + name + "_address;\n#define " + NAME + "_ADDRESS(array) (array)\n"
        + "static inline uint8_t " + name + "_read(" + name + "_address at) { return pgm_read_byte(at); }\n"
        + "#endif\n#else\n#define " + NAME + "_FLASH\ntypedef const uint8_t *" + name + "_address;\n#define " + NAME
        + "_ADDRESS(array) (array)\nstatic inline uint8_t " + name + "_read(" + name
        + "_address at) { return *at; }\n#endif\n\n";

    // The palette: the nine lamps, then black for the entries no lamp uses.
    const live::LightMapping mapping = options.lights.Mapping();
    out += "static const uint8_t " + name + "_palette[" + std::to_string(kPaletteBytes) + "] " + NAME + "_FLASH = {\n";
    {
        HexLines hex(out);
        for (std::size_t lamp = 0; lamp < 16; ++lamp) {
            // Zeroed for each entry, so those past the last lamp come out black.
            std::uint8_t rgb[3] = {};
            if (lamp < kLamps.size())
                mapping.Write(kLamps[lamp].color, rgb);
            // `order` lists which colour goes out at each place: {1, 0, 2} writes green, red,
            // blue.
            for (const std::uint8_t c : options.order)
                hex.Put(rgb[c]);
        }
        hex.End();
    }
    out += "};\n";
    sink.Write(out);
    out.clear();

    // The records, in blocks of whole records no larger than an AVR object may be.
    StoredFrames stored(options);
    std::uint64_t record = 0;
    HexLines hex(out);
    const bool done = stored.Walk(
        frames, first, last,
        [&](const std::vector<std::uint8_t>& lamps, std::uint32_t ms) {
            // Record 252 of the example opens block 1. End completes the previous block's last
            // line before its brace; ahead of the first block it has nothing to do.
            if (record % perBlock == 0) {
                hex.End();
                out += (record == 0 ? "\n" : "};\n\n");
                out += "static const uint8_t " + name + "_block_" + std::to_string(record / perBlock) + "[] " + NAME
                    + "_FLASH = {\n";
            }
            // Low byte first, as the generated _duration reads it: 60,000 is 0xEA60 and is written
            // as 0x60, 0xea.
            hex.Put(static_cast<std::uint8_t>(ms & 0xFF));
            hex.Put(static_cast<std::uint8_t>(ms >> 8));
            for (const std::uint8_t byte : lamps)
                hex.Put(byte);
            ++record;
            // Passing the text on at about 64 KB keeps a long show from being held in memory
            // whole.
            if (out.size() > (1 << 16)) {
                sink.Write(out);
                out.clear();
            }
        },
        step);
    if (!done)
        return false;
    // The walk emits at least one record, so a block is open here and needs its closing brace.
    hex.End();
    out += "};\n\n";

    // Each block is an array of its own, and pgm_get_far_address needs a symbol the linker can
    // resolve, so a switch picks the block. The offset fits 16 bits because a block is at most
    // 32,767 bytes.
    out += "/* Where stored frame i's record is. */\n"
           "static inline "
        + name + "_address " + name + "_record(uint32_t i)\n{\n    const uint16_t at = (uint16_t)((uint16_t)(i % "
        + NAME + "_RECORDS_PER_BLOCK) * " + NAME + "_RECORD_BYTES);\n    switch (i / " + NAME
        + "_RECORDS_PER_BLOCK) {\n";
    // The last block is left to the default branch: three blocks give cases 0 and 1, and a single
    // block gives no case at all.
    for (std::uint64_t b = 0; b + 1 < blocks; ++b)
        out += "    case " + std::to_string(b) + ":\n        return " + NAME + "_ADDRESS(" + name + "_block_"
            + std::to_string(b) + ") + at;\n";
    out += "    default:\n        return " + NAME + "_ADDRESS(" + name + "_block_" + std::to_string(blocks - 1)
        + ") + at;\n    }\n}\n\n";
    // The high byte is cast before the shift because 0xEA << 8 would overflow AVR's 16-bit signed
    // int.
    out += "/* How long stored frame i shows, in milliseconds. */\n"
           "static inline uint16_t "
        + name + "_duration(uint32_t i)\n{\n    const " + name + "_address at = " + name
        + "_record(i);\n    return (uint16_t)(" + name + "_read(at) | (uint16_t)" + name
        + "_read(at + 1) << 8);\n}\n\n";
    // The 2 skips the duration. Light 5 is in lamp byte 5 / 2 = 2, in the low half because 5 is
    // odd.
    out += "/* The lamp (0 ... 15) of light k of stored frame i. */\n"
           "static inline uint8_t "
        + name + "_lamp(uint32_t i, uint32_t k)\n{\n    const uint8_t two = " + name + "_read(" + name
        + "_record(i) + 2 + k / 2);\n    return (uint8_t)(k % 2 == 0 ? two >> 4 : two & 0x0F);\n}\n\n";
    // The mask keeps any index inside the palette: the last byte read is 3 * 15 + 2 = 47 of 48.
    out += "/* Byte c (0 ... 2) of lamp l, in the strip's colour order. */\n"
           "static inline uint8_t "
        + name + "_lamp_byte(uint8_t l, uint8_t c)\n{\n    return " + name + "_read(" + NAME + "_ADDRESS(" + name
        + "_palette) + 3 * (l & 0x0F) + c);\n}\n\n";
    // Reads each packed byte once, at the even light, and keeps it in `two` for the odd light
    // after it.
    out += "/* Unpacks stored frame i into out: " + NAME
        + "_LIGHTS x 3 bytes, each light's in the colour order, in wiring order. */\n"
          "static inline void "
        + name + "_frame(uint32_t i, uint8_t *out)\n{\n    " + name + "_address at = " + name
        + "_record(i) + 2;\n    uint8_t two = 0;\n    for (uint32_t k = 0; k < " + NAME
        + "_LIGHTS; ++k) {\n        uint8_t lamp;\n        if (k % 2 == 0) {\n            two = " + name
        + "_read(at++);\n            lamp = (uint8_t)(two >> 4);\n        } else {\n            lamp = (uint8_t)(two & "
          "0x0F);\n        }\n        for (uint8_t c = 0; c < 3; ++c)\n            *out++ = "
        + name + "_lamp_byte(lamp, c);\n    }\n}\n\n#endif\n";
    sink.Write(out);
    return true;
}

} // namespace nightglow::render
