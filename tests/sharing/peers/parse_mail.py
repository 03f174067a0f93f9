"""Reads a mail as a mail client does (Python's email package) and prints what it found.

Usage: parse_mail.py FILE

Prints JSON: the decoded headers (From, To, Subject, Date, X-Mailer, X-Priority,
MIME-Version), the top content type, the defects the parser noted, and one entry per
leaf part: content_type, charset, disposition, filename, description, transfer encoding,
and the decoded content (text as a string, anything else as base64 of its bytes).
"""
import base64
import email
import email.policy
import json
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    out = {
        "headers": {k: str(msg[k]) if msg[k] is not None else None
                    for k in ("From", "To", "Subject", "Date", "X-Mailer", "X-Priority", "MIME-Version")},
        "content_type": msg.get_content_type(),
        "defects": [type(d).__name__ for d in msg.defects],
        "parts": [],
    }
    for part in msg.walk():
        if part.is_multipart():
            out["defects"] += [type(d).__name__ for d in part.defects]
            continue
        content = part.get_content()
        entry = {
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "description": str(part["Content-Description"]) if part["Content-Description"] else None,
            "encoding": part["Content-Transfer-Encoding"],
            "defects": [type(d).__name__ for d in part.defects],
        }
        if isinstance(content, str):
            entry["text"] = content
        else:
            entry["base64"] = base64.b64encode(content).decode()
        out["parts"].append(entry)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
