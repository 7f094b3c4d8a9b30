#!/usr/bin/env python3
"""A hostile computer on the test network: it speaks corvina's datagrams and
file transfers by hand, to ask for what it must not get, to offer what must
not be taken, and to flood.

  hostile.py ask OWNER PATH...        asks for each file (Z:\\ form) with "@_+S"
                                      and "@_+R" and reads whatever is served;
                                      one line a path: PATH<TAB>REPLIES<TAB>BYTES
  hostile.py offer RECORDS            answers list requests with RECORDS
                                      (a JSON list of [name, folder,
                                      comment]) and serves every file asked for
                                      (the text "EVIL" repeated to 1000 bytes)
                                      until killed
  hostile.py chat TARGET NAME LINE    asks TARGET for a chat as NAME, and once
                                      accepted, says LINE
  hostile.py flood KIND COUNT TARGET [ARG]
                                      sends COUNT datagrams of one kind:
                                      list, resume (ARG: a shared path),
                                      announce (new names), records (ARG: a
                                      pause between datagrams in ms), noshare,
                                      deep (one record a datagram in a folder
                                      ARG components deep, each its own)
  hostile.py announce-from FIRST COUNT PER TARGET
                                      PER announcements from each of COUNT
                                      source addresses from FIRST on (they
                                      must be this namespace's own)
  hostile.py ask-from FIRST COUNT TARGET
                                      a list request and a search for
                                      everything from each of COUNT source
                                      addresses from FIRST on; prints how
                                      many answers came back to them
  hostile.py guess OWNER PATH COUNT RIGHT
                                      COUNT wrong passwords for a protected
                                      file, then the right one; prints the
                                      kinds of reply to the wrong ones and
                                      the reply to the right one
  hostile.py forge SOURCES TARGET SECONDS EVERY DATAGRAM
                                      sends DATAGRAM to TARGET as if it came
                                      from each address of SOURCES (a comma
                                      list), every EVERY seconds for SECONDS,
                                      through a raw socket: the source
                                      address is forged, and whatever answers
                                      goes to whoever has it; prints how many
                                      it sent
  hostile.py grab OWNER FIRST LAST SECONDS
                                      connects again and again to the TCP
                                      ports FIRST..LAST for SECONDS, as a
                                      stranger that guesses a file server's
                                      port; prints the bytes it got

Everything goes only to the addresses named on the command line.
"""

import json
import select
import socket
import sys
import time

PORT = 8765
FILE_BYTES = (b"EVIL" * 250)


def encode(text):
    return text.encode("cp949", errors="replace")


def udp_socket(bind=True):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 1 << 20)
    if bind:
        s.bind(("0.0.0.0", PORT))
    return s


def own_address(peer):
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.connect((peer, PORT))
    address = probe.getsockname()[0]
    probe.close()
    return address


def receive(s, seconds, source, until=None):
    """Datagrams from source within the time (or up to the first whose code
    is until), as text."""
    got = []
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return got
        ready, _, _ = select.select([s], [], [], left)
        if not ready:
            return got
        data, (host, _) = s.recvfrom(65536)
        if host == source:
            got.append(data.split(b"\0")[0].decode("cp949", errors="replace"))
            if until and got[-1].startswith(until):
                return got


def read_all(host, port, seconds=8):
    total = 0
    try:
        with socket.create_connection((host, port), timeout=3) as c:
            c.settimeout(seconds)
            while True:
                chunk = c.recv(65536)
                if not chunk:
                    break
                total += len(chunk)
    except OSError:
        pass
    return total


def ask(owner, paths):
    s = udp_socket()
    for path in paths:
        s.sendto(encode("@_+S;EVIL;OWNER;" + path), (owner, PORT))
        replies = [r.split(";")[0] for r in receive(s, 1.0, owner)]
        # A hostile peer skips the file request and asks to be served at once.
        s.sendto(encode("@_+R;EVIL;" + path + ";0"), (owner, PORT))
        served = 0
        for answer in receive(s, 4.0, owner):
            fields = answer.split(";")
            replies.append(fields[0])
            if fields[0] == "@_+K" and len(fields) > 1 and fields[1].isdigit():
                served += read_all(owner, int(fields[1]))
        print("%s\t%s\t%d" % (path, ",".join(replies) or "-", served), flush=True)


def offer(records_json):
    records = json.loads(records_json)
    s = udp_socket()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("0.0.0.0", 0))
    listener.listen(8)
    port = listener.getsockname()[1]
    print("listening", flush=True)  # both sockets are bound: requests are heard
    while True:
        ready, _, _ = select.select([s, listener], [], [])
        if listener in ready:
            connection, _ = listener.accept()
            connection.sendall(FILE_BYTES)
            connection.close()
        if s not in ready:
            continue
        data, (host, _) = s.recvfrom(65536)
        text = data.split(b"\0")[0].decode("cp949", errors="replace")
        fields = text.split(";")
        me = own_address(host)
        if fields[0] == "@_+L":
            body = "".join(
                "%s;%d;%s;%s;EVIL;%s;;" % (name, len(FILE_BYTES), comment, folder, me)
                for name, folder, comment in records)
            s.sendto(encode("@_+G;" + body + "#END_LIST#"), (host, PORT))
        elif fields[0] == "@_+S" and len(fields) > 3:
            s.sendto(encode("@_+I;%s;%d" % (fields[3], len(FILE_BYTES))), (host, PORT))
        elif fields[0] == "@_+R" and len(fields) > 2:
            s.sendto(encode("@_+K;%d;%s;%d;" % (port, fields[2], len(FILE_BYTES))),
                     (host, PORT))


def scramble(text, key=0x6C2B):
    """A typed password as it travels (the settings file's form)."""
    out = []
    for c in encode(text):
        c ^= key >> 8
        key = ((key + c) * 0x4E35 + 0x3A91) & 0xFFFF
        out.append("%03d" % c)
    return "".join(out)


def guess(owner, path, count, right):
    s = udp_socket()
    kinds = set()
    for i in range(count):
        s.sendto(encode("@_+S;EVIL;OWNER;%s;%s" % (path, scramble("guess%d" % i))),
                 (owner, PORT))
        answer = receive(s, 1.0, owner, until="@_+")
        kinds.add(answer[0].split(";")[0] if answer else "-")
    s.sendto(encode("@_+S;EVIL;OWNER;%s;%s" % (path, scramble(right))), (owner, PORT))
    answer = receive(s, 1.0, owner, until="@_+")
    print("%s\t%s" % (",".join(sorted(kinds)), answer[0].split(";")[0] if answer else "-"),
          flush=True)


def grab(owner, first, last, seconds):
    total = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for port in range(first, last + 1):
            try:
                with socket.create_connection((owner, port), timeout=0.05) as c:
                    c.settimeout(2)
                    while True:
                        chunk = c.recv(65536)
                        if not chunk:
                            break
                        total += len(chunk)
            except OSError:
                pass
        time.sleep(0.002)
    print("grabbed %d" % total, flush=True)


def announce_from(first, count, per, target):
    # 250 addresses to a block, as the test adds them: a.b.c.1-250, a.b.c+1.1-250, ...
    a, b, c, d = (int(part) for part in first.split("."))
    for n in range(count):
        source = "%d.%d.%d.%d" % (a, b, c + n // 250, d + n % 250)
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        # An address just added may not be usable yet: bind all the same.
        s.setsockopt(socket.IPPROTO_IP, getattr(socket, "IP_FREEBIND", 15), 1)
        s.bind((source, 0))
        for i in range(per):
            s.sendto(encode("@_&#;@_&F;FAR%d;FAR%d-%d;" % (n % 100, n, i)), (target, PORT))
        s.close()
    print("sent %d" % (count * per), flush=True)


def ask_from(first, count, target):
    a, b, c, d = (int(part) for part in first.split("."))
    sockets = []
    for n in range(count):
        source = "%d.%d.%d.%d" % (a, b, c + n // 250, d + n % 250)
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.IPPROTO_IP, getattr(socket, "IP_FREEBIND", 15), 1)
        s.bind((source, PORT))  # answers come to the protocol's port
        s.sendto(encode("@_+L;"), (target, PORT))
        s.sendto(encode("@_&#;@_+B;*"), (target, PORT))
        sockets.append(s)
    answers = 0
    end = time.monotonic() + 7.0  # past a search answer's random delay
    while True:
        left = end - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select(sockets, [], [], left)
        for s in ready:
            s.recvfrom(65536)
            answers += 1
    print("answers %d" % answers, flush=True)


def chat(target, name, line):
    s = udp_socket()
    me = own_address(target)
    s.sendto(encode("@_*J;%s;%s" % (name, me)), (target, PORT))
    for answer in receive(s, 15.0, target, until="@_*T"):
        if answer.startswith("@_*T"):
            s.sendto(encode("@_*I;%s;%s;%s" % (name, me, line)), (target, PORT))
            print("accepted", flush=True)
            return
    print("not accepted", flush=True)


def flood(kind, count, target, argument):
    s = udp_socket(bind=False)
    me = own_address(target)
    datagrams = {
        "list": lambda i: "@_+L;",
        "resume": lambda i: "@_+R;EVIL;%s;0" % argument,
        "announce": lambda i: "@_&#;@_&F;FLOOD%d;EVIL%06d;" % (i % 1000, i),
        # As many records as one datagram holds.
        "records": lambda i: "@_+G;" + "".join(
            "j%d-%d;1;;Z:\\j\\%d\\;E;%s;;" % (i, r, i % 50, me)
            for r in range(100)) + "#END_LIST#",
        "noshare": lambda i: "@_+N;",
        # Its own first folder, then single-letter ones: about 1,900 fit.
        "deep": lambda i: "@_+G;x%d;1;;Z:\\r%d\\%s;E;%s;;#END_LIST#" % (
            i, i, "d\\" * (int(argument or 1) - 1), me),
    }
    make = datagrams[kind]
    # For records, ARG is a pause between datagrams in ms, so that a slow
    # receiver takes them rather than its socket dropping them.
    pause = float(argument) / 1000 if kind == "records" and argument else 0
    if kind == "deep":
        pause = 0.001
    sent = 0
    for i in range(count):
        try:
            s.sendto(encode(make(i)), (target, PORT))
            sent += 1
            if pause:
                time.sleep(pause)
        except BlockingIOError:
            time.sleep(0.001)
        except OSError:
            time.sleep(0.001)  # a full queue or an ICMP error passes
    print("sent %d" % sent, flush=True)


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(int.from_bytes(data[i:i + 2], "big") for i in range(0, len(data), 2))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def forged_datagram(source, target, payload):
    """An IPv4 packet holding one UDP datagram from source:PORT to
    target:PORT, with its checksums."""
    src, dst = socket.inet_aton(source), socket.inet_aton(target)
    length = 8 + len(payload)
    pseudo = src + dst + bytes([0, socket.IPPROTO_UDP]) + length.to_bytes(2, "big")
    udp = PORT.to_bytes(2, "big") + PORT.to_bytes(2, "big") + length.to_bytes(2, "big")
    udp_sum = checksum(pseudo + udp + b"\0\0" + payload) or 0xFFFF
    udp += udp_sum.to_bytes(2, "big") + payload
    header = bytearray(20)
    header[0] = 0x45
    header[2:4] = (20 + len(udp)).to_bytes(2, "big")
    header[8] = 64
    header[9] = socket.IPPROTO_UDP
    header[12:16], header[16:20] = src, dst
    header[10:12] = checksum(bytes(header)).to_bytes(2, "big")
    return bytes(header) + udp


def forge(sources, target, seconds, every, text):
    s = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_HDRINCL, 1)
    packets = [forged_datagram(source, target, encode(text)) for source in sources.split(",")]
    sent = 0
    end = time.monotonic() + seconds
    while True:
        for packet in packets:
            s.sendto(packet, (target, 0))
            sent += 1
        if time.monotonic() + every > end:
            break
        time.sleep(every)
    print("sent %d" % sent, flush=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command, args = sys.argv[1], sys.argv[2:]
    if command == "ask" and len(args) >= 2:
        ask(args[0], args[1:])
    elif command == "offer" and len(args) == 1:
        offer(args[0])
    elif command == "chat" and len(args) == 3:
        chat(*args)
    elif command == "guess" and len(args) == 4:
        guess(args[0], args[1], int(args[2]), args[3])
    elif command == "forge" and len(args) == 5:
        forge(args[0], args[1], float(args[2]), float(args[3]), args[4])
    elif command == "grab" and len(args) == 4:
        grab(args[0], int(args[1]), int(args[2]), float(args[3]))
    elif command == "announce-from" and len(args) == 4:
        announce_from(args[0], int(args[1]), int(args[2]), args[3])
    elif command == "ask-from" and len(args) == 3:
        ask_from(args[0], int(args[1]), args[2])
    elif command == "flood" and len(args) >= 3:
        flood(args[0], int(args[1]), args[2], args[3] if len(args) > 3 else "")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
