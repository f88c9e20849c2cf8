#pragma once

// The lights' bytes of every frame as the real nightglow-send would send them: its --dry-run
// printout of DDP packets, read back. Every export is checked against it.
#include "tests/support/run_program.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nightglow::test_support {

using LightBytes = std::vector<std::uint8_t>;

// `options` are the wiring and mapping options, given to nightglow-send as they are.
inline std::vector<LightBytes> DryRunFrames(const std::string& sendProgram, const std::string& scene,
                                            const std::vector<std::string>& options)
{
    std::vector<std::string> args{scene, "--to", "ddp://127.0.0.1", "--dry-run"};
    args.insert(args.end(), options.begin(), options.end());
    const ProgramResult result = RunProgram(sendProgram, args);
    if (result.status != 0)
        throw std::runtime_error("nightglow-send --dry-run failed: " + result.err);
    std::vector<LightBytes> frames;
    std::vector<std::uint8_t> packet;
    const auto endPacket = [&] {
        // A DDP packet: a 10-byte header, then the lights' bytes from its offset on.
        if (packet.size() > 10)
            frames.back().insert(frames.back().end(), packet.begin() + 10, packet.end());
        packet.clear();
    };
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("frame ", 0) == 0) {
            if (!frames.empty())
                endPacket();
            frames.emplace_back();
        } else if (line.rfind("  packet ", 0) == 0) {
            endPacket();
        } else if (line.rfind("    ", 0) == 0) {
            std::istringstream hex(line.substr(10)); // after the offset
            for (unsigned byte; hex >> std::hex >> byte;)
                packet.push_back(static_cast<std::uint8_t>(byte));
        }
    }
    if (!frames.empty())
        endPacket();
    return frames;
}

} // namespace nightglow::test_support
