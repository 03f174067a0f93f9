"""A guest at a running booth program, through its browser's remote debugging port.

Usage: cdp_guest.py PORT PAGE [ACTION] [--expect TEXT] [--timeout S]

Waits until the booth shows PAGE (the page's data-page), then, with ACTION, does what a
touch on it does: the fragment "PAGE-ACTION" on the page. With --expect, waits until the
page's text holds TEXT and prints the text. Exit status 1 when the page (or the text) did
not come in time.
"""
import argparse
import json
import sys
import time
import urllib.request

import websocket


class Page:
    def __init__(self, port):
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json" % port, timeout=5))
        page = next(t for t in targets if t.get("type") == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=10, suppress_origin=True)
        self.next_id = 0

    def evaluate(self, expression):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": "Runtime.evaluate",
                                 "params": {"expression": expression, "returnByValue": True}}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                return message.get("result", {}).get("result", {}).get("value")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("port", type=int)
    p.add_argument("page")
    p.add_argument("action", nargs="?")
    p.add_argument("--expect")
    p.add_argument("--timeout", type=float, default=60)
    a = p.parse_args()
    deadline = time.monotonic() + a.timeout
    page = None
    while time.monotonic() < deadline:
        try:
            page = page or Page(a.port)
            shown = page.evaluate("document.readyState === 'complete' && document.documentElement.dataset.page")
            if shown == a.page:
                break
        except Exception:
            page = None  # the port is not up yet, or the page was being replaced
        time.sleep(0.1)
    else:
        print("the booth did not show %s in %g s" % (a.page, a.timeout), file=sys.stderr)
        return 1
    if a.action is not None:
        page.evaluate("location.hash = %s" % json.dumps(a.page + "-" + a.action))
        return 0
    text = ""
    while time.monotonic() < deadline:
        text = page.evaluate("document.body.innerText") or ""
        if a.expect is None or a.expect in text:
            print(text)
            return 0
        time.sleep(0.1)
    print("the page %s did not show \"%s\" in %g s; it shows:\n%s" % (a.page, a.expect, a.timeout, text),
          file=sys.stderr)
    return 1

if __name__ == "__main__":
    sys.exit(main())
