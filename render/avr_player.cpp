/*
 * Produces the C source of a player for the header that WriteCHeader writes. AvrPlayer copies the
 * template and fills in one placeholder after another through Replaced. The generated main copies
 * the palette to RAM and then loops: send_frame streams a record from flash, wait_until sleeps to
 * the frame's end, and frames already past are skipped. The template relies on the header's record
 * layout, two duration bytes and then two lamps a byte with the first in the high half, so both
 * must change together.
 */
#include "render/c_header.h"

#include <cctype>

namespace nightglow::render {

namespace {

// Works on its own copy of the text, from left to right. `from` must not be empty: find would
// match at every position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // expanded again. With "@bit@" found at 20 and "6" put in, it goes on at 21.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The player, with @stem@ (the header's file stem), @name@ / @NAME@ (its C prefix), @board@,
// @mcu@, @pin@, @port@ and @bit@ filled in.
constexpr const char* kPlayer =
    R"(/* @stem@-player.c: plays @stem@.h in a loop on a WS2812 strip, made by nightglow-render.
 *
 * For an ATmega at 16 MHz (F_CPU, if defined, says otherwise; 8 MHz at least), with avr-libc
 * alone. The strip's data line is on Arduino @pin@ of the @board@. Each light's bytes stream
 * from flash as they are sent, so the show needs no frame in RAM; each frame is held for its
 * duration by Timer 1, sleeping between frames. Where the strip takes longer to show a frame
 * than the frame lasts, the frames it has no time for are dropped and the show keeps its length.
 *
 * Build and flash (an Arduino @board@ on /dev/ttyACM0):
 *   avr-gcc -mmcu=@mcu@ -Os -o @stem@-player.elf @stem@-player.c
 *   avr-objcopy -O ihex -R .eeprom @stem@-player.elf @stem@-player.hex
 *   avrdude -p @mcu@ -c @programmer@ -P /dev/ttyACM0 -b @baud@ -D -U flash:w:@stem@-player.hex:i
 */
#ifndef F_CPU
#define F_CPU 16000000UL
#endif
#if F_CPU < 8000000UL
#error "the WS2812's bit timing needs a clock of 8 MHz or more"
#endif

#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdint.h>

#include "@stem@.h"

#define STRIP_PORT PORT@port@
#define STRIP_DDR DDR@port@
#define STRIP_BIT @bit@

/* A bit is 1.25 us: the line high for 0.375 us for a 0, 0.8125 us for a 1 (the datasheet's
 * windows are 0.25 to 0.55 and 0.65 to 0.95 us), then low. The waits are in cycles, less what
 * the instructions between the edges take. */
#define CYCLES(ns) ((F_CPU / 1000000UL * (ns) + 500UL) / 1000UL)
#define ZERO_WAIT (CYCLES(375) - 2)
#define ONE_WAIT (CYCLES(812) - ZERO_WAIT - 3)
#define REST_WAIT (CYCLES(1250) > ZERO_WAIT + ONE_WAIT + 8 ? CYCLES(1250) - ZERO_WAIT - ONE_WAIT - 8 : 0)

/* Timer 1 counts F_CPU / 64: 4 us a tick at 16 MHz; the overflows make the count 32 bits. */
#define TICKS_PER_MS (F_CPU / 64000UL)
#define RESET_TICKS ((300UL * TICKS_PER_MS + 999UL) / 1000UL) /* the line low 300 us ends a frame */

static volatile uint16_t overflows;

ISR(TIMER1_OVF_vect)
{
    ++overflows;
}

EMPTY_INTERRUPT(TIMER1_COMPA_vect) /* wakes the sleep that waits for a frame's end */

static uint32_t now(void)
{
    const uint8_t sreg = SREG;
    cli();
    const uint16_t low = TCNT1;
    uint16_t high = overflows;
    if ((TIFR1 & _BV(TOV1)) && low < 0x8000U)
        ++high; /* an overflow not yet counted */
    SREG = sreg;
    return (uint32_t)high << 16 | low;
}

static void wait_until(uint32_t when)
{
    for (;;) {
        cli();
        int32_t left = (int32_t)(when - now());
        if (left <= 0)
            break;
        if (left < 0x10000L) { /* within one turn of the counter: wake on the compare */
            OCR1A = (uint16_t)when;
            TIFR1 = _BV(OCF1A);
            TIMSK1 |= _BV(OCIE1A);
            if ((int32_t)(when - now()) <= 0)
                break;
        }
        sleep_enable();
        sei(); /* the instruction after sei runs before any interrupt: no wake-up is missed */
        sleep_cpu();
        sleep_disable();
        TIMSK1 &= (uint8_t)~_BV(OCIE1A);
    }
    TIMSK1 &= (uint8_t)~_BV(OCIE1A);
    sei();
}

/* One light's three bytes, most significant bit first, with interrupts off. */
static void send_light(const uint8_t *bytes, uint8_t high, uint8_t low)
{
    for (uint8_t k = 0; k < 3; ++k) {
        uint8_t byte = bytes[k];
        uint8_t bits;
        __asm__ __volatile__("ldi %[bits], 8\n"
                             "1:\n\t"
                             "out %[port], %[high]\n\t"
                             ".rept %[zero]\n\tnop\n\t.endr\n\t"
                             "sbrs %[byte], 7\n\t"
                             "out %[port], %[low]\n\t"
                             ".rept %[one]\n\tnop\n\t.endr\n\t"
                             "out %[port], %[low]\n\t"
                             "lsl %[byte]\n\t"
                             "dec %[bits]\n\t"
                             ".rept %[rest]\n\tnop\n\t.endr\n\t"
                             "brne 1b\n"
                             : [byte] "+r"(byte), [bits] "=&d"(bits)
                             : [port] "I"(_SFR_IO_ADDR(STRIP_PORT)), [high] "r"(high), [low] "r"(low),
                               [zero] "i"(ZERO_WAIT), [one] "i"(ONE_WAIT), [rest] "i"(REST_WAIT));
    }
}

static void send_frame(uint32_t frame, uint8_t palette[16][3])
{
    @name@_address at = @name@_record(frame) + 2;
    const uint8_t high = STRIP_PORT | _BV(STRIP_BIT);
    const uint8_t low = STRIP_PORT & (uint8_t)~_BV(STRIP_BIT);
    uint8_t two = 0;
    for (uint32_t light = 0; light < @NAME@_LIGHTS; ++light) {
        uint8_t lamp;
        if (light % 2 == 0) {
            two = @name@_read(at++);
            lamp = (uint8_t)(two >> 4);
        } else {
            lamp = (uint8_t)(two & 0x0F);
        }
        cli();
        send_light(palette[lamp], high, low);
        sei();
    }
}

int main(void)
{
    uint8_t palette[16][3];
    for (uint8_t lamp = 0; lamp < 16; ++lamp)
        for (uint8_t c = 0; c < 3; ++c)
            palette[lamp][c] = @name@_lamp_byte(lamp, c);

    STRIP_PORT &= (uint8_t)~_BV(STRIP_BIT);
    STRIP_DDR |= _BV(STRIP_BIT);
    TCCR1A = 0;
    TCCR1B = _BV(CS11) | _BV(CS10);
    TIMSK1 = _BV(TOIE1);
    set_sleep_mode(SLEEP_MODE_IDLE);
    sei();

    uint32_t frame = 0;
    uint32_t start = now();
    for (;;) {
        send_frame(frame, palette);
        const uint32_t rested = now() + RESET_TICKS;
        uint32_t end = start + @name@_duration(frame) * TICKS_PER_MS;
        wait_until((int32_t)(end - rested) > 0 ? end : rested);
        /* On to the first frame whose time has not passed. */
        do {
            start = end;
            frame = frame + 1 == @NAME@_FRAMES ? 0 : frame + 1;
            end = start + @name@_duration(frame) * TICKS_PER_MS;
        } while ((int32_t)(end - now()) <= 0);
    }
}
)";

} // namespace

// The options must be those the header is written with: its file name and the prefix of its
// functions both come from the stem.
std::string AvrPlayer(const CodeOptions& options)
{
    // WriteCHeader takes its prefix from the same function, so a stem of "show-1" gives
    // show_1_record in both files.
    const std::string name = CodeName(options.stem);
    std::string upper = name;
    // Has to give the same result as Upper in the header's writer, since the player uses macros
    // such as SHOW_1_LIGHTS. toupper is undefined for a negative char, hence the cast.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const BoardSpec& board = SpecOf(options.board);
    const bool mega = options.board == Board::mega;
    // At 16 MHz the template's waits come to 4, 6 and 2 nops; with 8 cycles for the instructions
    // around them a bit takes 20 cycles, or 1.25 µs. An instruction added to that loop has to be
    // taken off the waits, and a larger player has to be allowed for in playerCode, which
    // MeasureCode counts as flash.
    std::string text = kPlayer;
    text = Replaced(text, "@stem@", options.stem);
    text = Replaced(text, "@name@", name);
    // find is case-sensitive, so the pass for @name@ has left @NAME@ in place for this one.
    text = Replaced(text, "@NAME@", upper);
    // Like the pin, chip, programmer and baud rate, this name lands only in the template's opening
    // comment; the compiled code varies with the stem, name, port and bit.
    text = Replaced(text, "@board@", mega ? "Mega 2560" : options.board == Board::nano ? "Nano" : "Uno");
    text = Replaced(text, "@mcu@", board.mcu);
    text = Replaced(text, "@pin@", board.pin);
    // The letter is joined to PORT and DDR, so 'D' gives PORTD and DDRD.
    text = Replaced(text, "@port@", std::string(1, board.port));
    text = Replaced(text, "@bit@", std::to_string(board.bit));
    text = Replaced(text, "@programmer@", mega ? "wiring" : "arduino");
    text = Replaced(text, "@baud@", mega ? "115200" : options.board == Board::nano ? "57600" : "115200");
    return text;
}

} // namespace nightglow::render
