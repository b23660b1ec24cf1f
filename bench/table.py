#!/usr/bin/env python3
"""Runs every benchmark of the game beside its floor program, in the same run, and prints one
table: figure, value, floor, ratio, goal. Called by scripts/bench.sh with the build directory;
the window figures need a display (bench.sh starts Xvfb for them)."""
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
game = os.path.join(build, "tessaline")
floor = os.path.join(build, "bench", "minimal_gl")
bench = os.path.join(build, "bench", "tessaline_bench")
# The game's window chooses its multisampling by its renderer (TESSALINE_SAMPLES forces it);
# each window floor is given the surface the game's window had in the same run.
scratch = tempfile.mkdtemp(prefix="tessaline-bench-")
env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
samples = os.environ.get("TESSALINE_SAMPLES", "")  # set from the first window run below


def data_dir(name):
    d = os.path.join(scratch, name)
    os.makedirs(os.path.join(d, "config"), exist_ok=True)
    with open(os.path.join(d, "config", "prefs.json"), "w") as f:
        f.write('{"Tutorial": 1}\n')  # the home screen, as every start after the first
    return d


def script(text):
    fd, path = tempfile.mkstemp(dir=scratch, suffix=".txt")
    with os.fdopen(fd, "w") as f:
        f.write(text)
    return path


MARK = "first frame presented "


def run(args, extra_env=None):
    """Wall seconds and peak resident MiB of a process that ends by itself."""
    return run_marked(args, extra_env)[:2]


def run_marked(args, extra_env=None):
    """Wall seconds (launch to exit), peak resident MiB, and seconds from launch to the first
    frame presented (None when the program wrote no mark). Both the game and minimal_gl write
    the mark with CLOCK_MONOTONIC when TESSALINE_FIRST_FRAME_MARK is set, the clock that
    time.monotonic_ns() reads on Linux."""
    with tempfile.TemporaryFile(dir=scratch) as err:
        launched = time.monotonic_ns()
        p = subprocess.Popen(args, env=dict(env, **(extra_env or {})), stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(p.pid, 0)
        wall = (time.monotonic_ns() - launched) / 1e9
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"{args} failed with {status}")
        err.seek(0)
        first = None
        for text in err.read().decode(errors="replace").splitlines():
            if text.startswith(MARK):
                first = (int(text[len(MARK):]) - launched) / 1e9
                break
    return wall, usage.ru_maxrss / 1024, first


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def at_rest(args, settle=3.0, span=5.0):
    """Percent of one core over `span` seconds after `settle`, and peak MiB, of a window that
    runs until it is asked to close."""
    p = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(settle)
    c0, t0 = cpu_seconds(p.pid), time.perf_counter()
    time.sleep(span)
    c1, t1 = cpu_seconds(p.pid), time.perf_counter()
    p.send_signal(signal.SIGTERM)  # SDL turns it into a close of the window
    try:
        _, _, usage = os.wait4(p.pid, 0)
    except ChildProcessError:
        usage = None
    return 100 * (c1 - c0) / (t1 - t0), (usage.ru_maxrss / 1024 if usage else float("nan"))


def startup(game_args, floor_args, runs=10, extra_env=None):
    """Medians, in ms, of the game and of its floor, interleaved: launch to the first frame
    presented, and launch to exit (which also counts each program's teardown)."""
    marked = dict(extra_env or {}, TESSALINE_FIRST_FRAME_MARK="1")
    run(game_args, extra_env)  # a warm cache, as at every start after the first
    run(floor_args)
    g, f, gw, fw = [], [], [], []
    for _ in range(runs):
        wall, _, first = run_marked(game_args, marked)
        if first is None:
            raise RuntimeError(f"{game_args} presented no frame")
        g.append(first)
        gw.append(wall)
        wall, _, first = run_marked(floor_args, {"TESSALINE_FIRST_FRAME_MARK": "1"})
        if first is None:
            raise RuntimeError(f"{floor_args} presented no frame")
        f.append(first)
        fw.append(wall)
    ms = lambda xs: statistics.median(xs) * 1000
    return ms(g), ms(f), ms(gw), ms(fw)


rows = []
have_display = bool(os.environ.get("DISPLAY"))


def row(figure, value, floor_value, goal, ratio=True, fmt="{:.1f}"):
    r = value / floor_value if ratio and floor_value else None
    rows.append((figure, fmt.format(value), "" if floor_value is None else fmt.format(floor_value),
                 "" if r is None else f"{r:.2f} x", goal))


first = script("frames 1\nquit\n")

# The frame a player sees: the drag in a real window, the game's and its floor's (the same
# content drawn whole every frame, on the same surface), each size paced and unpaced.
window_bench = os.path.join(build, "bench", "window_bench")
window_floor = os.path.join(build, "bench", "window_floor")


def window_run(args):
    out = subprocess.run(args, env=env, check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def window_rows(runs=3):
    global samples
    for size in ("540x960", "1080x1920", "2160x3840"):
        for paced in (False, True):
            pace = ["--paced"] if paced else []
            g, f = [], []
            for _ in range(runs):  # interleaved, the median of each
                g.append(window_run([window_bench, "--size", size, "--seconds", "2"] + pace))
                # The floor is drawn as the game's window is: multisampled only when the game's is.
                floor_samples = ["--samples", str(g[-1]["samples"])] if g[-1].get("samples") else []
                samples = str(g[-1].get("samples", 0))
                f.append(window_run([window_floor, "--size", size, "--seconds", "2"] + pace + floor_samples))
            med = lambda xs, k: statistics.median(x[k] for x in xs)
            name = size.replace("x", " x ")
            if paced:
                row(f"CPU per frame of a paced drag (60 fps), window {name}, all threads (ms)", med(g, "cpu_ms"),
                    med(f, "cpu_ms"), "<= 0.5 x before" if size == "1080x1920" else "", fmt="{:.2f}")
                row(f"frames a second of that paced drag, window {name}", 1000 / med(g, "frame_ms"),
                    1000 / med(f, "frame_ms"), ">= 60" if size == "2160x3840" else "60", fmt="{:.1f}")
            else:
                row(f"drag frame, window {name}, unpaced (ms)", med(g, "frame_ms"), med(f, "frame_ms"),
                    "" if size == "2160x3840" else "<= 1.2 x, <= 0.5 x before", fmt="{:.2f}")
                row(f"CPU per frame of that drag, all threads (ms)", med(g, "cpu_ms"), med(f, "cpu_ms"), "",
                    fmt="{:.2f}")
                row(f"share of the window drawn again in that frame (%)", 100 * med(g, "screen_drawn"), None, "",
                    ratio=False, fmt="{:.1f}")


if have_display:
    window_rows()

# Start-up.
d = data_dir("start-offscreen")
g, f, gw, fw = startup([game, "--offscreen", "--seed", "1", "--data-dir", d, "--script", first],
                       [floor, "--offscreen"])
row("start to first frame, offscreen (ms)", g, f, "<= 1.3 x")
row("start to exit, offscreen, 1 frame (ms)", gw, fw, "")
if have_display:
    d = data_dir("start-window")
    g, f, gw, fw = startup([game, "--seed", "1", "--data-dir", d, "--script", first], [floor, "--samples", samples])
    row(f"start to first frame, window, {samples} samples (ms)", g, f, "<= 1.2 x")
    row(f"start to exit, window, {samples} samples, 1 frame (ms)", gw, fw, "")

# Memory of offscreen runs, short and long.
mem = {}
for frames in (60, 3000):
    d = data_dir(f"mem-{frames}")
    _, gm = run([game, "--offscreen", "--seed", "1", "--data-dir", d, "--script", script(f"frames {frames}\nquit\n")])
    _, fm = run([floor, "--offscreen", "--frames", str(frames)])
    mem[frames] = gm
    row(f"peak memory, offscreen, {frames} frames (MiB)", gm, fm,
        "<= floor + 40" if frames == 60 else f"<= {mem[60] + 10:.0f} (60 frames + 10), floor + 40", ratio=True)

def switches(pid, tid=None):
    """Context switches (voluntary and not) of one thread, or of all the process's threads."""
    tids = [tid] if tid else os.listdir(f"/proc/{pid}/task")
    total = 0
    for t in tids:
        try:
            with open(f"/proc/{pid}/task/{t}/status") as f:
                for text in f:
                    if text.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(text.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def wakeups(in_game, span=10.0):
    """Wake-ups a second of a focused window left alone for `span` seconds, on the home screen or
    in a game (the play button clicked through xdotool): of the main loop, and of all threads."""
    d = data_dir("wake-game" if in_game else "wake-home")
    p = subprocess.Popen([game, "--seed", "1", "--data-dir", d, "--window", "540x960"], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        win = subprocess.run(["xdotool", "search", "--sync", "--pid", str(p.pid), "--name", "Tessaline"],
                             capture_output=True, text=True, timeout=10).stdout.split()
        if win:
            subprocess.run(["xdotool", "windowfocus", "--sync", win[0]], check=False, timeout=10)
            if in_game:
                subprocess.run(["xdotool", "mousemove", "--window", win[0], "270", "470", "click", "1"], check=False,
                               timeout=10)
        time.sleep(4)  # the curtain and the queue's growing are over
        m0, a0, t0 = switches(p.pid, p.pid), switches(p.pid), time.perf_counter()
        time.sleep(span)
        m1, a1, t1 = switches(p.pid, p.pid), switches(p.pid), time.perf_counter()
    finally:
        p.send_signal(signal.SIGTERM)
        p.wait()
    return (m1 - m0) / (t1 - t0), (a1 - a0) / (t1 - t0)


if have_display and shutil.which("xdotool"):
    for in_game in (False, True):
        main, every = wakeups(in_game)
        where = "in a game" if in_game else "on the home screen"
        row(f"wake-ups a second of a focused window at rest {where}, main loop", main, None, "<= 10", ratio=False)
        row(f"the same, all threads (the sound's included)", every, None, "", ratio=False)

# A window at rest on the home screen.
if have_display:
    d = data_dir("rest")
    cpu, gm = at_rest([game, "--seed", "1", "--data-dir", d])
    fcpu, fm = at_rest([floor, "--idle", "--samples", samples])
    rows.append(("CPU of a window at rest on the home screen (% of a core)", f"{cpu:.1f}", f"{fcpu:.1f}", "",
                 "<= 5 %"))
    row("peak memory, window (MiB)", gm, fm, "<= floor + 40")

# Replays: `--verify` of a long recording (games one after the other, 8,000 drops), as fast as
# it goes. The floor is the game's start and end alone: a recording of a single step.
recording = os.path.join(scratch, "long.play")
made = json.loads(subprocess.run([os.path.join(build, "bench", "long_recording"), recording], env=env, check=True,
                                 capture_output=True, text=True).stdout)
short = script("seed 7\nscreen 1080 1920\npref Tutorial 1\nstep 0.0166666675\n")
walls, shorts = [], []
for _ in range(3):
    walls.append(run([game, "--verify", recording])[0])
    shorts.append(run([game, "--verify", short])[0])
moves = made["moves"] / (statistics.median(walls) - statistics.median(shorts))
row(f"--verify of a long recording ({made['moves']} moves in {made['games']} games): moves a second", moves, None,
    ">= 2 x before", ratio=False, fmt="{:.0f}")

# Frames: the game's benchmarks in one process.
out = os.path.join(scratch, "bench.json")
subprocess.run([bench, "--benchmark_filter=^(GameFrame|FloorFrame|Headless)", "--benchmark_format=json",
                f"--benchmark_out={out}", "--benchmark_out_format=json"], env=env, check=True,
               stdout=subprocess.DEVNULL)
with open(out) as fh:
    results = {b["name"].split("/")[0]: b for b in json.load(fh)["benchmarks"]}


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1000}[b["time_unit"]]
    return b["real_time"] * scale


gf, gs, ff = results.get("GameFrame"), results.get("GameFrameStill"), results.get("FloorFrame")
if gf and ff:
    row("drag frame, pointer moving, 1080 x 1920 offscreen, finished (ms)", ms(gf), ms(ff), "<= 2 x", fmt="{:.2f}")
    row("vertices drawn in that frame", gf["vertices"], None, "<= 20000", ratio=False, fmt="{:.0f}")
    row("triangles of the scene in that frame", gf["scene_triangles"], None, "", ratio=False, fmt="{:.0f}")
    # The game's own log lines (the preview cells a move resets) are written in that frame too:
    # the allocations include them.
    row("heap allocations in that frame, its log lines included", gf["allocs_per_frame"], None, "0", ratio=False,
        fmt="{:.2f}")
    row("log lines written in that frame", gf.get("log_lines_per_frame", 0), None, "", ratio=False, fmt="{:.2f}")
    row("share of the screen drawn again in that frame (%)", 100 * gf.get("screen_drawn", 1), None, "", ratio=False,
        fmt="{:.1f}")
gw = results.get("GameFrameWhole")
if gw and ff:
    row("the same drag frame offscreen, drawn whole every frame (ms)", ms(gw), ms(ff), "", fmt="{:.2f}")
    row("heap allocations in that frame, its log lines included", gw["allocs_per_frame"], None, "0", ratio=False,
        fmt="{:.2f}")
if gs and ff:
    row("drag frame, pointer still, 1080 x 1920 offscreen (ms)", ms(gs), ms(ff), "<= 2 x", fmt="{:.2f}")
    row("heap allocations in that frame", gs["allocs_per_frame"], None, "0", ratio=False, fmt="{:.2f}")
hd, hi = results.get("HeadlessDragFrame"), results.get("HeadlessIdleGameFrame")
if hd and hi:
    row("headless drag frame (us)", ms(hd) * 1000, ms(hi) * 1000, "<= 25 us (floor: an idle game frame)")
    row("heap allocations per drag frame", hd["allocs_per_frame"], None, "0", ratio=False, fmt="{:.2f}")
    row("heap allocations per idle game frame", hi["allocs_per_frame"], None, "0", ratio=False, fmt="{:.2f}")
lc = results.get("HeadlessLineClear")
if lc:
    row("heap allocations per frame of a line clear", lc["allocs_per_frame"], None, "0", ratio=False, fmt="{:.2f}")
rg = results.get("HeadlessRecordGame")
if rg:
    row(f"preference writes to disk, record-setting game of {rg['placements']:.0f} placements", rg["pref_writes"],
        None, "<= 10", ratio=False, fmt="{:.0f}")
    row("saved-game writes to disk a second of play, the same game", rg.get("game_writes_per_second", 0), None,
        "<= 1", ratio=False, fmt="{:.2f}")

# The score service's figures, when it is built: its own Redis beside redis-benchmark.
if os.path.exists(os.path.join(build, "server", "tessaline-leaderboard")) and os.path.exists(os.path.join(build, "bench", "leaderboard_load")):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import leaderboard_bench
    rows += leaderboard_bench.rows(os.path.abspath(build))

widths = [max(len(str(r[i])) for r in rows + [("figure", "value", "floor", "ratio", "goal")]) for i in range(5)]
line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
print(line(("figure", "value", "floor", "ratio", "goal")))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print(line(r))
