"""The balance report: a small sweep through the real program writes one row per match and a page with
its plots, bad arguments are refused, and runs that fail are counted and named rather than plotted."""

import csv
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "balance_report.py"
BINARY = os.environ.get("SPRITZEL_BINARY", "build/spritzel")


sys.path.insert(0, str(TOOL.parent))
import balance_report  # noqa: E402  (the tool's own folder, added above)


def report(*args):
    return subprocess.run([sys.executable, str(TOOL), *args], capture_output=True, text=True, timeout=300)


class BalanceReport(unittest.TestCase):
    def test_a_sweep_writes_every_match_and_one_page_of_plots(self):
        with tempfile.TemporaryDirectory() as folder:
            run = report("--binary", BINARY, "--levels", "1-2", "--modes", "classic,survive", "--seeds", "1",
                         "--skills", "hard", "--jobs", "2", "--limit", "60", "-o", folder)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(Path(folder) / "matches.csv", encoding="utf-8") as data:
                rows = list(csv.DictReader(data))
            # One plain match per level and mode, and one more started with madness charged: the skill
            # asked for plays it, as medium is not among the skills.
            self.assertEqual(sorted((r["level"], r["mode"], r["charged"]) for r in rows),
                             [(level, mode, charged) for level in ("1", "2") for mode in ("classic", "survive")
                              for charged in ("0", "1")])
            self.assertTrue(all(r["madness"] == "0" for r in rows if r["charged"] == "0"))
            self.assertTrue(any(int(r["madness"]) > 0 for r in rows if r["charged"] == "1"),
                            "a charged player uses madness once a bot is near")
            for row in rows:
                self.assertEqual(row["error"], "")
                self.assertIn(row["result"], ("won", "lost", "timeout"))
                self.assertGreater(float(row["seconds"]), 0.0)
                self.assertLessEqual(float(row["seconds"]), 60.5)
                if row["result"] == "lost":
                    self.assertIn(row["player_fall"], ("credited", "self"))
            page = (Path(folder) / "report.html").read_text(encoding="utf-8")
            self.assertEqual(page.count("<svg"), 7)
            self.assertNotIn("src=", page, "the page stands alone")
            self.assertIn("4 matches (0 failed runs) on 2 levels", run.stdout)
            self.assertIn("and 4 started with madness charged", run.stdout)
            self.assertIn("median classic match 30-90 s", run.stdout)

    def test_bad_arguments_are_refused_with_the_reason(self):
        for args, reason in ((["--levels", "0-3"], "levels run from 1 to 180"),
                             (["--modes", "arcade"], "choose from classic, survive"),
                             (["--binary", "/nonexistent/spritzel"], "is not the built program")):
            with self.subTest(args=args):
                run = report(*args)
                self.assertEqual(run.returncode, 2)
                self.assertIn(reason, run.stderr)

    def test_runs_that_fail_are_named_and_left_out(self):
        with tempfile.TemporaryDirectory() as folder:
            run = report("--binary", "/bin/false", "--levels", "5", "--modes", "classic", "--seeds", "1",
                         "--skills", "easy", "-o", folder)
            self.assertEqual(run.returncode, 1)
            self.assertIn("0 matches (2 failed runs)", run.stdout)
            self.assertIn("failed: level 5 classic seed 1 easy: status 1", run.stdout)
            self.assertIn("failed: level 5 classic seed 1 easy, charged: status 1", run.stdout)
            self.assertIn("madness: no charged match finished", run.stdout)

    def test_the_win_rate_goals_read_the_curve_not_one_level(self):
        # Levels 1-30 won half the time, except that the last level's four matches all went one way: the
        # curve there is still 50%, which the goal reads, and the level's own rate is shown beside it.
        def row(level, won):
            return {"level": level, "family": "plain", "mode": "classic", "seed": 1, "skill": "medium",
                    "result": "won" if won else "lost", "seconds": 40.0, "first_knockout_seconds": 5.0,
                    "knockouts_by_player": 1, "knockouts_by_bots": 0, "self_falls": 0, "player_fall": "",
                    "longest_contact_seconds": 0.0, "locks": 0, "pickups": 0, "madness": 0,
                    "survive_clock_reached": 0}
        levels = list(range(1, 31))
        rows = [row(level, won) for level in levels[:-1] for won in (True, False, True, False)]
        rows += [row(30, True) for _ in range(4)]
        args = balance_report.argparse.Namespace(modes=["classic"], seeds=1, skills=["medium"], jobs=1)
        lines = balance_report.summarise(rows, [], levels, args, 1.0)
        self.assertIn("  [met] medium win rate at level 30: 50% on the curve (100% in its own 4 matches; "
                      "goal 30-50%)", lines)
        self.assertIn("  [NOT met] medium win rate at level 1: 50% on the curve (50% in its own 4 matches; "
                      "goal >= 85%)", lines)
        self.assertTrue(any("one match is 25 points" in line for line in lines))

    def test_charged_matches_are_reported_apart_and_kept_out_of_the_goals(self):
        # Every uncharged match of the level is lost and every charged one won: the goals read only the
        # losses, and the madness line sets the two side by side.
        def row(charged, won):
            return {"level": 7, "family": "plain", "mode": "classic", "seed": 1, "skill": "medium",
                    "charged": int(charged), "result": "won" if won else "lost", "seconds": 40.0,
                    "first_knockout_seconds": 5.0, "knockouts_by_player": 1, "knockouts_by_bots": 0,
                    "self_falls": 0, "player_fall": "" if won else "credited", "longest_contact_seconds": 0.0,
                    "locks": 0, "pickups": 0, "madness": int(charged and won), "survive_clock_reached": 0}
        rows = [row(False, False) for _ in range(4)] + [row(True, True), row(True, False)]
        rows[-1]["madness"] = 0
        args = balance_report.argparse.Namespace(modes=["classic"], seeds=4, skills=["medium"], jobs=1)
        lines = balance_report.summarise(rows, [], [7], args, 1.0)
        self.assertTrue(lines[0].startswith("4 matches (0 failed runs) on 1 levels"), lines[0])
        self.assertIn("and 2 started with madness charged", lines[0])
        self.assertIn("  [NOT met] medium win rate at level 7: 0% on the curve (0% in its own 4 matches; "
                      "goal 30-50%)", lines)
        self.assertIn("madness: 2 medium matches started charged; used in 1 (50%); won 50% against 0% of the "
                      "same levels' 4 uncharged matches", lines)

    def test_chance_alone_puts_a_level_off_the_curve_as_the_binomial_says(self):
        # 4 matches at 50%: every result but two wins is 25 points off or more; 10 at 50%: 4 to 6 wins
        # stay inside; a level that cannot lose never strays.
        for count, fit, expected in ((4, 50.0, 10 / 16), (10, 50.0, 1 - (210 + 252 + 210) / 1024), (20, 100.0, 0.0)):
            with self.subTest(count=count, fit=fit):
                self.assertAlmostEqual(balance_report.chance_off(count, fit), expected)


if __name__ == "__main__":
    unittest.main()
