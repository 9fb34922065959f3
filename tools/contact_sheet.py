#!/usr/bin/env python3
"""Contact sheets of the game as a player sees it: every screen a player can reach, each shot in its own run
of the real program in a window under Xvfb, composed into one captioned sheet per window size, and ten arenas
in play (every family and shape, levels spread over 1-180) on a sheet of their own.

    /usr/bin/python3 tools/contact_sheet.py --binary build/spritzel -o /tmp/sheets

Each shot is one scenario-driver run with a fixed seed and a fresh data folder, so a sheet made again after
a change differs from the last one only where the change shows. Before each shot the run prints its state,
and the panels the screen is about must be open in it: a moment that drifted (a countdown grown longer, a
button renamed) fails instead of shooting something else. A run that fails in any way (a bad line, a crash,
no picture, a blank picture, the wrong screen) is named with its screen and size, drawn as a red cell, and
the tool ends with status 1.

Writes OUT/sheet-WxH.png for each size, OUT/arenas-WxH.png, and every single shot under OUT/shots/.
"""

import argparse
import concurrent.futures
import json
import math
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import textwrap
from dataclasses import dataclass, field
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

REPO = Path(__file__).resolve().parents[1]
DEFAULT_SIZES = ("540x960", "1280x720", "720x1280", "768x1024")
ARENA_SIZE = "540x960"
# Large enough for the tallest and the widest window, so no part of a frame is off the virtual screen.
XVFB_SCREEN = "2048x2048x24"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# No shot may open a mail program or a browser on the machine making the sheet (the rating does).
SERVICES = {"switches": {"urlOpener": "unavailable"}}
LEVELS = range(1, 181)


class ToolError(Exception):
    """A problem with the arguments or the machine: reported on stderr with status 2."""


@dataclass(frozen=True)
class Screen:
    """One shot: the driver lines that reach the moment, and what must be open in the state then."""

    slug: str
    caption: str
    lines: tuple
    panels: tuple = ()
    buttons: tuple = ()
    # text object name -> a piece of text it must hold
    texts: tuple = ()
    # panels that must be closed by then (a medal still over the win card is not the win card)
    closed: tuple = ()
    # (section, key, value): a saved key ("prefs") or a match controller field ("match") and its value
    fields: tuple = ()
    autopilot: str = ""


@dataclass
class Shot:
    screen: Screen
    size: str
    path: Path
    error: str = ""


# ----------------------------------------------------------------------------------------------- screens

def menu(*prefs, then=()):
    """The main menu, opened after the given saved progress (pref lines), then the lines `then`."""
    opened = (*prefs, "load 0", "frames 3") if prefs else ("frames 3",)
    return (*opened, *then)


def arena(*prefs, then=()):
    """The arena of the saved level, reached through the menu's Play: its pre-match panel."""
    return (*menu(*prefs, then=then), "press mainMenuPlayButton", "frames 3")


def playing(*prefs, then=()):
    """A match just begun: through the pre-match panel and the countdown."""
    return (*arena(*prefs, then=then), "press preMatchPlayButton", "wait 3.3")


def drop_bots(count):
    """Every bot of a lobby of `count` put below the floor, up to the frame the match is won: the win,
    without the wait for a real one."""
    return (*(f"place bot:{slot} 0 -30 0" for slot in range(count)), "until gameWinBool 10")


def bot_count(arenas_dir, level):
    """The number of bots of a level, from its arena file."""
    data = read_arena(arenas_dir, level)
    if "spawnPoints" in data:
        return len(data["spawnPoints"])
    return sum(len(region["spawnPoints"]) for region in data["regions"])


def floor_reach(arenas_dir, level):
    """How far a level's floor reaches from the middle, from its arena file."""
    return float(read_arena(arenas_dir, level)["size"])


def read_arena(arenas_dir, level):
    path = Path(arenas_dir) / f"{level:03d}.json"
    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, ValueError) as error:
        raise ToolError(f"{path}: {error}") from error


# The menu opens in classic mode unless it is reached through the home button, so survive is picked there.
SURVIVE = ("press mainMenuModeButton", "press Mode2Button", "press CloseButton", "frames 2")
LONG_NAME = "Maximiliane Wolf"  # 16 bytes, the name field's limit
CHARGED = "pref int killCountFor15KillBooster 15"


def screens(arenas_dir):
    """Every screen a player can reach, in the order of a player's way through the game. Moments after a
    fall or a win are timed from the frame it happens in (until), so a longer fall does not move them."""
    win1 = (*playing(), *drop_bots(bot_count(arenas_dir, 1)))
    win3 = (*playing("pref int levelClassic 3"), *drop_bots(bot_count(arenas_dir, 3)))
    # Off the far edge of level 1's round floor, in front of the camera; a bot off the near edge.
    edge = floor_reach(arenas_dir, 1)
    fall = (*playing(), f"place player 0 3 {-(edge + 10):g}", "until dead 5")
    off = f"place bot:0 0 3 {edge + 4:g}"
    win_card = ("ScorePanel", "levelClearedPanel", "KingPanel")
    return [
        Screen("menu", "Main menu, first run", menu(), panels=("mainMenuPanel", "RankBar")),
        Screen("menu-ranked", "Main menu: Challenge IV, a 16-letter name",
               menu("pref int medal 6", "pref int degree 3", "pref int levelClassic 123",
                    f"pref string playername {LONG_NAME}"),
               panels=("mainMenuPanel",), texts=(("rankText", "Challenge IV"), ("playerNameText", LONG_NAME))),
        Screen("mode", "Mode choice, survive picked", menu(then=("press mainMenuModeButton", "press Mode2Button",
                                                                  "frames 2")),
               panels=("modePanel",)),
        Screen("menu-survive", "Main menu in survive mode", menu(then=SURVIVE), panels=("mainMenuPanel",),
               fields=(("prefs", "mode2Selected", 1),)),
        Screen("look", "Look & boost", menu(then=("press boosterPanelButton", "frames 2")),
               panels=("preMatchPanel",)),
        Screen("settings", "Settings", menu(then=("press settingsButton", "frames 2")), panels=("settingsPanel",)),
        Screen("boards-empty", "Leaderboards, new player",
               menu(then=("press settingsButton", "frames 1", "press leaderboardButton", "frames 3")),
               panels=("leaderboardsScreen",)),
        Screen("boards", "Leaderboards after a won level",
               (*win1, "wait 6.5", "press scoreHomeButton", "frames 3", "press settingsButton", "frames 1",
                "press leaderboardButton", "frames 3"),
               panels=("leaderboardsScreen",)),
        Screen("prematch", "Pre-match: look and booster", arena(), panels=("preMatchPanel",)),
        Screen("prematch-picked", "Pre-match: speed picked, next look",
               (*arena(), "press preMatchSpeedButton", "press preMatchNextCharButton", "frames 2"),
               panels=("preMatchPanel",)),
        Screen("countdown", "Countdown: joined feed, drag to move",
               (*arena(), "press preMatchPlayButton", "wait 0.6"),
               panels=("timeCounterPanel", "namePanel", "DragToMovePanel"), texts=(("nameText", "joined!"),)),
        Screen("lobby-full", "Countdown: Lobby Full!", (*arena(), "press preMatchPlayButton", "wait 1.3"),
               panels=("timeCounterPanel", "namePanel"), texts=(("nameText", "Lobby Full!"),)),
        Screen("go", "Countdown: Go!", (*arena(), "press preMatchPlayButton", "wait 2.4"),
               panels=("timeCounterPanel",), texts=(("timerText", "Go!"),)),
        Screen("hud", "In play: classic", (*playing(), "stick 0.4 0.9", "wait 1.5", "stick 0 0", "wait 0.5"),
               panels=("KillCounterTopPanel", "killTextPanel")),
        Screen("hud-survive", "In play: survive", (*playing(then=SURVIVE), "wait 2"),
               panels=("KillCounterTopPanel", "timePanel", "timeLoadingBar")),
        Screen("pause", "Pause", (*playing(), "press gamePlayPauseButton", "frames 2"), panels=("pausePanel",)),
        Screen("madness-ready", "Madness charged (15/15)", playing(CHARGED), panels=("KillCounterTopPanel",),
               texts=(("Charge", "15/15"),)),
        Screen("madness", "Madness!", (*playing(CHARGED), "press PowerUpFor15KillButton", "wait 0.4"),
               panels=("KillCounterTopPanel",), fields=(("match", "getMadBool", True),),
               texts=(("MadnessBanner", "MADNESS"),)),
        Screen("knockout", "Knock-out: a bot falls off", (*playing(), off, "wait 1.7"),
               panels=("KillCounterTopPanel", "KnockOutFeedPanel")),
        Screen("fall", "The player falls off", (*fall, "wait 0.5"), closed=("secondChancePanel",),
               fields=(("match", "dead", True),)),
        Screen("offer", "Second chance offer", (*fall, "wait 1.5"), panels=("secondChancePanel",),
               buttons=("secondChanceButton", "secondChanceRestartButton")),
        Screen("clip", "Rewarded video", (*fall, "wait 1.2", "press secondChanceButton", "wait 1"),
               panels=("rewardedClip",)),
        Screen("back", "Second chance: you're back", (*fall, "wait 1.2", "press secondChanceButton", "wait 3.5"),
               panels=("secondChancePanel",), buttons=("secondChanceContinueButton",), closed=("rewardedClip",)),
        Screen("lose", "Lose", (*fall, "wait 7"), panels=("ScorePanel", "killedByPanel", "rankPanel")),
        Screen("restart", "Restart: try again",
               (*playing(), "press gamePlayPauseButton", "frames 1", "press pauseMenuRestartButton", "frames 3"),
               panels=("afterIntAdPanel",)),
        Screen("level-up", "Win: level-up close-up", (*win1, "wait 0.5"), closed=("ScorePanel",),
               fields=(("match", "gameWinBool", True),)),
        Screen("medal", "Rank up: Bronze I", (*win1, "wait 2.5"), panels=("MedalPanel0", "ScorePanel")),
        Screen("medal-top", "Rank up: Challenge I",
               (*playing("pref int medal 5", "pref int degree 3"), *drop_bots(bot_count(arenas_dir, 1)),
                "wait 2.5"),
               panels=("MedalPanel6", "ScorePanel")),
        Screen("win", "Win", (*win1, "wait 6.5"), panels=win_card, closed=("MedalPanel0",)),
        Screen("rate", "Rating (level 3)", (*win3, "wait 1.5"), panels=("RatePanel",)),
        Screen("rated", "Win after rating 4 stars",
               (*win3, "wait 1.5", "press star4", "frames 1", "press RateButton", "frames 3"),
               panels=win_card, closed=("RatePanel",), fields=(("prefs", "rate", 1),)),
    ]


# ------------------------------------------------------------------------------------------------ arenas

def arena_table(arenas_dir):
    """level -> (family, shape) for every level that has an arena file."""
    table = {}
    for level in LEVELS:
        path = Path(arenas_dir) / f"{level:03d}.json"
        if path.exists():
            data = read_arena(arenas_dir, level)
            table[level] = (data["family"], data["shape"])
    if not table:
        raise ToolError(f"{arenas_dir}: no arena files (001.json ... 180.json)")
    return table


def pick_arenas(table, count=10):
    """`count` levels spread evenly over the table's range, where some of them then give way to a level
    nearby of a shape not yet shown, so that every shape (and so every family) is on the sheet when count
    allows. The first and the last level stay while any other can give way, so the spread keeps its ends."""
    levels = sorted(table)
    count = min(count, len(levels))
    step = (levels[-1] - levels[0]) / max(count - 1, 1)
    targets = [levels[0] + round(i * step) for i in range(count)]
    picked = []
    for target in targets:
        picked.append(min((level for level in levels if level not in picked),
                          key=lambda level: (abs(level - target), level)))

    def shape(level):
        return table[level][1]

    while True:
        missing = {shape(level) for level in levels} - {shape(level) for level in picked}
        shown = [shape(level) for level in picked]
        # A slot may give way only when its own shape shows elsewhere too.
        slots = [i for i in range(count) if shown.count(shown[i]) > 1]
        inner = [i for i in slots if 0 < i < count - 1]
        best = None
        for i in inner or slots:
            for level in levels:
                if shape(level) in missing and level not in picked:
                    cost = (abs(level - targets[i]), level, i)
                    best = min(best, cost) if best else cost
        if not best:
            return sorted(picked)
        picked[best[2]] = best[1]


def arena_screens(table, levels):
    return [Screen(f"level-{level:03d}", f"Level {level}: {table[level][0]}, {table[level][1]}",
                   (*playing(f"pref int levelClassic {level}"), "wait 6"),
                   panels=("KillCounterTopPanel",), autopilot="medium")
            for level in levels]


# ------------------------------------------------------------------------------------------------ running

def parse_size(text):
    try:
        width, height = (int(part) for part in text.lower().split("x"))
    except ValueError:
        raise ToolError(f"{text}: a window size is WIDTHxHEIGHT, such as 540x960") from None
    if not (100 <= width <= 2048 and 100 <= height <= 2048):
        raise ToolError(f"{text}: each side must be 100 to 2048 pixels")
    return width, height


class Displays:
    """A few Xvfb servers, one per run at a time. Each takes a free display number itself (-displayfd), so
    starting several at once never races for one, as xvfb-run -a can."""

    def __init__(self, count):
        if not shutil.which("Xvfb"):
            raise ToolError("Xvfb is not installed (scripts/install-deps installs it)")
        self.servers = []
        self.free = queue.Queue()
        try:
            for _ in range(count):
                self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        read, write = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", XVFB_SCREEN, "-nolisten",
                                   "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(write)
        self.servers.append(server)
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number.isdigit():
            raise ToolError("Xvfb did not start")
        self.free.put(":" + number.decode())

    def close(self):
        for server in self.servers:
            server.terminate()
        for server in self.servers:
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
        self.servers = []


def last_state(stdout):
    """The last state line the run printed, or the driver's error line."""
    state = None
    for line in stdout.splitlines():
        if line.startswith("{"):
            try:
                state = json.loads(line)
            except ValueError:
                continue
    return state


def check_state(screen, state):
    """Why the state is not the screen's moment, or "" when it is."""
    if state is None:
        return "the run printed no state"
    if "error" in state:
        return f"line {state.get('line')}: {state['error']}"
    ui = state.get("ui") or {}
    for panel in screen.panels:
        if not (ui.get("panels") or {}).get(panel, False):
            return f"{panel} is not open"
    for button in screen.buttons:
        if not ((ui.get("buttons") or {}).get(button) or {}).get("active", False):
            return f"button {button} is not shown"
    for panel in screen.closed:
        if (ui.get("panels") or {}).get(panel, False):
            return f"{panel} is still open"
    for name, piece in screen.texts:
        text = (ui.get("texts") or {}).get(name)
        if text is None or piece not in text:
            return f"{name} reads {text!r}, not {piece!r}"
    for section, key, value in screen.fields:
        found = (state.get(section) or {}).get(key)
        if found != value:
            return f"{section} {key} is {found!r}, not {value!r}"
    return ""


def check_picture(path):
    try:
        with Image.open(path) as image:
            image.load()
            if all(low == high for low, high in image.convert("RGB").getextrema()):
                return "the picture is one flat colour"
    except FileNotFoundError:
        return "no picture was saved"
    except OSError as error:
        return f"the picture cannot be read: {error}"
    return ""


def take(shot, binary, seed, displays, timeout):
    """Runs one shot; sets shot.error when it fails."""
    display = displays.free.get()
    try:
        with tempfile.TemporaryDirectory(prefix="contact-sheet-") as scratch:
            data = Path(scratch) / "data"
            data.mkdir()
            (data / "services.json").write_text(json.dumps(SERVICES), encoding="utf-8")
            script = Path(scratch) / "script.txt"
            script.write_text("\n".join((*shot.screen.lines, "state", f"shot {shot.path}", "quit")) + "\n",
                              encoding="utf-8")
            command = [str(binary), "--window", shot.size, "--seed", str(seed), "--data-dir", str(data),
                       "--script", str(script)]
            if shot.screen.autopilot:
                command += ["--autopilot", shot.screen.autopilot]
            shot.path.unlink(missing_ok=True)
            try:
                run = subprocess.run(command, capture_output=True, text=True, timeout=timeout,
                                     env=dict(os.environ, DISPLAY=display))
            except subprocess.TimeoutExpired:
                shot.error = f"no end after {timeout} s"
                return
            except OSError as error:
                shot.error = f"cannot run {binary}: {error}"
                return
            state = last_state(run.stdout)
            if state and "error" in state:
                shot.error = check_state(shot.screen, state)
            elif run.returncode != 0:
                last = (run.stderr.strip().splitlines() or [""])[-1]
                shot.error = f"status {run.returncode}" + (f": {last}" if last else "")
            else:
                shot.error = check_state(shot.screen, state) or check_picture(shot.path)
    finally:
        displays.free.put(display)


def take_all(shots, binary, seed, jobs, timeout, progress=None):
    displays = Displays(jobs)
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
    try:
        futures = {pool.submit(take, shot, binary, seed, displays, timeout): shot for shot in shots}
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            future.result()
            if progress:
                progress(done, len(shots), futures[future])
    finally:
        # On an interrupt the shots not yet started are dropped, not taken one after another.
        pool.shutdown(wait=True, cancel_futures=True)
        displays.close()


# ------------------------------------------------------------------------------------------------ sheets

@dataclass
class Layout:
    columns: int
    rows: int
    thumb: tuple
    cell: tuple
    title_height: int
    size: tuple
    # (x, y) of each thumbnail's top-left corner, in reading order
    places: list = field(default_factory=list)
    # (x, y, width, height) of each caption band under its thumbnail
    captions: list = field(default_factory=list)


MARGIN = 24
GAP = 16
CAPTION_HEIGHT = 52
TITLE_HEIGHT = 64


def layout(count, window, longest_side=480, title_height=TITLE_HEIGHT):
    """Where each of `count` shots of a `window`-sized screen goes: thumbnails of equal size whose longer
    side is `longest_side`, captions under them, in rows roughly as wide as the sheet is tall, under a title
    band `title_height` high."""
    width, height = window
    scale = longest_side / max(width, height)
    thumb = (max(1, round(width * scale)), max(1, round(height * scale)))
    cell = (thumb[0] + GAP, thumb[1] + CAPTION_HEIGHT + GAP)
    columns = max(1, min(count, math.ceil(math.sqrt(max(count, 1) * cell[1] / cell[0]))))
    rows = max(1, math.ceil(count / columns))
    sheet = (2 * MARGIN + columns * cell[0] - GAP, title_height + MARGIN + rows * cell[1] - GAP)
    result = Layout(columns, rows, thumb, cell, title_height, sheet)
    for index in range(count):
        row, column = divmod(index, columns)
        x = MARGIN + column * cell[0]
        y = title_height + row * cell[1]
        result.places.append((x, y))
        result.captions.append((x, y + thumb[1], thumb[0], CAPTION_HEIGHT))
    return result


def font(points):
    try:
        return ImageFont.truetype(FONT, points)
    except OSError:
        return ImageFont.load_default()


def fitted_lines(draw, text, typeface, width, most):
    """`text` broken into at most `most` lines no wider than `width` (the last one cut with an ellipsis)."""
    words = text.split()
    lines = []
    while words and len(lines) < most:
        line = words.pop(0)
        while words and draw.textlength(line + " " + words[0], font=typeface) <= width:
            line += " " + words.pop(0)
        lines.append(line)
    if words:
        lines[-1] += " " + " ".join(words)
    while lines and draw.textlength(lines[-1], font=typeface) > width and len(lines[-1]) > 1:
        lines[-1] = lines[-1][:-2].rstrip() + "…"
    return lines


TITLE_TOP = 16
TITLE_POINTS = (28, 24, 20, 16)


def title_block(draw, title, width):
    """The title set to fit `width`: (typeface, lines, line height, band height). A sheet of one or two
    shots is narrower than the title, so the type shrinks until the title fits in two lines broken at
    words; at the smallest size it takes the lines it needs, and a word wider than the sheet is cut with
    an ellipsis."""
    for points in TITLE_POINTS:
        typeface = font(points)
        lines = fitted_lines(draw, title, typeface, width, len(title.split()))
        if len(lines) <= 2 and all(draw.textlength(line, font=typeface) <= width for line in lines):
            break
    else:
        lines = [fitted_lines(draw, line, typeface, width, 1)[0] for line in lines]
    line_height = round(points * 1.3)
    band = TITLE_HEIGHT + (len(lines) - 1) * line_height
    return typeface, lines, line_height, band


def compose(title, window, cells, longest_side=480):
    """One sheet: `cells` is a list of (caption, picture path or None, error); a failed cell is red and says
    why."""
    width = layout(len(cells), window, longest_side).size[0]
    measure = ImageDraw.Draw(Image.new("RGB", (1, 1)))
    typeface, lines, line_height, band = title_block(measure, title, width - 2 * MARGIN)
    plan = layout(len(cells), window, longest_side, band)
    sheet = Image.new("RGB", plan.size, (24, 28, 44))
    draw = ImageDraw.Draw(sheet)
    for number, line in enumerate(lines):
        draw.text((MARGIN, TITLE_TOP + number * line_height), line, font=typeface, fill=(240, 242, 250))
    caption_font = font(16)
    error_font = font(15)
    for number, ((caption, path, error), (x, y), band) in enumerate(zip(cells, plan.places, plan.captions), 1):
        if error or path is None:
            draw.rectangle((x, y, x + plan.thumb[0] - 1, y + plan.thumb[1] - 1), fill=(150, 20, 30))
            reason = textwrap.wrap("FAILED: " + (error or "no picture"), width=max(10, plan.thumb[0] // 9))
            draw.multiline_text((x + 10, y + 10), "\n".join(reason), font=error_font, fill=(255, 255, 255))
        else:
            with Image.open(path) as picture:
                sheet.paste(picture.convert("RGB").resize(plan.thumb, Image.LANCZOS), (x, y))
        lines = fitted_lines(draw, f"{number}. {caption}", caption_font, band[2] - 8, 2)
        draw.multiline_text((band[0] + 4, band[1] + 6), "\n".join(lines), font=caption_font,
                            fill=(255, 120, 120) if error else (220, 224, 240), spacing=4)
    return sheet


# ------------------------------------------------------------------------------------------------ main

def revision():
    try:
        run = subprocess.run(["git", "-C", str(REPO), "describe", "--always", "--dirty"], capture_output=True,
                             text=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    return run.stdout.strip() if run.returncode == 0 else ""


def arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("-o", "--out", required=True, help="folder for the sheets (outside the repository)")
    parser.add_argument("--binary", default=str(REPO / "build" / "spritzel"), help="the built game")
    parser.add_argument("--sizes", default=",".join(DEFAULT_SIZES), help="window sizes of the screen sheets")
    parser.add_argument("--screens", default="", help="only these screens (slugs, comma-separated)")
    parser.add_argument("--arenas", type=int, default=10, help="arenas on the arena sheet (0: no arena sheet)")
    parser.add_argument("--arenas-dir", default=str(REPO / "assets" / "arenas"), help="the arena files")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4, help="runs at once, each with its own Xvfb")
    parser.add_argument("--timeout", type=int, default=180, help="seconds one run may take")
    parser.add_argument("--list", action="store_true", help="print the screens and the arenas, and stop")
    return parser.parse_args(argv)


def plan(args):
    """The shots to take, grouped by sheet: [(sheet file name, title, window, [Shot...])]."""
    out = Path(args.out).resolve()
    if out == REPO or REPO in out.parents:
        raise ToolError(f"{args.out}: the sheets go outside the repository")
    sizes = [size.strip() for size in args.sizes.split(",") if size.strip()]
    windows = [parse_size(size) for size in sizes]
    every = screens(args.arenas_dir)
    known = {screen.slug for screen in every}
    wanted = [slug.strip() for slug in args.screens.split(",") if slug.strip()]
    unknown = [slug for slug in wanted if slug not in known]
    if unknown:
        raise ToolError(f"no screen {', '.join(unknown)}; the screens are {', '.join(sorted(known))}")
    chosen = [screen for screen in every if not wanted or screen.slug in wanted]
    stamp = ", ".join(part for part in (f"seed {args.seed}", revision()) if part)
    sheets = []
    for size, window in zip(sizes, windows):
        if chosen:
            shots = [Shot(screen, f"{window[0]}x{window[1]}", out / "shots" / size / f"{screen.slug}.png")
                     for screen in chosen]
            sheets.append((f"sheet-{size}.png", f"Spritzel.io, every screen at {size} ({stamp})", window, shots))
    if args.arenas > 0:
        table = arena_table(args.arenas_dir)
        levels = pick_arenas(table, args.arenas)
        shots = [Shot(screen, ARENA_SIZE, out / "shots" / "arenas" / f"{screen.slug}.png")
                 for screen in arena_screens(table, levels)]
        sheets.append((f"arenas-{ARENA_SIZE}.png", f"Spritzel.io, {len(levels)} arenas in play ({stamp})",
                       parse_size(ARENA_SIZE), shots))
    return out, sheets


def main(argv=None):
    args = arguments(sys.argv[1:] if argv is None else argv)
    try:
        if args.jobs < 1:
            raise ToolError("--jobs must be at least 1")
        out, sheets = plan(args)
        if args.list:
            for name, _, _, shots in sheets:
                print(f"{name}: " + ", ".join(f"{shot.screen.slug} ({shot.screen.caption})" for shot in shots))
            return 0
        binary = Path(args.binary)
        if not (binary.is_file() and os.access(binary, os.X_OK)):
            raise ToolError(f"{args.binary} is not the built program (build it, or name it with --binary)")
        every = [shot for _, _, _, shots in sheets for shot in shots]
        for shot in every:
            shot.path.parent.mkdir(parents=True, exist_ok=True)

        def progress(done, total, shot):
            state = f"FAILED: {shot.error}" if shot.error else "ok"
            print(f"[{done}/{total}] {shot.size} {shot.screen.caption}: {state}", flush=True)

        take_all(every, binary.resolve(), args.seed, args.jobs, args.timeout, progress)
    except ToolError as error:
        print(f"contact_sheet: {error}", file=sys.stderr)
        return 2
    for name, title, window, shots in sheets:
        cells = [(shot.screen.caption, None if shot.error else shot.path, shot.error) for shot in shots]
        compose(title, window, cells).save(out / name)
        print(f"wrote {out / name}")
    failed = [shot for shot in every if shot.error]
    for shot in failed:
        print(f"failed: {shot.screen.caption} ({shot.screen.slug}) at {shot.size}: {shot.error}", file=sys.stderr)
    print(f"{len(every) - len(failed)} of {len(every)} shots taken")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
