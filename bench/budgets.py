#!/usr/bin/env python3
"""The waits a guest feels and the booth's memory, measured in one run.

    bench/budgets.sh [--short] [--json FILE] [BUILD_DIR]

Rows (medians over several runs; CPU is user + system of every thread):
  preview after the last shot   the composition of the K=4 preview at "auto" on a
                                1920 x 1080 screen from the moment the simulated camera's
                                last 24-MP shot is saved (velano_bench, in one process)
  print composition K=1 / K=4   velano-tool compose and kvDoIt as whole processes from
                                24-MP shots, beside the libjpeg-turbo floor (djpeg at the
                                slot's DCT scale, cjpeg of the page) in alternating rounds
  cold start                    Velano on a fresh demo installation with the simulated
                                camera, under Xvfb with software rendering: from exec to
                                the start page's load reported by the browser, and to the
                                guest's first touch answered (xdotool taps the start page
                                from its load on until the next page is loaded)
  live view                     the same booth with the live view on: a guest driven through
                                the browser's debugging port (tests/e2e/guest/cdp_guest.py)
                                picks a pattern; from the first frame drawn into the window
                                on, the frames drawn over 2 s (a trace line per frame) and
                                the booth process's CPU over the same 2 s (/proc/PID/stat)
  RSS after N visits            velano-tool replay of N default visits in one process:
                                its peak resident memory

--short runs each row once with small counts: it only shows that every row still works.
"""
import argparse
import contextlib
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent


def load():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, text=True, **kw).stdout


def tool(build, home, *args):
    return run([str(build / "tools/velano-tool"), "--home", str(home), *args])


# The demo's settings, as scripts/demo.sh writes them.
DEMO_SETTINGS = [("StayOnTop", "0"), ("Cursor", "1"), ("sound_on", "1"), ("min", "1"), ("offtime", "0"),
                 ("canon", "1"), ("dpi_show", "auto"), ("dpi_share", "300")]


def demo_home(build, where):
    """A demo installation made from the build's staged data, as scripts/demo.sh lays it out."""
    home = where / "demo"
    shutil.copytree(build / "data/stage", home)
    tool(build, home, "demo-patterns")
    for key, value in DEMO_SETTINGS:
        tool(build, home, "ini", "set", key, value)
    tool(build, home, "ini", "set", "VirtualFolder", "prints", "--section", "Printer")
    (home / "prints").mkdir(exist_ok=True)
    return home


def preview_after_last_shot(build, work, repetitions):
    export = work / "preview.json"
    run([str(build / "bench/velano_bench"), "--benchmark_filter=PreviewAfterLastShot_K4_Auto",
         f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
         f"--benchmark_out={export}", "--benchmark_out_format=json"], stderr=subprocess.DEVNULL)
    rows = {}
    for b in json.loads(export.read_text())["benchmarks"]:
        if b.get("aggregate_name", "median") == "median":
            rows[b["run_name"].split("/")[0]] = (b["real_time"], b["cpu_time"])
    wall, cpu = rows["BM_PreviewAfterLastShot_K4_Auto"]
    return [{"row": "preview after the last shot, K=4 at auto (1920x1080)", "wall_ms": wall, "cpu_ms": cpu,
             "goal_ms": 60}]


def cover_scale(width, height, slot_w, slot_h):
    """The DCT scale (of 8) at which the shot covers the slot, as the composition picks it."""
    factor = max(slot_w / width, slot_h / height)
    cover_w, cover_h = round(width * factor), round(height * factor)
    for m in range(1, 8):
        if (width * m + 7) // 8 >= cover_w and (height * m + 7) // 8 >= cover_h:
            return m
    return 8


def print_composition(build, work, rounds, runs, warmup):
    """velano-tool compose (K=1, K=4) and kvDoIt (K=4) beside the floor, in alternating rounds."""
    data = build / "bench/data"
    run([str(build / "bench/velano_bench"), "--benchmark_filter=^$"])  # makes the shots and the patterns
    home = data / "home"
    env = dict(os.environ, VELANO_HOME=str(home), VELANO_REGISTRY_DIR=str(data / "registry"))
    shots = [str(home / f"tmp/shot{k}.jpg") for k in range(1, 5)]
    # velano_bench's entry 1 has four slots of 70 x 46 mm, entry 2 one of 144 x 94 mm; a
    # pattern is named by its thumbnail's path (the file itself is not read).
    commands, floors = {}, {}
    mm = 300 / 25.4
    for k, slot, entry in ((1, (144, 94), 2), (4, (70, 46), 1)):
        args = [str(build / "tools/velano-tool"), "compose", "--pattern", str(home / f"FRAMES/thumb/img{entry}.jpg")]
        for shot in shots[:k]:
            args += ["--shot", shot]
        page = work / f"page{k}.jpg"
        subprocess.run(args + ["--out", str(page)], check=True, env=env, stdout=subprocess.DEVNULL)
        ppm = work / f"page{k}.ppm"
        with open(ppm, "wb") as out:
            subprocess.run(["djpeg", "-ppm", str(page)], check=True, stdout=out)
        m = cover_scale(6000, 4000, round(slot[0] * mm), round(slot[1] * mm))
        floors[k] = " && ".join([f"djpeg -scale {m}/8 {s} >/dev/null" for s in shots[:k]] +
                                [f"cjpeg -quality 95 {ppm} >/dev/null"])
        commands[k] = " ".join(args) + f" --out {work}/out{k}.jpg >/dev/null"

    # The print helper's installation: the same pattern and shots, the virtual printer.
    helper = work / "helper"
    for sub in ("tmp", "FRAMES/thumb", "prints"):
        (helper / sub).mkdir(parents=True, exist_ok=True)
    shutil.copy(home / "config.ini", helper)
    shutil.copy(home / "FRAMES/frame.png", helper / "FRAMES")
    with open(helper / "config.ini", "ab") as ini:
        ini.write(b"[Printer]\r\nVirtualFolder=prints\r\n")
    shutil.copy(build / "printhelper/kvDoIt", helper)
    lines = [str(helper / "FRAMES/thumb/img1.jpg")] + shots + [""] * 5 + ["0", "1", str(helper / "arc/Img_print.jpg")]
    (work / "param.dat").write_bytes("".join(line + "\r\n" for line in lines).encode())
    kvdoit = (f"VELANO_HOME={helper} VELANO_REGISTRY_DIR={work}/registry QT_QPA_PLATFORM=offscreen "
              f"{helper}/kvDoIt")

    times, cpu = {}, {}
    for round_ in range(rounds):
        export = work / f"round{round_}.json"
        subprocess.run(["hyperfine", "--warmup", str(warmup), "--runs", str(runs), "--export-json", str(export),
                        "--style", "none",
                        "--command-name", "floor K=1", floors[1], "--command-name", "compose K=1", commands[1],
                        "--command-name", "floor K=4", floors[4], "--command-name", "compose K=4", commands[4],
                        "--command-name", "kvDoIt K=4", "--prepare",
                        f"cp {work}/param.dat {helper}/tmp/param.dat; rm -f {helper}/prints/*", kvdoit],
                       check=True, env=env, stdout=subprocess.DEVNULL)
        for result in json.loads(export.read_text())["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
            cpu.setdefault(result["command"], []).append(result["user"] + result["system"])
    if not list((helper / "prints").iterdir()):
        raise SystemExit("budgets: kvDoIt printed no sheet")
    rows = []
    for name, floor in (("compose K=1", "floor K=1"), ("compose K=4", "floor K=4"), ("kvDoIt K=4", "floor K=4")):
        wall, used = statistics.median(times[name]) * 1000, statistics.median(cpu[name]) * 1000
        fwall, fused = statistics.median(times[floor]) * 1000, statistics.median(cpu[floor]) * 1000
        rows.append({"row": f"print composition, {name} (24-MP shots, 300 dpi)", "wall_ms": wall, "cpu_ms": used,
                     "floor_wall_ms": fwall, "floor_cpu_ms": fused, "runs": len(times[name])})
    return rows


def free_display():
    for number in range(90, 200):
        if not Path(f"/tmp/.X{number}-lock").exists() and not Path(f"/tmp/.X11-unix/X{number}").exists():
            return number
    raise SystemExit("budgets: no free X display number")


def wait_for_line(trace, needle, deadline, after=None):
    """The stamp of the trace's first line holding needle (stamped later than after)."""
    while time.monotonic() < deadline:
        if trace.exists():
            for line in trace.read_text(errors="replace").splitlines():
                stamp, _, text = line.partition(" ")
                if needle in text and "#" not in text and (after is None or float(stamp) > after):
                    return float(stamp)
        time.sleep(0.02)
    return None


@contextlib.contextmanager
def xvfb():
    """A private Xvfb of 1920 x 1080; yields its display number."""
    for program in ("Xvfb", "xdotool"):
        if not shutil.which(program):
            raise SystemExit(f"budgets: {program} is missing (scripts/setup.sh installs it)")
    display = free_display()
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while not Path(f"/tmp/.X11-unix/X{display}").exists():
            if time.monotonic() > deadline:
                raise SystemExit("budgets: Xvfb did not start")
            time.sleep(0.05)
        yield display
    finally:
        server.terminate()
        server.wait()


def booth_env(home, work, name, display):
    """The environment of a booth on the simulated camera under Xvfb, tracing to work/name.trace."""
    env = dict(os.environ, VELANO_HOME=str(home), VELANO_CAMERA="simulator", DISPLAY=f":{display}",
               QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1", VELANO_TRACE_FILE=str(work / f"{name}.trace"),
               VELANO_REGISTRY_DIR=str(work / f"{name}-registry"))
    env["QTWEBENGINE_CHROMIUM_FLAGS"] = env.get("QTWEBENGINE_CHROMIUM_FLAGS", "") + " --no-sandbox"
    return env


def stop(booth):
    booth.send_signal(signal.SIGTERM)
    try:
        booth.wait(10)
    except subprocess.TimeoutExpired:
        booth.kill()
        booth.wait()


def cold_start(build, work, runs):
    """Velano under Xvfb (software rendering) from exec to the start page loaded."""
    with xvfb() as display:
        samples, touches = [], []
        for i in range(runs):
            home = demo_home(build, work / f"cold{i}")
            trace = work / f"cold{i}.trace"
            env = booth_env(home, work, f"cold{i}", display)
            started = time.monotonic()
            booth = subprocess.Popen([str(build / "booth/app/Velano")], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                shown = wait_for_line(trace, "NavigateComplete", started + 60)
                # The guest touches the start page from the moment it is there, again and
                # again until the booth answers: the next page loaded.
                answered = None
                if shown is not None:
                    deadline = time.monotonic() + 30
                    while answered is None and time.monotonic() < deadline:
                        subprocess.run(["xdotool", "mousemove", "960", "540", "click", "1"], check=True, env=env)
                        answered = wait_for_line(trace, "NavigateComplete", time.monotonic() + 0.25, after=shown)
            finally:
                stop(booth)
            if shown is None:
                raise SystemExit("budgets: the booth showed no page within a minute")
            if answered is None:
                raise SystemExit("budgets: the booth did not answer a touch on its start page")
            samples.append((shown - started) * 1000)
            touches.append((answered - started) * 1000)
    return [{"row": "cold start to the start page loaded (Xvfb, software rendering)",
             "wall_ms": statistics.median(samples), "runs": len(samples), "goal_ms": 1500},
            {"row": "cold start to the first touch answered (next page loaded)",
             "wall_ms": statistics.median(touches), "runs": len(touches)}]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def trace_stamps(trace, needle):
    if not trace.exists():
        return []
    return [float(line.split(" ", 1)[0]) for line in trace.read_text(errors="replace").splitlines()
            if needle in line.partition(" ")[2]]


def process_cpu_seconds(pid):
    """User + system time of the process so far (/proc/PID/stat: utime and stime)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


LIVE_WINDOW_S = 2.0


def fail(message, trace):
    """Ends the run with the message and the end of the booth's trace."""
    tail = trace.read_text(errors="replace").splitlines()[-20:] if trace.exists() else ["(no trace)"]
    raise SystemExit(f"budgets: {message}; the booth's trace ends:\n" + "\n".join(tail))


def live_view(build, work, runs):
    """A guest's visit on the demo (simulated Canon) under Xvfb, driven through the browser's
    debugging port up to the live view while the guest poses."""
    guest_script = SOURCE / "tests/e2e/guest/cdp_guest.py"
    python = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable
    fps, cpu = [], []
    with xvfb() as display:
        for i in range(runs):
            home = demo_home(build, work / f"visit{i}")
            # The live view on, and a countdown shorter than the demo's (still longer than
            # the window the live view is measured over).
            for key, value in (("showpodg", "1"), ("delay_odlicz", "3")):
                tool(build, home, "ini", "set", key, value)
            trace = work / f"visit{i}.trace"
            port = free_port()
            env = booth_env(home, work, f"visit{i}", display)
            env["QTWEBENGINE_REMOTE_DEBUGGING"] = f"127.0.0.1:{port}"
            booth = subprocess.Popen([str(build / "booth/app/Velano")], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                def guest(page, action):
                    subprocess.run([python, str(guest_script), str(port), page, action, "--timeout", "60"],
                                   check=True, stdout=subprocess.DEVNULL)

                guest("StartAnimation", "GoToNextPage")
                guest("SelectPattern", "SelectedPattern-patt0")
                # The live view: frames drawn into the window and the booth's CPU over a
                # fixed window from its first frame.
                first = wait_for_line(trace, "live frame", time.monotonic() + 60)
                if first is None:
                    fail("no live view frame reached the window", trace)
                before, start = process_cpu_seconds(booth.pid), time.monotonic()
                time.sleep(LIVE_WINDOW_S)
                used, elapsed = process_cpu_seconds(booth.pid) - before, time.monotonic() - start
                frames = [t for t in trace_stamps(trace, "live frame") if start <= t <= start + elapsed]
                fps.append(len(frames) / elapsed)
                cpu.append(100 * used / elapsed)
            finally:
                stop(booth)
    return [{"row": "live view reaching the window (simulated Canon)", "value": statistics.median(fps),
             "unit": "fps", "runs": len(fps)},
            {"row": "booth process CPU while the live view runs", "value": statistics.median(cpu), "unit": "% of a core",
             "runs": len(cpu)},
]


def replay_memory(build, work, counts):
    """Peak RSS of velano-tool replay over N default visits in one process."""
    home = demo_home(build, work / "replay")
    visit = (SOURCE / "tests/booth/replays/default_visit.replay").read_text()
    rows = []
    for count in counts:
        script = work / f"visits{count}.replay"
        script.write_text(visit * count)
        env = dict(os.environ, VELANO_HOME=str(home), VELANO_REGISTRY_DIR=str(work / "replay-registry"))
        with open(script) as stdin:
            child = subprocess.Popen([str(build / "tools/velano-tool"), "replay"], stdin=stdin,
                                     stdout=subprocess.DEVNULL, env=env)
            _, status, usage = os.wait4(child.pid, 0)
        if status != 0:
            raise SystemExit(f"budgets: velano-tool replay of {count} visits failed ({status})")
        rows.append({"row": f"RSS after {count} replayed visits (peak, one process)", "rss_mb": usage.ru_maxrss / 1024})
    return rows


def table(rows):
    print(f"{'row':62s} {'median':>10s} {'cpu':>10s} {'x floor wall':>13s} {'x floor cpu':>12s}")
    for r in rows:
        if "rss_mb" in r:
            print(f"{r['row']:62s} {r['rss_mb']:7.1f} MB")
            continue
        if "value" in r:
            print(f"{r['row']:62s} {r['value']:7.1f} {r['unit']}")
            continue
        cpu = f"{r['cpu_ms']:7.1f} ms" if "cpu_ms" in r else ""
        ratios = ("", "")
        if "floor_wall_ms" in r:
            ratios = (f"{r['wall_ms'] / r['floor_wall_ms']:.2f}", f"{r['cpu_ms'] / r['floor_cpu_ms']:.2f}")
        print(f"{r['row']:62s} {r['wall_ms']:7.1f} ms {cpu:>10s} {ratios[0]:>13s} {ratios[1]:>12s}")
    for r in rows:
        if "floor_wall_ms" in r and "print" in r["row"] and "kvDoIt" not in r["row"]:
            print(f"  floor of '{r['row']}': wall {r['floor_wall_ms']:.1f} ms, cpu {r['floor_cpu_ms']:.1f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=str(SOURCE / "build"))
    parser.add_argument("--short", action="store_true", help="each row once, small counts (CI)")
    parser.add_argument("--json", help="also write the rows as JSON to this file")
    parser.add_argument("--only", help="the rows to measure, of preview, print, cold, live, rss (default all; "
                                           "with --short all but live, which takes 15 s)")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    for program in ("bench/velano_bench", "tools/velano-tool", "printhelper/kvDoIt", "booth/app/Velano"):
        if not (build / program).exists():
            raise SystemExit(f"budgets: {build / program} is missing; build it first")
    if not shutil.which("hyperfine"):
        raise SystemExit("budgets: hyperfine is missing (scripts/setup.sh installs it)")

    short = args.short
    before = load()
    rows = []
    with tempfile.TemporaryDirectory(prefix="velano-budgets-") as tmp:
        work = Path(tmp)
        only = set(args.only.split(",") if args.only else
                   ["preview", "print", "cold", "rss"] + ([] if short else ["live"]))
        if "preview" in only:
            rows += preview_after_last_shot(build, work, 1 if short else 9)
        if "print" in only:
            rows += print_composition(build, work, 1 if short else 5, 1 if short else 4, 0 if short else 1)
        if "cold" in only:
            rows += cold_start(build, work, 1 if short else 5)
        if "live" in only:
            rows += live_view(build, work, 1 if short else 3)
        if "rss" in only:
            rows += replay_memory(build, work, (1, 3) if short else (1, 100, 3000))
    after = load()
    print(f"\n{os.uname().nodename}: {os.cpu_count()} cores, load {before} before and {after} after"
          f"{' (short run: single samples)' if short else ''}\n")
    table(rows)
    document = {"machine": os.uname().nodename, "cores": os.cpu_count(), "load_before": before, "load_after": after,
                "short": short, "rows": rows}
    if args.json:
        Path(args.json).write_text(json.dumps(document, indent=2) + "\n")
    print("\n" + json.dumps(document))


if __name__ == "__main__":
    main()
