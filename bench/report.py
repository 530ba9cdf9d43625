#!/usr/bin/env python3
"""Turns Google Benchmark JSON into the table bench/run prints."""
import argparse, json, math, re, statistics, subprocess, time


def problems():
    here = __file__.rsplit('/', 1)[0]
    for line in open(f"{here}/problems.txt", encoding="utf-8"):
        line = line.rstrip("\n")
        if line and not line.startswith("#") and "\t" in line:
            yield tuple(line.split("\t", 1))

parser = argparse.ArgumentParser()
parser.add_argument("json", nargs="+", help="Google Benchmark JSON output files")
parser.add_argument("--cli", help="tavrimesh-cli, for its peak memory and wall time")
args = parser.parse_args()

# Wall time where the time is taken by hand (an abort, the window); processor time otherwise.
WINDOWS = ("window/", "window2x/")  # one and two device pixels per pixel

def wall(name):
    return name.startswith(("abort/",) + WINDOWS)

runs, paint, errors, written = {}, {}, {}, {}
for path in args.json:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = re.sub(r"/iterations:\d+|/manual_time|/repeats:\d+", "", b["run_name"])
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "failed")
            continue
        unit = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
        t = (b["real_time"] if wall(name) else b["cpu_time"]) * unit
        runs.setdefault(name, []).append(t)
        if "written" in b:
            written[name] = b["written"]
        if "paint_us" in b:
            paint.setdefault(name, []).append(b["paint_us"])

def fmt(us):
    return f"{us:10.1f} us" if us < 1e4 else f"{us / 1e3:10.2f} ms"

def spread(ts):
    med = statistics.median(ts)
    return (max(ts) - min(ts)) / med * 100 if med else 0

print(f"{'benchmark':58} {'median':>13} {'spread':>8}")
for name, ts in runs.items():
    if not name.startswith(WINDOWS):
        print(f"{name:58} {fmt(statistics.median(ts))} {spread(ts):7.1f}%")

def slope(pts):
    xs = [math.log(n) for n, _ in pts]
    ys = [math.log(t) for _, t in pts]
    mx, my = statistics.mean(xs), statistics.mean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)

def series_of(prefix):
    found = {}
    for name, ts in runs.items():
        m = re.match(prefix + r"([^/]+)/(\d+)$", name)
        if m:
            found.setdefault(m.group(1), []).append((int(m.group(2)), statistics.median(ts)))
    return found

# Over the whole series and over its upper half, where the growth shows.
print("\nlog-log slopes of the series: all sizes, upper half, largest item")
for s, pts in series_of("series/").items():
    top = pts[len(pts) // 2:] if len(pts) >= 4 else pts
    print(f"  {s:20} {slope(pts):5.2f} {slope(top):5.2f}  {fmt(pts[-1][1])} at {pts[-1][0]}")

# The worked solution of a polynomial series is itself longer than n^2: no way of writing
# it grows slower than it. Against the characters written, a slope of 1 is linear work.
sized = {s: [(written[f"series/{s}/{n}"], t) for n, t in pts if f"series/{s}/{n}" in written]
         for s, pts in series_of("series/").items()}
if any(len(pts) >= 2 for pts in sized.values()):
    print("\nlog-log slopes against the characters the solution writes: written size, "
          "time; all sizes, upper half; slope of the written size against n")
    for s, pts in sized.items():
        if len(pts) < 2:
            continue
        top = pts[len(pts) // 2:] if len(pts) >= 4 else pts
        ns = [(n, w) for (n, _), (w, _) in zip(series_of("series/")[s], pts)]
        print(f"  {s:20} {int(pts[-1][0]):>9} chars {slope(pts):5.2f} {slope(top):5.2f}"
              f"   size against n {slope(ns):5.2f}")

for prefix in WINDOWS:
    window = [(name, ts) for name, ts in runs.items() if name.startswith(prefix)]
    ratio = "2 device pixels per pixel" if prefix == "window2x/" else "1 device pixel per pixel"
    if window:
        print(f"\nfrom Enter to the sheet drawn (window, offscreen, {ratio}); "
              "paint: the sheet panel's share")
        for name, ts in window:
            p = statistics.median(paint[name]) if name in paint else float("nan")
            print(f"{name:58} {fmt(statistics.median(ts))} {spread(ts):7.1f}%  paint {fmt(p)}")

    window_series = series_of(prefix + "series/")
    if window_series:
        print(f"\nlog-log slopes of the window's series ({ratio}): all sizes, upper half, "
              "largest item")
        for s, pts in window_series.items():
            top = pts[len(pts) // 2:] if len(pts) >= 4 else pts
            sized = [(written[f"series/{s}/{n}"], t) for n, t in pts if f"series/{s}/{n}" in written]
            against = (f"   against the written size {slope(sized):5.2f}"
                       if len(sized) == len(pts) and len(pts) >= 2 else "")
            print(f"  {s:20} {slope(pts):5.2f} {slope(top):5.2f}  {fmt(pts[-1][1])} at {pts[-1][0]}"
                  f"{against}")

if errors:
    print("\nfailed")
    for name, message in errors.items():
        print(f"  {name:56} {message}")

cli = args.cli
if cli:
    print("\npeak memory and wall time of tavrimesh-cli --json per problem")
    for kind, text in problems():
        r = subprocess.run(["/usr/bin/time", "-v", cli, "--json", "--", text],
                           capture_output=True, text=True)
        kb = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
        # /usr/bin/time counts in hundredths of a second: the wall time is measured here, the
        # median of five runs of the process alone.
        walls = []
        for _ in range(5):
            start = time.perf_counter()
            subprocess.run([cli, "--json", "--", text], capture_output=True)
            walls.append(time.perf_counter() - start)
        sec = statistics.median(walls)
        print(f"  {kind:14} {text:28} {int(kb.group(1)) / 1024 if kb else float('nan'):6.1f} MB"
              f" {sec * 1000:7.1f} ms")
