"""The analytics report: damaged lines are counted with their place and skipped, the figures add up, and a
data folder written by the real game through scripted matches reads back as the matches played."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import analytics_report  # noqa: E402

GOOD = [
    '{"event":"sessionStarted","source":"analytics","time":"2026-12-20T10:00:00.000Z","session":"a"}',
    '{"event":"matchStarted","source":"analytics","time":"2026-12-20T10:00:05.000Z","session":"a",'
    '"params":{"level":1,"mode":"classic"}}',
    '{"event":"matchWon","source":"analytics","time":"2026-12-20T10:01:00.000Z","session":"a",'
    '"params":{"level":1,"mode":"classic","duration":55,"kills":3}}',
    '{"event":"q7k2mx","source":"attribution","time":"2026-12-20T10:01:00.000Z","session":"a","params":{"level":1}}',
    '{"event":"matchStarted","source":"analytics","time":"2026-12-21T09:00:00.000Z","session":"b",'
    '"params":{"level":2,"mode":"classic"}}',
    '{"event":"revivalOffered","source":"analytics","time":"2026-12-21T09:00:30.000Z","session":"b",'
    '"params":{"level":2,"mode":"classic"}}',
    '{"event":"matchLost","source":"analytics","time":"2026-12-21T09:00:40.000Z","session":"b",'
    '"params":{"level":2,"mode":"classic","duration":35,"kills":0}}',
]
BAD = [
    "this is not json",
    "[1, 2, 3]",
    '{"source":"analytics","time":"2026-12-20T10:00:00.000Z","session":"a"}',
    '{"event":"x","source":"analytics","time":"yesterday","session":"a"}',
    '{"event":"x","source":"analytics","time":"2026-12-20T10:00:00.000Z","session":"a","params":[1]}',
    '{"event":"matchStarted","source":"analytics","time":"2026-12-20T10:00:00',
]


class AnalyticsReport(unittest.TestCase):
    def test_bad_lines_are_counted_with_their_place_and_skipped(self):
        with tempfile.TemporaryDirectory() as folder:
            log = Path(folder) / "analytics.jsonl"
            # Good and bad lines interleaved, a blank line and a rotated older file.
            lines = []
            for good, bad in zip(GOOD, BAD):
                lines += [good, bad]
            lines += GOOD[len(BAD):] + [""]
            log.write_text("\n".join(lines) + "\n", encoding="utf-8")
            (Path(folder) / "analytics.jsonl.1").write_text(GOOD[0].replace('"a"', '"old"') + "\n")
            files = analytics_report.log_files([folder])
            self.assertEqual([f.name for f in files], ["analytics.jsonl.1", "analytics.jsonl"])
            events, malformed = analytics_report.read_events(files)
            self.assertEqual(len(events), len(GOOD) + 1)
            self.assertEqual([number for _, number, _ in malformed], [2, 4, 6, 8, 10, 12])
            self.assertEqual(malformed[0][2], "not JSON")
            self.assertEqual(malformed[2][2], 'no "event"')
            self.assertIn("not a UTC time", malformed[3][2])

            f = analytics_report.figures(events)
            self.assertEqual(f["sessions"], 3)
            self.assertEqual(f["sessions_per_day"], {"2026-12-20": 2, "2026-12-21": 1})
            self.assertEqual(f["per_level"][1]["matchStarted"], 1)
            self.assertEqual(f["per_level"][1]["matchWon"], 1)
            self.assertEqual(f["per_level"][2]["matchLost"], 1)
            self.assertEqual(f["per_level"][2]["revivalOffered"], 1)
            self.assertEqual(f["milestones"], {1: 1})

            out = Path(folder) / "report.html"
            self.assertEqual(analytics_report.main([folder, "-o", str(out)]), 0)
            text = out.read_text(encoding="utf-8")
            self.assertIn("Start to win, per level", text)
            self.assertIn("malformed lines skipped: 6", text)
            self.assertEqual(text.count("<svg"), 5, "each plot is inline")
            self.assertNotRegex(text, r'(src|href)="https?:|<script|@import', "the page needs no network")

    def test_a_folder_without_a_log_is_an_error_not_a_crash(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(analytics_report.main([folder, "-o", str(Path(folder) / "r.html")]), 2)

    @unittest.skipUnless(os.environ.get("SPRITZEL_BINARY"), "needs the game (run through ctest)")
    def test_a_data_folder_written_by_scripted_matches(self):
        binary = os.environ["SPRITZEL_BINARY"]
        with open(Path(__file__).resolve().parents[2] / "assets" / "arenas" / "001.json", encoding="utf-8") as file:
            first_lobby = len(json.load(file)["spawnPoints"])
        scripts = [
            # a win on level 1 (every bot of its lobby put off the floor), then the next level started
            "frames 1\nload 1\nframes 1\npress preMatchPlayButton\nwait 3.1\n"
            + "".join(f"place bot:{i} 0 -30 0\n" for i in range(first_lobby))
            + "wait 9\npress scorePanelNextLevelButton\nframes 2\npress preMatchPlayButton\nwait 3.2\nquit\n",
            # a fall, the revival, a second fall: a loss
            "frames 1\nload 1\nframes 1\npress preMatchPlayButton\nwait 3.1\nplace player 0 -30 0\nwait 1\n"
            "press secondChanceButton\nwait 3.5\npress secondChanceContinueButton\nwait 3.2\n"
            "place player 0 -30 0\nwait 1.5\nquit\n",
        ]
        with tempfile.TemporaryDirectory() as folder:
            for script in scripts:
                run = subprocess.run([binary, "--headless", "--seed", "3", "--data-dir", folder, "--script", "-"],
                                     input=script, text=True, capture_output=True, timeout=120)
                self.assertEqual(run.returncode, 0, run.stdout[-500:] + run.stderr[-500:])
            events, malformed = analytics_report.read_events(analytics_report.log_files([folder]))
            self.assertEqual(malformed, [])
            f = analytics_report.figures(events)
            self.assertEqual(f["sessions"], 2)
            self.assertEqual(f["per_level"][1]["matchStarted"], 2)
            self.assertEqual(f["per_level"][1]["matchWon"], 1)
            self.assertEqual(f["per_level"][1]["matchLost"], 1)
            self.assertEqual(f["per_level"][1]["revivalOffered"], 1)
            self.assertEqual(f["per_level"][1]["revivalTaken"], 1)
            self.assertEqual(f["per_level"][2]["matchStarted"], 1)
            self.assertEqual(f["milestones"], {1: 1})


if __name__ == "__main__":
    unittest.main()
