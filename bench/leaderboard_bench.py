#!/usr/bin/env python3
"""The score service's figures beside redis-benchmark's, in one run: replay time per move and per
200-move game, accepted submissions a second and the p50/p99 of one with 1, 2 and 4 service
processes, board reads a second, and the p99 at a steady 1,000 submissions a second. Each
service figure has a floor: the same Redis, the same configuration (appendfsync always), doing
just the commands the request makes, timed by redis-benchmark.
  python3 bench/leaderboard_bench.py BUILD_DIR [SERVICE]     (bench/table.py calls rows() as well)
SERVICE is another build's tessaline-leaderboard to measure with this build's load and floors."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# What one submission asks of Redis (see ScoreService::SubmitScore, one script): writes are fsynced.
SUBMISSION_WRITES = 17  # 2 INCR, 2 EXPIRE, 3 ZADD, 3 HSET (the dates of new bests), 6 EXPIREAT, SET
SUBMISSION_READS = 8  # GET secret, GET game, HGET name, 3 ZSCORE, ZREVRANK, ZSCORE
# A page of 100: ZREVRANGE and ZCARD, then the names and the dates, one HMGET of 100 each (costed
# as a ZREVRANGE of 100, which answers as much).


def start_redis(scratch):
    sock = os.path.join(scratch, "redis.sock")
    p = subprocess.Popen(["redis-server", os.path.join(ROOT, "dist", "tessaline-leaderboard-redis.conf"), "--dir",
                          scratch, "--unixsocket", sock, "--supervised", "no", "--port", "0", "--save", "",
                          "--logfile", os.path.join(scratch, "redis.log")])
    for _ in range(200):
        if subprocess.run(["redis-cli", "-s", sock, "ping"], capture_output=True).stdout.strip() == b"PONG":
            return p, sock
        time.sleep(0.02)
    raise RuntimeError("redis-server did not start")


SERVICE = None  # the service program, when not the build's own


def start_services(build, sock, scratch, n):
    key = os.path.join(scratch, "key")
    with open(key, "w") as f:
        f.write("bench key, not secret, at least thirty-two bytes long")
    procs, ports = [], []
    for i in range(n):
        out = open(os.path.join(scratch, f"service{i}.log"), "w+")
        p = subprocess.Popen([SERVICE or os.path.join(build, "server", "tessaline-leaderboard"), "--port", "0", "--redis",
                              "unix:" + sock, "--key-file", key, "--player-rate", "1000000", "--address-rate",
                              "1000000", "--signup-rate", "1000000", "--threads", "64"], stdout=out, stderr=subprocess.STDOUT)
        for _ in range(250):
            out.seek(0)
            line = out.readline()
            if "listening on" in line:
                ports.append(int(line.rsplit(":", 1)[1]))
                break
            time.sleep(0.02)
        procs.append(p)
    return procs, ports


def redis_rps(sock, args, pipeline=1, n=40000):
    out = subprocess.run(["redis-benchmark", "-s", sock, "-n", str(n), "-c", "16", "-P", str(pipeline), "-r",
                          "100000", "--csv"] + args, capture_output=True, text=True, check=True).stdout
    last = [l for l in out.splitlines() if l.strip()][-1]
    return float(last.split(",")[1].strip('"'))


def load(build, ports, **kw):
    args = [os.path.join(build, "bench", "leaderboard_load")] + (["--ports", ",".join(map(str, ports))] if ports else [])
    for k, v in kw.items():
        args += ["--" + k, str(v)]
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"{args} failed: {r.stdout} {r.stderr}")
    return json.loads(r.stdout)


def replay_figures(build):
    out = subprocess.run([os.path.join(build, "bench", "tessaline_bench"), "--benchmark_filter=Replay",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    b = {x["name"]: x for x in json.loads(out)["benchmarks"]}
    per_move = b["ReplayPerMove"]["real_time"] / b["ReplayPerMove"]["moves"]
    return per_move, b["Replay200Moves"]["real_time"], b["Replay200Moves"]["moves"]


def rows(build):
    out = []
    per_move, game, moves = replay_figures(build)
    out.append(("replay of a game, per move (us)", f"{per_move:.3f}", "", "", ""))
    out.append((f"replay of a {moves:.0f}-move game (us)", f"{game:.1f}", "", "", "well under 1000"))
    scratch = tempfile.mkdtemp(prefix="bench-leaderboard-", dir=os.path.abspath(build))
    redis, sock = start_redis(scratch)
    try:
        zadd = redis_rps(sock, ["ZADD", "board:{bench}", "__rand_int__", "m:__rand_int__"])
        zrevrange = redis_rps(sock, ["ZREVRANGE", "board:{bench}", "0", "99", "WITHSCORES"])
        zrevrank = redis_rps(sock, ["ZREVRANK", "board:{bench}", "m:__rand_int__"])
        out.append(("redis-benchmark ZADD, appendfsync always (/s)", f"{zadd:.0f}", "", "", ""))
        out.append(("redis-benchmark ZREVRANGE 0 99 WITHSCORES (/s)", f"{zrevrange:.0f}", "", "", ""))
        out.append(("redis-benchmark ZREVRANK (/s)", f"{zrevrank:.0f}", "", "", ""))
        sub_floor = 1 / (SUBMISSION_WRITES / zadd + SUBMISSION_READS / zrevrank)
        read_floor = 1 / (3 / zrevrange + 1 / zrevrank)
        for n in (1, 2, 4):
            subprocess.run(["redis-cli", "-s", sock, "flushall"], capture_output=True, check=True)
            procs, ports = start_services(build, sock, scratch, n)
            try:
                # 20,000 reads: at ten thousand a second, fewer would time the threads' start as much as the reads.
                r = load(build, ports, players=200, games=10, threads=32, reads=20000)
                if n == 1:
                    cpu = read_cpu(build, ports, redis, procs)
            finally:
                for p in procs:
                    p.terminate()
                    p.wait()
            out.append((f"accepted submissions/s, {n} process{'es' if n > 1 else ''} (floor: their Redis commands)",
                        f"{r['submissions_per_s']:.0f}", f"{sub_floor:.0f}", f"{sub_floor / r['submissions_per_s']:.2f}",
                        "<= 3 x"))
            out.append((f"  p50 / p99 of a submission, {n} process{'es' if n > 1 else ''} (ms)",
                        f"{r['p50_ms']:.2f} / {r['p99_ms']:.2f}", "", "", ""))
            out.append((f"board reads/s (top 100), {n} process{'es' if n > 1 else ''}", f"{r['reads_per_s']:.0f}",
                        f"{read_floor:.0f}", f"{read_floor / r['reads_per_s']:.2f}", "<= 2 x"))
            if n == 1:
                out.append(("  CPU of a board read: Redis / the service / the load (us)",
                            " / ".join(f"{c:.0f}" for c in cpu), "", "", ""))
        subprocess.run(["redis-cli", "-s", sock, "flushall"], capture_output=True, check=True)
        r = steady(build, sock, scratch)
        f = load(build, [], players=300, games=10, threads=48, reads=1, rate=1000, floor="unix:" + sock)
        out.append(("p99 of a submission at a steady 1,000/s, 1 process (ms)", f"{r['p99_ms']:.2f}",
                    f"{f['p99_ms']:.2f}", f"{r['p99_ms'] / f['p99_ms']:.2f}", "<= 20"))
        out.append(("  p50 of that submission (ms) (floor: one ZADD a submission, same rate)", f"{r['p50_ms']:.2f}",
                    f"{f['p50_ms']:.2f}", f"{r['p50_ms'] / f['p50_ms']:.2f}", ""))
        info = subprocess.run(["redis-cli", "-s", sock, "info", "memory"], capture_output=True, text=True).stdout
        used = int([l for l in info.splitlines() if l.startswith("used_memory:")][0].split(":")[1])
        out.append(("Redis memory per player after 3,000 games of 300 (bytes)", f"{used / 300:.0f}", "", "", ""))
    finally:
        redis.terminate()
        redis.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    # The same steady load with Redis in memory (/dev/shm): what the disk's flushes cost.
    if os.path.isdir("/dev/shm"):
        shm = tempfile.mkdtemp(prefix="bench-leaderboard-", dir="/dev/shm")
        redis, sock = start_redis(shm)
        try:
            r = steady(build, sock, shm)
            out.append(("  the same, Redis's files in memory (ms)", f"{r['p99_ms']:.2f}", "", "", ""))
        finally:
            redis.terminate()
            redis.wait()
            shutil.rmtree(shm, ignore_errors=True)
    return out


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def read_cpu(build, ports, redis, procs, reads=20000):
    """The CPU time one board read costs Redis, the service and the load, in microseconds: where a
    read's time goes."""
    before = cpu_seconds(redis.pid), sum(cpu_seconds(p.pid) for p in procs), os.times()
    load(build, ports, players=1, games=1, threads=32, reads=reads)
    after = cpu_seconds(redis.pid), sum(cpu_seconds(p.pid) for p in procs), os.times()
    children = lambda t: t.children_user + t.children_system
    return ((after[0] - before[0]) / reads * 1e6, (after[1] - before[1]) / reads * 1e6,
            (children(after[2]) - children(before[2])) / reads * 1e6)


def steady(build, sock, scratch):
    procs, ports = start_services(build, sock, scratch, 1)
    try:
        return load(build, ports, players=300, games=10, threads=48, reads=1, rate=1000)
    finally:
        for p in procs:
            p.terminate()
            p.wait()


if __name__ == "__main__":
    if len(sys.argv) > 2:
        SERVICE = os.path.abspath(sys.argv[2])
    table = rows(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build"))
    widths = [max(len(str(r[i])) for r in table + [("figure", "value", "floor", "ratio", "goal")]) for i in range(5)]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(("figure", "value", "floor", "ratio", "goal")))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in table:
        print(line(r))
