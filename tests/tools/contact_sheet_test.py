"""The contact sheet: cells fall in reading order without touching and show their own picture and caption, the
arenas picked cover every shape, a shot that fails or shows the wrong moment fails the tool with its screen
and size named, and a real run through the game shoots the screens it is asked for."""

import json
import os
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

from PIL import Image

TOOL = Path(__file__).resolve().parents[2] / "tools" / "contact_sheet.py"
BINARY = os.environ.get("SPRITZEL_BINARY", "build/spritzel")

sys.path.insert(0, str(TOOL.parent))
import contact_sheet  # noqa: E402  (the tool's own folder, added above)


def sheet_tool(*args, env=None):
    return subprocess.run([sys.executable, str(TOOL), *args], capture_output=True, text=True, timeout=600,
                          env=env)


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class SheetLayout(unittest.TestCase):
    def test_cells_go_in_reading_order_inside_the_sheet_and_never_touch(self):
        for count, window in ((1, (540, 960)), (5, (540, 960)), (31, (540, 960)), (31, (1280, 720)),
                              (10, (768, 1024)), (2, (720, 1280))):
            with self.subTest(count=count, window=window):
                plan = contact_sheet.layout(count, window)
                self.assertEqual(len(plan.places), count)
                self.assertGreaterEqual(plan.columns * plan.rows, count)
                self.assertLess((plan.rows - 1) * plan.columns, count, "no empty last row")
                ratio = plan.thumb[0] / plan.thumb[1]
                self.assertAlmostEqual(ratio, window[0] / window[1], delta=0.01, msg="the shape is kept")
                boxes = [(x, y, plan.thumb[0], plan.thumb[1]) for x, y in plan.places] + plan.captions
                for box in boxes:
                    self.assertGreaterEqual(min(box[0], box[1]), 0)
                    self.assertLessEqual(box[0] + box[2], plan.size[0])
                    self.assertLessEqual(box[1] + box[3], plan.size[1])
                for i, a in enumerate(boxes):
                    for b in boxes[i + 1:]:
                        self.assertFalse(overlaps(a, b), f"{a} and {b} overlap")
                reading = sorted(range(count), key=lambda i: (plan.places[i][1], plan.places[i][0]))
                self.assertEqual(reading, list(range(count)))

    def test_each_cell_shows_its_own_picture_and_caption_and_a_failure_in_red(self):
        colours = [(200, 40, 40), (40, 200, 40), (40, 40, 200), (220, 200, 30)]
        with tempfile.TemporaryDirectory() as folder:
            cells = []
            for index, colour in enumerate(colours):
                path = Path(folder) / f"{index}.png"
                Image.new("RGB", (54, 96), colour).save(path)
                cells.append((f"Screen {index}", path, ""))
            cells.append(("Broken", None, "line 4: press: no button named \"x\""))
            sheet = contact_sheet.compose("title", (54, 96), cells, longest_side=96)
        plan = contact_sheet.layout(len(cells), (54, 96), longest_side=96)
        self.assertEqual(sheet.size, plan.size)
        for (x, y), colour in zip(plan.places, colours):
            self.assertEqual(sheet.getpixel((x + plan.thumb[0] // 2, y + plan.thumb[1] // 2)), colour)
        failed = plan.places[-1]
        self.assertEqual(sheet.getpixel((failed[0] + plan.thumb[0] - 3, failed[1] + plan.thumb[1] - 3)),
                         (150, 20, 30))
        background = sheet.getpixel((1, 1))
        captions = []
        for x, y, width, height in plan.captions:
            band = sheet.crop((x, y, x + width, y + height))
            self.assertTrue(any(pixel != background for pixel in band.getdata()), "a caption is drawn")
            captions.append(band.tobytes())
        self.assertEqual(len(set(captions)), len(captions), "each cell has its own caption")


    def test_the_title_is_drawn_whole_inside_the_margins_above_the_cells_however_few(self):
        long_title = "Spritzel.io, every screen at 540x960 (seed 1, 2e980c19cf-dirty)"
        for count, window, title in ((1, (540, 960), long_title), (2, (540, 960), long_title),
                                     (1, (1280, 720), long_title), (31, (540, 960), long_title),
                                     (1, (540, 960), "Spritzel.io, " + "x" * 60)):
            with self.subTest(count=count, window=window, title=title):
                with tempfile.TemporaryDirectory() as folder:
                    path = Path(folder) / "shot.png"
                    Image.new("RGB", window, (40, 200, 40)).save(path)
                    sheet = contact_sheet.compose(title, window, [("Shot", path, "")] * count)
                background = sheet.getpixel((1, 1))
                cells_top = min(y for _, y in contact_sheet.layout(count, window).places)
                first = min(y for y in range(sheet.size[1]) if sheet.getpixel((contact_sheet.MARGIN + 5, y))
                            == (40, 200, 40))
                band = sheet.crop((0, 0, sheet.size[0], first))
                ink = Image.eval(band.convert("L"), lambda v: 255 if v > 128 else 0).getbbox()
                self.assertIsNotNone(ink, "a title is drawn")
                self.assertEqual(background, (24, 28, 44))
                self.assertLessEqual(ink[2], sheet.size[0] - contact_sheet.MARGIN + 2, "the title runs off")
                self.assertLess(ink[3], first - 4, "the title runs into the first row")
                self.assertGreaterEqual(first, cells_top, "the cells keep their place under the title")


class ArenaChoice(unittest.TestCase):
    def test_ten_arenas_spread_over_the_levels_show_every_shape_and_family(self):
        table = contact_sheet.arena_table(TOOL.parents[1] / "assets" / "arenas")
        levels = contact_sheet.pick_arenas(table, 10)
        self.assertEqual(len(set(levels)), 10)
        self.assertEqual(levels, sorted(levels))
        self.assertEqual({table[level][1] for level in levels}, {shape for _, shape in table.values()})
        self.assertEqual({table[level][0] for level in levels}, {"plain", "platforms", "regions"})
        self.assertLessEqual(levels[0], 10)
        self.assertGreaterEqual(levels[-1], 170)
        self.assertTrue(all(b - a <= 40 for a, b in zip(levels, levels[1:])), levels)

    def test_a_rare_shape_far_from_every_even_step_is_still_picked(self):
        table = {level: ("plain", "round") for level in range(1, 181)}
        table[97] = ("platforms", "islands")
        table[3] = ("plain", "square")
        self.assertEqual(contact_sheet.pick_arenas(table, 3), [3, 97, 180], "with no slot to spare, an end gives way")
        ten = contact_sheet.pick_arenas(table, 10)
        self.assertEqual((ten[0], ten[-1]), (1, 180), "the spread keeps its ends while it can")
        self.assertTrue({3, 97} <= set(ten), ten)


class ShotChecks(unittest.TestCase):
    def test_a_state_that_is_not_the_screens_moment_is_named(self):
        screen = contact_sheet.Screen("s", "S", (), panels=("pausePanel",), buttons=("goButton",),
                                      texts=(("timerText", "Go!"),), closed=("MedalPanel0",),
                                      fields=(("match", "dead", True),))
        good = {"ui": {"panels": {"pausePanel": True, "MedalPanel0": False},
                       "buttons": {"goButton": {"active": True}}, "texts": {"timerText": "Go!"}},
                "match": {"dead": True}}
        self.assertEqual(contact_sheet.check_state(screen, good), "")

        def spoiled(change):
            state = json.loads(json.dumps(good))
            change(state)
            return state

        for state, reason in (
                (None, "the run printed no state"),
                ({"error": "press: no button named \"x\"", "line": 7}, "line 7: press: no button named \"x\""),
                (spoiled(lambda s: s["ui"]["panels"].update(pausePanel=False)), "pausePanel is not open"),
                (spoiled(lambda s: s["ui"]["panels"].pop("pausePanel")), "pausePanel is not open"),
                (spoiled(lambda s: s["ui"]["buttons"]["goButton"].update(active=False)),
                 "button goButton is not shown"),
                (spoiled(lambda s: s["ui"]["texts"].update(timerText="3")), "timerText reads '3', not 'Go!'"),
                (spoiled(lambda s: s["ui"]["panels"].update(MedalPanel0=True)), "MedalPanel0 is still open"),
                (spoiled(lambda s: s.update(match=None)), "match dead is None, not True")):
            with self.subTest(reason=reason):
                self.assertEqual(contact_sheet.check_state(screen, state), reason)


FAKE_GAME = f"#!{sys.executable}\n" + textwrap.dedent("""\
    # Stands in for the game: shoots what FAKE_PLAN says for each shot ("ok", "error", "flat", "none", "crash").
    import json, os, sys
    from pathlib import Path
    from PIL import Image
    args = sys.argv[1:]
    lines = Path(args[args.index("--script") + 1]).read_text().splitlines()
    shot = Path(next(line for line in lines if line.startswith("shot "))[5:])
    how = json.loads(os.environ["FAKE_PLAN"]).get(shot.parent.name + "/" + shot.stem, "ok")
    if how == "error":
        print(json.dumps({"error": "press: no button named \\"settingsButton\\"", "line": 2}))
        sys.exit(2)
    if how == "crash":
        print("segmentation fault in the renderer", file=sys.stderr)
        sys.exit(139)
    print(json.dumps({"ui": {"panels": {"mainMenuPanel": True, "RankBar": True, "settingsPanel": True}}}))
    if how == "ok":
        Image.linear_gradient("L").resize((54, 96)).save(shot)
    elif how == "flat":
        Image.new("RGB", (54, 96), (0, 0, 0)).save(shot)
    """)


class Runs(unittest.TestCase):
    def test_every_failed_shot_fails_the_tool_with_its_screen_and_size(self):
        with tempfile.TemporaryDirectory() as folder:
            fake = Path(folder) / "fake-game"
            fake.write_text(FAKE_GAME)
            fake.chmod(fake.stat().st_mode | stat.S_IXUSR)
            plan = {"540x960/settings": "error", "1280x720/menu": "flat", "720x1280/menu": "none",
                    "720x1280/settings": "crash"}
            run = sheet_tool("--binary", str(fake), "-o", str(Path(folder) / "out"), "--screens", "menu,settings",
                             "--sizes", "540x960,1280x720,720x1280", "--arenas", "0", "--jobs", "2",
                             env=dict(os.environ, FAKE_PLAN=json.dumps(plan)))
            self.assertEqual(run.returncode, 1, run.stderr)
            for line in ('failed: Settings (settings) at 540x960: line 2: press: no button named "settingsButton"',
                         "failed: Main menu, first run (menu) at 1280x720: the picture is one flat colour",
                         "failed: Main menu, first run (menu) at 720x1280: no picture was saved",
                         "failed: Settings (settings) at 720x1280: status 139: segmentation fault in the renderer"):
                self.assertIn(line, run.stderr)
            self.assertEqual(run.stderr.count("failed:"), 4, run.stderr)
            self.assertIn("2 of 6 shots taken", run.stdout)
            for size in ("540x960", "1280x720", "720x1280"):
                self.assertTrue((Path(folder) / "out" / f"sheet-{size}.png").exists(), "failures are drawn too")

    def test_bad_arguments_are_refused_with_the_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            for args, reason in ((["-o", str(TOOL.parents[1] / "shots")], "the sheets go outside the repository"),
                                 (["-o", folder, "--screens", "menu,lobby"], "no screen lobby"),
                                 (["-o", folder, "--sizes", "540by960"], "a window size is WIDTHxHEIGHT"),
                                 (["-o", folder, "--binary", "/nonexistent/spritzel"], "is not the built program")):
                with self.subTest(args=args):
                    run = sheet_tool(*args)
                    self.assertEqual(run.returncode, 2)
                    self.assertIn(reason, run.stderr)

    def test_the_game_shoots_the_screens_it_is_asked_for(self):
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "out"
            run = sheet_tool("--binary", BINARY, "-o", str(out), "--screens", "menu,pause", "--sizes",
                             "540x960", "--arenas", "0", "--jobs", "2")
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("2 of 2 shots taken", run.stdout)
            for name in ("menu", "pause"):
                with Image.open(out / "shots" / "540x960" / f"{name}.png") as shot:
                    self.assertEqual(shot.size, (540, 960))
            with Image.open(out / "sheet-540x960.png") as sheet:
                plan = contact_sheet.layout(2, (540, 960))
                self.assertEqual(sheet.size[0], plan.size[0])
                # Two shots are narrower than the title, which takes a line or two more above them.
                self.assertGreaterEqual(sheet.size[1], plan.size[1])


if __name__ == "__main__":
    unittest.main()
