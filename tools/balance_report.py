#!/usr/bin/env python3
"""tools/balance_report.py: plays every level with the autopilot and reports how the matches went.

    /usr/bin/python3 tools/balance_report.py [-o DIR] [--binary build/spritzel] [--levels 1-180]
        [--modes classic,survive] [--seeds 2] [--skills easy,medium,hard] [--charged 1] [--jobs N]
        [--limit SECONDS]

Each match is one headless run of the real program (`--autopilot SKILL --script -`), many at once: the
arena is loaded in the chosen mode, play is pressed, and the run ends when the match is won, the player
is down, or after --limit seconds. Every match starts from a fresh save, whose madness charge is empty and
a match's few knock-outs never fill; so that madness is played too, --charged more medium matches per
level and mode start with it charged, as a player's saved charge would be after fifteen knock-outs. They
are reported on their own, beside the same levels' uncharged matches, and kept out of the other figures.
DIR (default balance-report/) receives matches.csv, one row per match, and report.html, one self-contained
page with the plots. A one-screen summary against the goals is printed. A run that fails is counted, named in the summary with its error, and left out of the figures.
"""

import argparse
import csv
import html
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import report_charts  # noqa: E402  (needs matplotlib: fails early with the way to get it)

COLUMNS = ["level", "family", "mode", "seed", "skill", "charged", "result", "seconds", "first_knockout_seconds",
           "knockouts_by_player", "knockouts_by_bots", "self_falls", "player_fall", "longest_contact_seconds", "locks",
           "pickups", "madness", "survive_clock_reached", "wall_seconds", "error"]
SKILLS = {"easy": 0.25, "medium": 0.5, "hard": 0.9}
LOCK_SECONDS = 3.0
FULL_CHARGE = 15

SCRIPT = """pref int {level_key} {level}
pref int mode1Selected {classic}
pref int mode2Selected {survive}
pref int killCountFor15KillBooster {charge}
load {level}
frames 2
press preMatchPlayButton
until gameWinBool,dead {limit}
state
quit
"""


def parse_levels(text):
    levels = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        try:
            low, high = int(first), int(last or first)
        except ValueError:
            raise argparse.ArgumentTypeError(f"levels are numbers or ranges such as 1-180, got {part!r}")
        if not 1 <= low <= high <= 180:
            raise argparse.ArgumentTypeError(f"levels run from 1 to 180, got {part!r}")
        levels.update(range(low, high + 1))
    return sorted(levels)


def parse_list(allowed):
    def parse(text):
        items = [item for item in text.split(",") if item]
        bad = [item for item in items if item not in allowed]
        if bad or not items:
            raise argparse.ArgumentTypeError(f"choose from {', '.join(allowed)}, got {text!r}")
        return items
    return parse


def family_of(arenas, level):
    """The arena family of a level, from its shipped file ("?" where it cannot be read)."""
    try:
        with open(arenas / f"{level:03d}.json", encoding="utf-8") as file:
            return json.load(file).get("family", "?")
    except (OSError, ValueError):
        return "?"


def play(binary, level, family, mode, seed, skill, charged, limit):
    """One match; returns a CSV row (a dict)."""
    row = {"level": level, "family": family, "mode": mode, "seed": seed, "skill": skill, "charged": int(charged),
           "error": ""}
    script = SCRIPT.format(level_key="levelClassic" if mode == "classic" else "levelSurvive", level=level,
                           classic=int(mode == "classic"), survive=int(mode == "survive"),
                           charge=FULL_CHARGE if charged else 0, limit=limit)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="spritzel-balance-") as data:
        try:
            run = subprocess.run([binary, "--headless", "--seed", str(seed), "--data-dir", data, "--autopilot",
                                  skill, "--script", "-"], input=script, capture_output=True, text=True,
                                 timeout=limit * 4 + 60)
        except (OSError, subprocess.TimeoutExpired) as error:
            row["error"] = str(error)
            return row
    row["wall_seconds"] = round(time.monotonic() - started, 3)
    state = None
    for line in run.stdout.splitlines():
        try:
            value = json.loads(line)
        except json.JSONDecodeError:
            continue
        if "error" in value:
            row["error"] = f"line {value.get('line')}: {value['error']}"
        elif "autopilot" in value:
            state = value
    if run.returncode != 0 or state is None:
        row["error"] = row["error"] or f"status {run.returncode}: {run.stderr.strip()[-200:]}"
        return row
    tally = state["autopilot"]
    row.update({
        "result": tally["result"] or "timeout",
        "seconds": round(tally["seconds"], 3),
        "first_knockout_seconds": "" if tally["firstKnockOutSeconds"] is None else round(tally["firstKnockOutSeconds"], 3),
        "knockouts_by_player": tally["knockOuts"]["byPlayer"],
        "knockouts_by_bots": tally["knockOuts"]["byBots"],
        "self_falls": tally["knockOuts"]["selfFalls"] + (tally["playerFall"] == "self"),
        "player_fall": tally["playerFall"] or "",
        "longest_contact_seconds": round(tally["contactSeconds"], 3),
        "locks": tally["locks"],
        "pickups": tally["pickups"],
        "madness": tally["madness"],
        "survive_clock_reached": int(bool(tally["surviveClockReached"])),
    })
    return row


def knockouts(row):
    return (row["knockouts_by_player"] + row["knockouts_by_bots"] + row["self_falls"] +
            (row["player_fall"] == "credited"))


def median(values):
    return statistics.median(values) if values else float("nan")


def per_level(rows, levels, value, pick=lambda row: True):
    """One figure per level from the rows that pass `pick`: value(rows of that level) or nan."""
    out = []
    for level in levels:
        chosen = [row for row in rows if row["level"] == level and pick(row)]
        out.append(value(chosen) if chosen else float("nan"))
    return out


def win_rate(rows):
    return 100.0 * sum(row["result"] == "won" for row in rows) / len(rows)


def smooth(values, width=15):
    """A running median, the curve a level is measured against."""
    out = []
    for i in range(len(values)):
        window = [v for v in values[max(0, i - width // 2): i + width // 2 + 1] if v == v]
        out.append(median(window))
    return out


def chance_off(count, fit, points=15.0):
    """How likely `count` matches won at a true rate of `fit`% land more than `points` off it by chance."""
    p = min(max(fit / 100.0, 0.0), 1.0)
    return sum(math.comb(count, k) * p ** k * (1.0 - p) ** (count - k)
               for k in range(count + 1) if abs(100.0 * k / count - fit) > points)


def charged_apart(rows):
    """The matches that started from a fresh save, and those that started with madness charged."""
    return ([row for row in rows if not row.get("charged")], [row for row in rows if row.get("charged")])


def madness_line(charged, rows, asked):
    """How the matches started with madness charged went, beside the uncharged matches of the same skill,
    levels and modes."""
    if not charged:
        return ("madness: no charged match finished" if asked else "madness: no match started charged (--charged 0)")
    played = {(row["level"], row["mode"]) for row in charged}
    alike = [row for row in rows if row["skill"] == charged[0]["skill"] and (row["level"], row["mode"]) in played]
    used = sum(row["madness"] > 0 for row in charged)
    return (f"madness: {len(charged)} {charged[0]['skill']} matches started charged; used in {used} "
            f"({100.0 * used / len(charged):.0f}%); won {win_rate(charged):.0f}% against "
            + (f"{win_rate(alike):.0f}% of the same levels' {len(alike)} uncharged matches" if alike
               else "no uncharged matches of the same levels"))


def summarise(rows, failures, levels, args, elapsed):
    rows, charged = charged_apart(rows)
    lines = [f"{len(rows)} matches ({len(failures)} failed runs) on {len(levels)} levels, "
             f"{', '.join(args.modes)}; seeds {args.seeds}; skills {', '.join(args.skills)}; "
             f"{elapsed:.0f} s with {args.jobs} at once"
             + (f"; and {len(charged)} started with madness charged" if charged else "")]
    goals = []
    classic = [row for row in rows if row["mode"] == "classic"]
    medians = [m for m in per_level(classic, levels, lambda rs: median([r["seconds"] for r in rs])) if m == m]
    inside = sum(30 <= m <= 90 for m in medians)
    goals.append((f"median classic match 30-90 s: {inside} of {len(medians)} levels inside; overall median "
                  f"{median([r['seconds'] for r in classic]):.1f} s", medians and inside == len(medians)))
    early = [row for row in rows if row["mode"] == "survive" and row["level"] <= 20]
    reached = sum(row["survive_clock_reached"] for row in early)
    goals.append((f"survive clock reached on levels 1-20: {reached} of {len(early)} matches", reached > 0))
    medium = [row for row in rows if row["skill"] == "medium"]
    if medium:
        rates = per_level(medium, levels, win_rate)
        curve = smooth(rates)
        off = [(level, rate, fit) for level, rate, fit in zip(levels, rates, curve) if rate == rate and abs(rate - fit) > 15]
        # The ends are read from the curve: one level's few matches move its rate in steps of a quarter or
        # more, so the level alone says little about where the curve starts and ends.
        counts = [sum(row["level"] == level for row in medium) for level in levels]

        def end(i):
            return curve[i], rates[i], counts[i]

        first, first_alone, first_count = end(0)
        last, last_alone, last_count = end(-1)
        goals.append((f"medium win rate at level {levels[0]}: {first:.0f}% on the curve ({first_alone:.0f}% in "
                      f"its own {first_count} matches; goal >= 85%)", first >= 85))
        goals.append((f"medium win rate at level {levels[-1]}: {last:.0f}% on the curve ({last_alone:.0f}% in "
                      f"its own {last_count} matches; goal 30-50%)", 30 <= last <= 50))
        per = statistics.mean(counts)
        # What chance alone puts off the curve, were every level's true rate the curve's.
        by_chance = sum(chance_off(count, fit) for count, fit in zip(counts, curve) if count and fit == fit)
        goals.append((f"levels more than 15 points off the running median of the medium win rate: {len(off)}"
                      + (f" (first: {', '.join(str(level) for level, _, _ in off[:8])})" if off else "")
                      + f"; a level's rate rests on {per:.0f} medium matches, so one match is "
                      f"{100.0 / per if per else 0:.0f} points, and chance alone would put {by_chance:.0f} "
                      "levels off", not off))
    total = sum(knockouts(row) for row in rows)
    selfs = sum(row["self_falls"] for row in rows)
    share = 100.0 * selfs / total if total else 0.0
    goals.append((f"self-falls: {selfs} of {total} knock-outs ({share:.1f}%, goal < 10%)", share < 10))
    locked = [row for row in rows if row["locks"] > 0]
    longest = max((row["longest_contact_seconds"] for row in rows), default=0.0)
    goals.append((f"matches with a lock (touching a bot > {LOCK_SECONDS:.0f} s): {len(locked)}; longest contact "
                  f"{longest:.1f} s", not locked))
    # Each arena family against the same goals, so that no family hides behind the others.
    for family in sorted({row["family"] for row in rows}):
        of = [row for row in rows if row["family"] == family]
        of_classic = [row["seconds"] for row in of if row["mode"] == "classic"]
        of_medium = [row for row in of if row["skill"] == "medium"]
        of_kos = sum(knockouts(row) for row in of)
        of_selfs = sum(row["self_falls"] for row in of)
        lines.append(f"{family}: {len({row['level'] for row in of})} levels, {len(of)} matches; median classic "
                     f"match {median(of_classic):.1f} s; medium win rate "
                     f"{win_rate(of_medium) if of_medium else float('nan'):.0f}%; self-falls "
                     f"{100.0 * of_selfs / of_kos if of_kos else 0.0:.1f}% of {of_kos} knock-outs; locks "
                     f"{sum(row['locks'] > 0 for row in of)}")
    first_ko = [row["first_knockout_seconds"] for row in rows if row["first_knockout_seconds"] != ""]
    lines.append(f"median time to the first knock-out: {median(first_ko):.1f} s; pickups per match "
                 f"{statistics.mean([r['pickups'] for r in rows]) if rows else 0:.2f}")
    lines.append(madness_line(charged, rows, getattr(args, "charged", 0)))
    for text, met in goals:
        lines.append(f"  [{'met' if met else 'NOT met'}] {text}")
    for row in failures[:5]:
        lines.append(f"  failed: level {row['level']} {row['mode']} seed {row['seed']} {row['skill']}"
                     f"{', charged' if row.get('charged') else ''}: {row['error']}")
    return lines


def write_html(path, rows, levels, args, summary):
    rows, charged = charged_apart(rows)

    def series(value, pick_for):
        return [(name, per_level(rows, levels, value, pick)) for name, pick in pick_for]

    skills = [(skill, lambda row, s=skill: row["skill"] == s) for skill in args.skills]
    modes = [(mode, lambda row, m=mode: row["mode"] == m) for mode in args.modes]
    parts = [
        report_charts.chart("Autopilot win rate per level (%)", levels, series(win_rate, skills), kind="line"),
        report_charts.chart("Median match length per level (s), by mode", levels,
                            series(lambda rs: median([r["seconds"] for r in rs]), modes), kind="line"),
        report_charts.chart("Median time to the first knock-out (s)", levels,
                            series(lambda rs: median([r["first_knockout_seconds"] for r in rs
                                                      if r["first_knockout_seconds"] != ""]), modes), kind="line"),
        report_charts.chart("Knock-outs per match: credited and self-falls", levels, [
            ("credited", per_level(rows, levels, lambda rs: statistics.mean(knockouts(r) - r["self_falls"] for r in rs))),
            ("self-falls", per_level(rows, levels, lambda rs: statistics.mean(r["self_falls"] for r in rs)))],
            kind="line"),
        report_charts.chart("Longest contact with a bot per match (s, median) and locks per match", levels, [
            ("contact", per_level(rows, levels, lambda rs: median([r["longest_contact_seconds"] for r in rs]))),
            ("locks", per_level(rows, levels, lambda rs: statistics.mean(r["locks"] for r in rs)))], kind="line"),
        report_charts.chart("Pickups taken per match, and madness used per match started charged", levels, [
            ("pickups", per_level(rows, levels, lambda rs: statistics.mean(r["pickups"] for r in rs))),
            ("madness", per_level(charged, levels, lambda rs: statistics.mean(r["madness"] for r in rs)))],
            kind="line"),
        report_charts.chart("Survive matches that reach the clock (%)", levels, [
            ("survive", per_level(rows, levels, lambda rs: 100.0 * statistics.mean(r["survive_clock_reached"] for r in rs),
                                  lambda row: row["mode"] == "survive"))], kind="line"),
    ]
    page = ("<!doctype html><html><head><meta charset='utf-8'><title>Spritzel.io balance report</title>"
            "<style>body{font-family:sans-serif;max-width:800px;margin:2em auto;color:#223}"
            "pre{background:#F4F5F9;padding:1em;white-space:pre-wrap}</style></head><body>"
            "<h1>Balance report</h1><pre>" + html.escape("\n".join(summary)) + "</pre>" + "".join(parts) +
            "</body></html>")
    path.write_text(page, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-o", "--output", type=Path, default=Path("balance-report"))
    parser.add_argument("--binary", default="build/spritzel")
    parser.add_argument("--arenas", type=Path, default=Path(__file__).resolve().parent.parent / "assets" / "arenas",
                        help="where the shipped arena files are (for each level's family)")
    parser.add_argument("--levels", type=parse_levels, default=list(range(1, 181)))
    parser.add_argument("--modes", type=parse_list(["classic", "survive"]), default=["classic", "survive"])
    parser.add_argument("--seeds", type=int, default=2, help="seeds per level, mode and skill (1, 2, ...)")
    parser.add_argument("--skills", type=parse_list(list(SKILLS)), default=list(SKILLS))
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--charged", type=int, default=1,
                        help="matches per level and mode started with madness charged (medium skill)")
    parser.add_argument("--limit", type=int, default=200, help="seconds a match may last before it is cut")
    args = parser.parse_args()
    if args.seeds < 1 or args.jobs < 1 or args.limit < 1:
        parser.error("--seeds, --jobs and --limit must be 1 or more")
    if args.charged < 0:
        parser.error("--charged must be 0 or more")
    if not os.access(args.binary, os.X_OK):
        parser.error(f"{args.binary} is not the built program (build it first, or pass --binary)")
    args.output.mkdir(parents=True, exist_ok=True)

    families = {level: family_of(args.arenas, level) for level in args.levels}
    jobs = [(level, families[level], mode, seed, skill, False) for level in args.levels for mode in args.modes
            for seed in range(1, args.seeds + 1) for skill in args.skills]
    charged_skill = "medium" if "medium" in args.skills else args.skills[0]
    jobs += [(level, families[level], mode, seed, charged_skill, True) for level in args.levels
             for mode in args.modes for seed in range(1, args.charged + 1)]
    started = time.monotonic()
    results = []
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.binary, *job, args.limit) for job in jobs]
        for index, future in enumerate(futures, 1):
            results.append(future.result())
            if sys.stderr.isatty() and index % 20 == 0:
                print(f"\r{index}/{len(jobs)} matches", end="", file=sys.stderr, flush=True)
    if sys.stderr.isatty():
        print(file=sys.stderr)
    elapsed = time.monotonic() - started
    with open(args.output / "matches.csv", "w", newline="", encoding="utf-8") as out:
        writer = csv.DictWriter(out, fieldnames=COLUMNS, restval="")
        writer.writeheader()
        writer.writerows(results)
    rows = [row for row in results if not row["error"]]
    failures = [row for row in results if row["error"]]
    summary = summarise(rows, failures, args.levels, args, elapsed)
    write_html(args.output / "report.html", rows, args.levels, args, summary)
    print("\n".join(summary))
    print(f"wrote {args.output / 'matches.csv'} and {args.output / 'report.html'}")
    return 1 if failures and not rows else 0


if __name__ == "__main__":
    sys.exit(main())
