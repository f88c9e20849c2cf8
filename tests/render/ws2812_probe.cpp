// Runs an AVR program in simavr and reads the WS2812 line it drives: every edge of the data pin
// with its cycle, decoded by the datasheet's windows (a 0 is high 0.25–0.55 µs, a 1 is high
// 0.65–0.95 µs; the line low for 50 µs or more ends a frame) back to bytes.
//   ws2812_probe ELF MCU PORT BIT SECONDS
// prints one line a frame, "frame CYCLE BYTES", the cycle its first bit rose and its bytes in
// hex, and ends with "cycles N" and the clock ("hz F"). A high time in neither window, or a
// frame that is no whole number of bytes, is told on standard error (status 1).
#include "avr_ioport.h"
#include "sim_avr.h"
#include "sim_elf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kHz = 16'000'000;

struct Line {
    avr_t* avr = nullptr;
    bool high = false;
    std::uint64_t rose = 0;
    std::uint64_t fell = 0;
    bool inFrame = false;
    std::uint64_t frameStart = 0;
    std::vector<std::uint8_t> bits;
    bool failed = false;
};

double Microseconds(std::uint64_t cycles)
{
    return static_cast<double>(cycles) * 1e6 / kHz;
}

void EndFrame(Line& line)
{
    if (!line.inFrame)
        return;
    line.inFrame = false;
    if (line.bits.size() % 8 != 0) {
        std::fprintf(stderr, "a frame of %zu bits at cycle %llu is no whole number of bytes\n", line.bits.size(),
                     static_cast<unsigned long long>(line.frameStart));
        line.failed = true;
    }
    std::string text = "frame " + std::to_string(line.frameStart) + " ";
    char hex[3];
    for (std::size_t at = 0; at + 8 <= line.bits.size(); at += 8) {
        unsigned byte = 0;
        for (std::size_t b = 0; b < 8; ++b)
            byte = byte << 1 | line.bits[at + b];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    std::puts(text.c_str());
    line.bits.clear();
}

void Changed(avr_irq_t*, std::uint32_t value, void* param)
{
    Line& line = *static_cast<Line*>(param);
    const std::uint64_t now = line.avr->cycle;
    if (value && !line.high) {
        if (line.inFrame && Microseconds(now - line.fell) >= 50.0)
            EndFrame(line);
        if (!line.inFrame) {
            line.inFrame = true;
            line.frameStart = now;
        }
        line.high = true;
        line.rose = now;
    } else if (!value && line.high) {
        line.high = false;
        line.fell = now;
        const double high = Microseconds(now - line.rose);
        if (high >= 0.25 && high <= 0.55) {
            line.bits.push_back(0);
        } else if (high >= 0.65 && high <= 0.95) {
            line.bits.push_back(1);
        } else {
            std::fprintf(stderr, "a high of %.4f us at cycle %llu is neither a 0 nor a 1\n", high,
                         static_cast<unsigned long long>(line.rose));
            line.failed = true;
        }
    }
}

// Sleeping costs no time of the host's: the simulation jumps to the next event.
void SleepNot(avr_t*, avr_cycle_count_t) {}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: ws2812_probe ELF MCU PORT BIT SECONDS\n");
        return 2;
    }
    elf_firmware_t firmware{};
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    avr_t* avr = avr_make_mcu_by_name(argv[2]);
    if (!avr) {
        std::fprintf(stderr, "simavr knows no %s\n", argv[2]);
        return 1;
    }
    avr_init(avr);
    firmware.frequency = kHz;
    avr_load_firmware(avr, &firmware);
    avr->frequency = kHz;
    avr->sleep = SleepNot;
    avr->log = 0;

    Line line;
    line.avr = avr;
    avr_irq_t* pin = avr_io_getirq(avr, AVR_IOCTL_IOPORT_GETIRQ(argv[3][0]), std::atoi(argv[4]));
    avr_irq_register_notify(pin, Changed, &line);

    const auto end = static_cast<std::uint64_t>(std::atof(argv[5]) * kHz);
    int state = cpu_Running;
    while (avr->cycle < end && state != cpu_Done && state != cpu_Crashed)
        state = avr_run(avr);
    if (line.inFrame && !line.high && Microseconds(avr->cycle - line.fell) >= 50.0)
        EndFrame(line);
    std::printf("cycles %llu\nhz %u\n", static_cast<unsigned long long>(avr->cycle), kHz);
    if (state == cpu_Crashed) {
        std::fprintf(stderr, "the program crashed at cycle %llu\n", static_cast<unsigned long long>(avr->cycle));
        line.failed = true;
    }
    avr_terminate(avr);
    std::free(avr);
    std::free(firmware.flash);
    std::free(firmware.eeprom);
    return line.failed ? 1 : 0;
}
