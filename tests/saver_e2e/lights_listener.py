"""A small receiver of LED frames for the saver's --send tests, on 127.0.0.1.

  lights_listener.py listen PACKETS   prints the port it listens on, then writes each packet
                                      that comes to PACKETS in hex, a line each; ends by itself
                                      10 s after the last packet (or its start)
  lights_listener.py ddp PACKETS SCENE
  lights_listener.py wled PACKETS SCENE
                                      checks the packets: whole frames, the scene's from its
                                      first, in order and again, as the saver shows them, then
                                      black at the end;
                                      prints what it saw, exits 1 at the first fault
  lights_listener.py lines PACKETS    prints each whole DDP frame (a sender may start again at
                                      sequence 1) as a frame line: its lights' lamp letters in
                                      cell order, ? for a light of no lamp's colour
"""
import math
import select
import socket
import sys

LAMPS = {"A": (0, 0, 0), "B": (255, 255, 255), "C": (255, 255, 0), "D": (255, 0, 0), "E": (0, 0, 255),
         "F": (0, 128, 0), "G": (128, 0, 0), "H": (128, 0, 128), "I": (255, 0, 255)}
COLUMNS, ROWS = 41, 20


def listen(path):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
    sock.bind(("127.0.0.1", 0))
    print(sock.getsockname()[1], flush=True)
    with open(path, "w") as out:
        while select.select([sock], [], [], 10.0)[0]:
            out.write(sock.recv(65536).hex() + "\n")
            out.flush()


def level(v):
    # The default mapping: half brightness, gamma 2.2.
    return math.floor(255 * 0.5 * (v / 255) ** 2.2 + 0.5)


def lights(line):
    """A frame's bytes in the default wiring: rows first from the top-left light. Frame lines list
    the cells column by column; each colour letter sets the colour, which starts black, and any
    other character or a cell past the line's end takes the colour it has."""
    colour, cells = (0, 0, 0), []
    for p in range(COLUMNS * ROWS):
        if p < len(line) and line[p] in LAMPS:
            colour = LAMPS[line[p]]
        cells.append(colour)
    out = bytearray()
    for row in range(ROWS):
        for column in range(COLUMNS):
            out += bytes(level(v) for v in cells[column * ROWS + row])
    return bytes(out)


def fault(message):
    print("FAULT: " + message)
    sys.exit(1)


def ddp_frames(packets, restarts=False):
    frames, frame, sequence = [], bytearray(3 * COLUMNS * ROWS), None
    for packet in packets:
        if packet[0] & 0xFE != 0x40 or packet[2:4] != bytes([0x0B, 1]):  # version 1, RGB 8-bit, output 1
            fault("not a DDP data packet: " + packet[:10].hex())
        offset, size = int.from_bytes(packet[4:8], "big"), int.from_bytes(packet[8:10], "big")
        if size != len(packet) - 10 or offset + size > len(frame):
            fault("offset %d and length %d in a packet of %d bytes" % (offset, size, len(packet)))
        if sequence is not None and packet[1] != sequence:
            fault("sequence %d within a frame of sequence %d" % (packet[1], sequence))
        sequence = packet[1]
        frame[offset:offset + size] = packet[10:]
        if packet[0] & 0x01:
            frames.append((sequence, bytes(frame)))
            sequence = None
    numbers = [s for s, _ in frames]
    for a, b in zip(numbers, numbers[1:]):
        if b != a % 15 + 1 and not (restarts and b == 1):
            fault("sequence %d after %d" % (b, a))
    return [f for _, f in frames], packets[-1][0] & 0x01 == 0x01


def wled_frames(packets):
    if packets[-1] != bytes([4, 0, 0, 0]):
        fault("the last packet does not hand the matrix back: " + packets[-1][:8].hex())
    frames, frame = [], bytearray()
    for packet in packets[:-1]:
        if packet[0:2] != bytes([4, 2]):
            fault("not DNRGB with the 2 s timeout: " + packet[:4].hex())
        start = int.from_bytes(packet[2:4], "big")
        if start * 3 != len(frame):
            fault("start index %d after %d bytes" % (start, len(frame)))
        frame += packet[4:]
        if len(frame) == 3 * COLUMNS * ROWS:
            frames.append(bytes(frame))
            frame = bytearray()
    return frames, not frame


def check(protocol, path, scene):
    packets = [bytes.fromhex(line) for line in open(path) if line.strip()]
    if not packets:
        fault("no packets")
    expected = [lights(line) for line in open(scene, newline="").read().split("\r\n")[:-1]]
    frames, whole = (ddp_frames if protocol == "ddp" else wled_frames)(packets)
    if not whole:
        fault("the last frame is cut short")
    black = bytes(3 * COLUMNS * ROWS)
    if frames[-1] != black:
        fault("the lights are not black at the end")
    shown = frames[:-1]
    if len(shown) < 2 * len(expected):
        fault("only %d frames before the end" % len(shown))
    for n, frame in enumerate(shown):
        if frame != expected[n % len(expected)]:
            fault("frame %d sent is not the scene's frame %d" % (n + 1, n % len(expected) + 1))
    print("%s: %d frames in the scene's order, then black" % (protocol, len(shown)))


def lines(path):
    packets = [bytes.fromhex(line) for line in open(path) if line.strip()]
    letter_of = {tuple(level(v) for v in rgb): letter for letter, rgb in LAMPS.items()}
    for frame in ddp_frames(packets, restarts=True)[0]:
        letters = [""] * (COLUMNS * ROWS)
        for light in range(COLUMNS * ROWS):
            row, column = divmod(light, COLUMNS)
            letters[column * ROWS + row] = letter_of.get(tuple(frame[3 * light:3 * light + 3]), "?")
        print("".join(letters))


if __name__ == "__main__":
    if sys.argv[1] == "listen":
        listen(sys.argv[2])
    elif sys.argv[1] == "lines":
        lines(sys.argv[2])
    else:
        check(sys.argv[1], sys.argv[2], sys.argv[3])
