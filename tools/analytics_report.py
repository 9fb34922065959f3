#!/usr/bin/env python3
"""The operator's view of the analytics log: one self-contained HTML page with plots, and a summary.

    python3 tools/analytics_report.py [-o report.html] PATH...

Each PATH is an analytics.jsonl file or a data folder; a folder gives its analytics.jsonl and the rotated
analytics.jsonl.1, .2, ... (oldest first). The page shows sessions per day, how far players reach, the
start-to-win funnel per level, and how often the revival and madness are used. A line that is not an event
(not JSON, no event, time or session, a time that is no time) is counted and skipped, with its file and
line number: a damaged log never stops the report.

The plots are matplotlib's (tools/report_charts.py), inline as SVG: the page opens anywhere without a
network.
"""

import argparse
import html
import json
import re
import sys
from collections import Counter, defaultdict
from datetime import datetime
from pathlib import Path

from report_charts import chart

LOG_NAME = "analytics.jsonl"
MATCH_EVENTS = ("matchStarted", "matchWon", "matchLost", "revivalOffered", "revivalTaken", "madnessUsed")
TIME_FORMAT = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z$")


# ------------------------------------------------------------------------------------------------ reading

def log_files(paths):
    """The files to read, in time order: a folder's rotated files come before its current one."""
    files = []
    for path in map(Path, paths):
        if path.is_dir():
            rotated = sorted(path.glob(LOG_NAME + ".*"),
                             key=lambda p: int(p.suffix[1:]) if p.suffix[1:].isdigit() else 0, reverse=True)
            files += [p for p in rotated if p.suffix[1:].isdigit()]
            if (path / LOG_NAME).exists():
                files.append(path / LOG_NAME)
        else:
            files.append(path)
    return files


def problem_of(line):
    """Why a parsed line is not an event, or None."""
    if not isinstance(line, dict):
        return "not a JSON object"
    for field in ("event", "source", "time", "session"):
        if not isinstance(line.get(field), str) or not line[field]:
            return f'no "{field}"'
    if not TIME_FORMAT.match(line["time"]):
        return f'"time" is not a UTC time: {line["time"][:40]!r}'
    if "params" in line and not isinstance(line["params"], dict):
        return '"params" is not an object'
    return None


def read_events(files):
    """(events, malformed): events as dicts in file order; malformed as (file, line number, reason)."""
    events, malformed = [], []
    for file in files:
        try:
            text = Path(file).read_text(encoding="utf-8", errors="replace")
        except OSError as error:
            malformed.append((str(file), 0, f"cannot read: {error.strerror}"))
            continue
        for number, raw in enumerate(text.splitlines(), start=1):
            if not raw.strip():
                continue
            try:
                line = json.loads(raw)
            except ValueError:
                malformed.append((str(file), number, "not JSON"))
                continue
            reason = problem_of(line)
            if reason:
                malformed.append((str(file), number, reason))
                continue
            events.append(line)
    return events, malformed


# ------------------------------------------------------------------------------------------------ figures

def level_of(event):
    level = event.get("params", {}).get("level")
    return level if isinstance(level, int) and not isinstance(level, bool) else None


def figures(events):
    """Everything the page and the summary show, from the events."""
    first_seen = {}
    per_level = defaultdict(Counter)          # level -> event -> count
    reach = defaultdict(set)                  # (mode, level) -> sessions that started it
    durations = defaultdict(list)             # event -> seconds played
    milestones = Counter()
    stars = Counter()
    for event in events:
        session = event["session"]
        first_seen.setdefault(session, event["time"][:10])
        name, params = event["event"], event.get("params", {})
        level = level_of(event)
        if event["source"] == "attribution":
            if level is not None:
                milestones[level] += 1
            continue
        if name == "rated" and isinstance(params.get("stars"), int):
            stars[params["stars"]] += 1
        if name not in MATCH_EVENTS or level is None:
            continue
        per_level[level][name] += 1
        if name == "matchStarted":
            reach[(params.get("mode", "classic"), level)].add(session)
        if name in ("matchWon", "matchLost") and isinstance(params.get("duration"), (int, float)):
            durations[name].append(params["duration"])
    totals = Counter()
    for counts in per_level.values():
        totals.update(counts)
    return {
        "sessions": len(first_seen),
        "sessions_per_day": Counter(first_seen.values()),
        "per_level": per_level,
        "reach": reach,
        "totals": totals,
        "durations": durations,
        "milestones": milestones,
        "stars": stars,
    }


def rate(part, whole):
    return f"{100.0 * part / whole:.0f}%" if whole else "-"


def summary_lines(files, events, malformed, f):
    t = f["totals"]
    levels = sorted(f["per_level"])
    lines = [
        f"files read: {len(files)}",
        f"events: {len(events)}; malformed lines skipped: {len(malformed)}",
        f"sessions: {f['sessions']}",
        f"matches started: {t['matchStarted']}, won: {t['matchWon']}, lost: {t['matchLost']} "
        f"(win rate {rate(t['matchWon'], t['matchWon'] + t['matchLost'])})",
        f"revivals offered: {t['revivalOffered']}, taken: {t['revivalTaken']} "
        f"({rate(t['revivalTaken'], t['revivalOffered'])})",
        f"madness used: {t['madnessUsed']} ({rate(t['madnessUsed'], t['matchStarted'])} of matches)",
        f"levels played: {levels[0]} to {levels[-1]}" if levels else "levels played: none",
    ]
    for file, number, reason in malformed[:20]:
        lines.append(f"  skipped {file}:{number}: {reason}")
    if len(malformed) > 20:
        lines.append(f"  ... and {len(malformed) - 20} more")
    return lines


# ------------------------------------------------------------------------------------------------ drawing

def table(headers, rows):
    head = "".join(f"<th>{html.escape(str(h))}</th>" for h in headers)
    body = "".join("<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in row) + "</tr>" for row in rows)
    return f"<table><tr>{head}</tr>{body}</table>"


def page(files, events, malformed, f):
    days = sorted(f["sessions_per_day"])
    levels = sorted(f["per_level"])
    counts = f["per_level"]
    modes = sorted({mode for mode, _ in f["reach"]})
    reach_levels = sorted({level for _, level in f["reach"]})
    sections = [
        chart("Sessions per day", days, [("sessions", [f["sessions_per_day"][d] for d in days])]),
        chart("How far players reach (sessions that started each level)", reach_levels,
                  [(mode, [len(f["reach"].get((mode, level), ())) for level in reach_levels]) for mode in modes],
                  kind="line"),
        chart("Start to win, per level", levels,
                  [("started", [counts[l]["matchStarted"] for l in levels]),
                   ("won", [counts[l]["matchWon"] for l in levels])]),
        table(["level", "started", "won", "lost", "win rate", "revival offered", "revival taken", "madness"],
              [[l, counts[l]["matchStarted"], counts[l]["matchWon"], counts[l]["matchLost"],
                rate(counts[l]["matchWon"], counts[l]["matchWon"] + counts[l]["matchLost"]),
                counts[l]["revivalOffered"], counts[l]["revivalTaken"], counts[l]["madnessUsed"]] for l in levels]),
        chart("Revivals: offered and taken, per level", levels,
                  [("offered", [counts[l]["revivalOffered"] for l in levels]),
                   ("taken", [counts[l]["revivalTaken"] for l in levels])]),
        chart("Madness used, per level", levels, [("madness", [counts[l]["madnessUsed"] for l in levels])]),
    ]
    if f["stars"]:
        stars = sorted(f["stars"])
        sections.append(chart("Ratings", [f"{s} stars" for s in stars], [("ratings", [f["stars"][s] for s in stars])]))
    if malformed:
        sections.append("<h2>Skipped lines</h2>" + table(["file", "line", "why"], malformed[:200]))
    summary = "".join(f"<li>{html.escape(line)}</li>" for line in summary_lines(files, events, [], f))
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Spritzel.io analytics</title>
<style>
body {{ font-family: sans-serif; margin: 2em auto; max-width: 780px; color: #1D2342; }}
h1 {{ font-size: 1.6em; }} h2 {{ font-size: 1.1em; margin-top: 2em; }}
table {{ border-collapse: collapse; font-size: 0.9em; }} td, th {{ border: 1px solid #CCD; padding: 2px 8px; }}
svg {{ max-width: 100%; height: auto; }}
</style></head><body>
<h1>Spritzel.io analytics</h1>
<ul>{summary}<li>malformed lines skipped: {len(malformed)}</li></ul>
{"".join(sections)}
</body></html>
"""


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("paths", nargs="+", help="analytics.jsonl files or data folders")
    parser.add_argument("-o", "--output", default="analytics-report.html", help="the HTML page to write")
    args = parser.parse_args(argv)
    files = log_files(args.paths)
    if not files:
        print("analytics_report: no analytics.jsonl found in " + ", ".join(args.paths), file=sys.stderr)
        return 2
    events, malformed = read_events(files)
    f = figures(events)
    Path(args.output).write_text(page(files, events, malformed, f), encoding="utf-8")
    for line in summary_lines(files, events, malformed, f):
        print(line)
    print(f"report: {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
