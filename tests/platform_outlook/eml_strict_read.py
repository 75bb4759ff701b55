#!/usr/bin/env python3
"""Reads an .eml file as a strict mail reader does and prints what a mail
program would show of it, one line each: the sender's address, the
recipients, the subject, and every leaf part with its type, file name and
text. Any defect is printed as "defect: ..." and the exit status is 1."""
import re
import sys
from email import policy
from email.parser import BytesParser


def raw_defects(raw):
    found = []
    if b"\n" in raw.replace(b"\r\n", b""):
        found.append("a line ends without CR LF")
    if any(len(line) > 998 for line in raw.split(b"\r\n")):
        found.append("a line is longer than 998 characters")
    try:
        raw.decode("ascii")
    except UnicodeDecodeError:
        found.append("8-bit bytes outside a transfer encoding")
    return found


def mailbox(address):
    return f"{address.display_name} <{address.addr_spec}>" if address.display_name else address.addr_spec


def main(path):
    with open(path, "rb") as f:
        raw = f.read()
    defects = raw_defects(raw)
    try:
        msg = BytesParser(policy=policy.strict).parsebytes(raw)
    except Exception as e:  # strict: the parser raises on a message defect
        print(f"defect: {type(e).__name__}: {e}")
        return 1
    shown = []
    for name in ("From", "Date", "Message-ID", "MIME-Version"):
        if msg[name] is None:
            defects.append(f"no {name} header")
    for part in msg.walk():
        defects += [f"{type(d).__name__}: {d}" for d in part.defects]
        for name, value in part.items():
            defects += [f"{name}: {type(d).__name__}: {d}" for d in getattr(value, "defects", ())]
    if msg["Message-ID"] is not None and not re.fullmatch(r"<[^<>@\s]+@[^<>@\s]+>", str(msg["Message-ID"])):
        defects.append(f"Message-ID {msg['Message-ID']} is not <left@right>")
    for name in ("From", "To", "Cc"):
        if msg[name] is None:
            continue
        for address in msg[name].addresses:
            if not address.domain:
                defects.append(f"{name}: {address.addr_spec} has no domain")
        # The sender's name is the system user's, which differs from machine to machine.
        show = (lambda a: a.addr_spec) if name == "From" else mailbox
        shown.append(f"{name.lower()}: " + ", ".join(show(a) for a in msg[name].addresses))
    shown.append(f"subject: {msg['Subject']}")
    for part in msg.walk():
        if part.is_multipart():
            continue
        line = f"part: {part.get_content_type()}"
        if part.get_content_charset():
            line += f"; charset={part.get_content_charset()}"
        if part.get_filename():
            line += f"; file {part.get_filename()}"
        content = part.get_content()
        if isinstance(content, str):
            if not content:
                defects.append(f"an empty {part.get_content_type()} part")
            line += ": " + content.replace("\r", "\\r").replace("\n", "\\n")
        else:
            line += f": {len(content)} bytes"
        shown.append(line)
    for line in shown:
        print(line)
    for defect in defects:
        print(f"defect: {defect}")
    return 1 if defects else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
