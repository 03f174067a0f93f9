"""An SMTP server for the sharing tests (aiosmtpd).

Usage: smtp_peer.py --mode plain|starttls|tls --host ADDR --port N --out DIR
                    [--cert FILE --key FILE] [--user U --password P]

Every accepted message is written to DIR as msgN.eml (the DATA bytes) and msgN.json
(envelope: mail_from, mail_options, rcpt_tos, auth_login). Recipients starting with
"refuse" are refused with 550. Prints "READY" once the server listens; stops on SIGTERM
or when standard input closes.
"""
import argparse
import json
import os
import signal
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, out):
        self.out = out
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith("refuse"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.out, "msg%d" % n)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        auth = session.auth_data
        login = getattr(auth, "login", None)
        with open(base + ".json", "w") as f:
            json.dump({
                "mail_from": envelope.mail_from,
                "mail_options": envelope.mail_options,
                "rcpt_tos": envelope.rcpt_tos,
                "auth_login": login.decode() if isinstance(login, bytes) else login,
            }, f)
        return "250 Message accepted for delivery"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
                and auth_data.password.decode() == password):
            return AuthResult(success=True, auth_data=auth_data)
        # handled=False makes the server answer 535 itself; handled=True would leave the
        # client waiting for a reply that never comes.
        return AuthResult(success=False, handled=False)
    return authenticate


def main():
    # aiosmtpd itself still touches its deprecated Session.login_data.
    warnings.filterwarnings("ignore", category=DeprecationWarning)
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], required=True)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    a = p.parse_args()

    kwargs = {}
    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
    if a.user:
        kwargs["authenticator"] = make_authenticator(a.user, a.password)
        kwargs["auth_require_tls"] = a.mode != "plain"
    if a.mode == "starttls":
        kwargs["tls_context"] = context
    if a.mode == "tls":
        kwargs["ssl_context"] = context
        # The session of an implicit TLS connection is already encrypted.
        kwargs["auth_require_tls"] = False
    controller = Controller(Recorder(a.out), hostname=a.host, port=a.port, **kwargs)
    controller.start()
    print("READY", flush=True)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait()
    controller.stop()


if __name__ == "__main__":
    main()
