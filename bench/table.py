"""Prints bench/run.sh's table from Google Benchmark JSON files.

Benchmarks are named "work|role" (bench/bench.h): role "ours" is the row's
figure, "ours, ..." variants of it, "floor" the least the work could cost
("floor, ..." another floor, shown with ours over it), any other role an
anchor. The ratio is ours over the fastest anchor.
"""
import json
import re
import platform
import sys

UNIT = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def fmt(us):
    if us is None:
        return ""
    if us >= 1e4:
        return f"{us / 1e3:.1f} ms"
    if us >= 1e3:
        return f"{us / 1e3:.2f} ms"
    return f"{us:.1f} µs" if us < 100 else f"{us:.0f} µs"


def counters(b):
    out = []
    for key, label in (("x_real_time", "x real time"), ("x_cpu", "x on CPU"), ("allocs_per_frame", "allocs/frame"),
                       ("ns_per_action", "ns/action"), ("workers", "workers"), ("p50_ms", "p50 ms"),
                       ("p99_ms", "p99 ms"), ("max_ms", "max ms"), ("over_8ms", "frames over 8 ms"),
                       ("steady_frames_allocating", "steady frames with heap calls"),
                       ("steady_allocs_max", "most in one"), ("switch_allocs_max", "scene switch: most heap calls"),
                       ("median_present_ms", "median present ms"), ("cpu_ms", "on CPU ms"), ("peak_rss_mb", "peak RSS MB")):
        if key in b:
            v = b[key]
            # ns_per_action is an inverted rate: seconds per action.
            if key == "ns_per_action":
                out.append(f"{label} {v * 1e9:.1f}")
            elif key in ("median_present_ms", "cpu_ms"):
                out.append(f"{label} {v:.1f}")
            elif key.endswith("_ms"):
                out.append(f"{label} {v:.2f}")
            else:
                out.append(f"{label} {v:.0f}")
    return out


def main():
    reps, files = sys.argv[1], sys.argv[2:]
    works, order, context = {}, [], None
    for fileno, path in enumerate(files):
        with open(path) as f:
            data = json.load(f)
        context = context or data.get("context", {})
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            name = re.sub(r"(/(iterations:\d+|manual_time|real_time))+$", "", b.get("run_name", b["name"]))
            if "|" not in name:
                continue
            work, role = name.split("|", 1)
            if work not in works:
                works[work] = {}
                order.append(((fileno, b.get("family_index", 0)), work))
            works[work][role] = b
    cpu = ""
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
    except OSError:
        pass
    ncpu = context.get("num_cpus", "?") if context else "?"
    print(f"Machine: {cpu or platform.processor()}, {ncpu} cores; medians of {reps} interleaved rounds.\n")
    print("| work | floor | anchors | ours | ratio | notes |")
    print("|---|---|---|---|---|---|")
    for _, work in sorted(order):
        roles = works[work]
        t = {r: b["real_time"] * UNIT[b.get("time_unit", "ns")] for r, b in roles.items()}
        anchors = [(r, v) for r, v in t.items() if not r.startswith("floor") and not r.startswith("ours")]
        best = min(anchors, key=lambda a: a[1]) if anchors else None
        ours = t.get("ours")
        ratio = f"{ours / best[1]:.2f}x {best[0]}" if best and ours else ""
        notes = []
        floors = [fmt(t.get("floor"))] if "floor" in t else []
        for r, v in t.items():
            if r.startswith("floor, "):
                floors.append(f"{r[7:]} {fmt(v)}")
                if ours:
                    notes.append(f"{ours / v:.2f}x {r[7:]} floor")
        for r, v in t.items():
            if r.startswith("ours, "):
                notes.append(f"{r[6:]}: {fmt(v)}" + (f" ({v / best[1]:.2f}x)" if best else ""))
        if "ours" in roles:
            notes += counters(roles["ours"])
        if "cpu_ms" in roles.get("floor", {}):
            notes.append(f"floor on CPU ms {roles['floor']['cpu_ms']:.1f}")
        print(f"| {work} | {', '.join(floors)} | {', '.join(f'{r} {fmt(v)}' for r, v in anchors)} | {fmt(ours)} | "
              f"{ratio} | {'; '.join(notes)} |")


main()
