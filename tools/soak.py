#!/usr/bin/env python3
"""A long run of whole matches in one game process, to find what only shows after hundreds of them: leaks,
memory that keeps growing, sanitizer reports, a match that stops ending.

    python3 tools/soak.py [--binary build/spritzel] [--matches 1000] [--seed 1] [--csv rss.csv]

One headless game is driven through the scenario driver over a pipe, line by line, as a conversation: the
soak reads the state after each step and decides the next. Match i plays level L (spread over all arenas,
both modes), holds the stick in a few random directions for some seconds of real play, then ends in one of
four ways (unless it settled itself in play): a win (every bot still in the arena dropped below it), a loss (the player dropped and the
second-chance offer left to run out), a revival (dropped, the clip watched, Continue, then a win), or a
home (the pause menu's home button in the middle of play). Each ending is checked against the state:
a win must be won, a loss lost, a revival playing again after its countdown.

The process's resident memory is read from /proc after every match. The run fails (status 1) on a driver
error, a game that exits, a check that does not hold, or any sanitizer report on the game's stderr (build
the game with -DSPRITZEL_SANITIZE=ON to look for those), and writes the lines it sent as a script that
replays the run up to the failure. It prints a summary: matches by mode and ending,
wall time, game time, memory at the start, after the first fifth, and at the end, and the growth per 100
matches over the last four fifths.
"""

import argparse
import json
import math
import random
import re
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter
from pathlib import Path

LEVELS = 180
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")
ENDINGS = ("win", "loss", "revival", "home")
BELOW = "0 -40 0"
LEAVE_BUTTONS = ("scorePanelNextLevelButton", "scorePanelRestartGameButton", "scoreHomeButton")


class SoakFailure(Exception):
    pass


class Game:
    """The game process and its scenario driver, spoken to one line at a time."""

    def __init__(self, binary, seed, data_dir):
        self.process = subprocess.Popen(
            [binary, "--headless", "--seed", str(seed), "--data-dir", str(data_dir), "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, bufsize=1)
        self.sanitizer_lines = []
        self.last_stderr = []
        self.game_seconds = 0.0
        self.transcript = []  # every line sent: a script that replays the run
        self._reader = threading.Thread(target=self._drain_stderr, daemon=True)
        self._reader.start()

    def _drain_stderr(self):
        for line in self.process.stderr:
            self.last_stderr = (self.last_stderr + [line.rstrip()])[-40:]
            if SANITIZER.search(line):
                self.sanitizer_lines.append(line.rstrip())

    def send(self, *lines):
        try:
            for line in lines:
                self.transcript.append(line)
                self.process.stdin.write(line + "\n")
                if line.startswith("wait "):
                    self.game_seconds += float(line.split()[1])
            self.process.stdin.flush()
        except BrokenPipeError:
            raise SoakFailure(self.died())

    def state(self):
        self.send("state")
        line = self.process.stdout.readline()
        if not line:
            raise SoakFailure(self.died())
        report = json.loads(line)
        if "error" in report:
            raise SoakFailure(f"the driver refused line {report.get('line')}: {report['error']}")
        return report

    def died(self):
        status = self.process.wait(timeout=30)
        tail = "\n    ".join(self.last_stderr[-15:])
        return f"the game exited with status {status}; its last words:\n    {tail}"

    def rss_kib(self):
        try:
            for line in Path(f"/proc/{self.process.pid}/status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        except OSError:
            pass
        return 0

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("quit")
            except SoakFailure:
                pass
        status = self.process.wait(timeout=60)
        self._reader.join(timeout=10)
        return status


def wait_for(game, condition, seconds, step=0.5):
    """Plays on in steps until the state meets `condition`; the last state either way."""
    state = game.state()
    waited = 0.0
    while not condition(state) and waited < seconds:
        game.send(f"wait {step}")
        waited += step
        state = game.state()
    return state


def panel(state, name):
    return bool(state["ui"]["panels"].get(name))


def button_ready(state, name):
    button = state["ui"]["buttons"].get(name, {})
    return bool(button.get("active") and button.get("interactable"))


def drop_every_bot(game, state):
    for slot, bot in enumerate(state["bots"]):
        if bot.get("active"):
            game.send(f"place bot:{slot} {BELOW}", "frames 1")


def win(game, where):
    state = game.state()
    drop_every_bot(game, state)
    # Credited knock-outs freeze play for a moment and the win waits for play; a bot can also climb back
    # while it is being booked, so drop the stragglers again.
    for _ in range(6):
        state = wait_for(game, lambda s: s["match"]["gameWinBool"] or s["match"]["dead"], 3.0)
        if state["match"]["gameWinBool"]:
            return True
        if state["match"]["dead"]:
            # Pushed off by a bot before the last one went: a player who is down never wins.
            lose(game, where)
            return False
        drop_every_bot(game, state)
    raise SoakFailure(f"{where}: every bot went below the arena and the match was not won")


def lose(game, where):
    """The player is down: the second-chance offer runs out into the lose card."""
    state = wait_for(game, lambda s: panel(s, "ScorePanel"), 9.0)
    if not panel(state, "ScorePanel") or state["match"]["gameWinBool"]:
        raise SoakFailure(f"{where}: the player was down, the offer ran out, and no lose card came")


def play_match(game, rng, index, level, mode):
    """One match: from the main menu it opens arena `level` in `mode`; anywhere else it plays the arena the
    previous end screen led to (the next level, or a restart)."""
    state = game.state()
    if state["scene"] == 0:
        classic = mode == "classic"
        game.send(f"pref int mode1Selected {int(classic)}", f"pref int mode2Selected {int(not classic)}",
                  f"pref int levelClassic {level}", f"pref int levelSurvive {level}", f"load {level}")
    state = wait_for(game, lambda s: panel(s, "preMatchPanel") or panel(s, "afterIntAdPanel"), 1.0, step=0.1)
    if state["match"]:
        level, mode = state["match"]["LEVEL"], ("survive" if state["match"]["classicOrSurvive"] == 2 else "classic")
    where = f"match {index + 1} (level {level}, {mode})"
    if panel(state, "afterIntAdPanel"):
        game.send("press adterIntContinueButton", "wait 3.3")  # a restart's "TRY AGAIN!"
    elif panel(state, "preMatchPanel"):
        game.send("press preMatchPlayButton", "wait 3.3")
    else:
        shown = [k for k, v in state["ui"]["panels"].items() if v]
        raise SoakFailure(f"{where}: the arena opened without its pre-match menu (scene {state['scene']}, "
                          f"panels shown: {', '.join(shown)})")
    state = game.state()
    if not state["match"]["playing"]:
        raise SoakFailure(f"{where}: not playing after the countdown")

    # Some real play: the stick held in a few directions, water flying, pickups, bots hunting.
    for _ in range(rng.randint(1, 3)):
        angle = rng.uniform(0.0, 2.0 * math.pi)
        game.send(f"stick {0.9 * math.cos(angle):.3f} {0.9 * math.sin(angle):.3f}",
                  f"wait {rng.choice((0.25, 0.5, 1.0))}")
    game.send("stick 0 0")
    # A knock-out's freeze stops play for a moment; whatever happens in it, play resumes, or the match is
    # won, or the player is down.
    state = wait_for(game, lambda s: s["match"]["playing"] or s["match"]["gameWinBool"] or s["match"]["dead"], 6.0)
    if state["match"]["gameWinBool"]:
        leave(game, rng, where)
        return mode, level, "won in play"
    if state["match"]["dead"]:
        lose(game, where)  # pushed off in play
        leave(game, rng, where)
        return mode, level, "lost in play"
    if not state["match"]["playing"]:
        m = state["match"]
        raise SoakFailure(f"{where}: play stopped and did not resume (remaining bots {m['remainingBot']}, "
                          f"time {state['time']:.1f}, timeScale {state['timeScale']})")

    ending = ENDINGS[index % len(ENDINGS)]
    if ending == "win":
        if not win(game, where):
            ending = "lost in play"
    elif ending == "loss":
        game.send(f"place player {BELOW}")
        lose(game, where)
    elif ending == "revival":
        game.send(f"place player {BELOW}")
        state = wait_for(game, lambda s: panel(s, "secondChancePanel"), 2.0, step=0.25)
        if not panel(state, "secondChancePanel"):
            raise SoakFailure(f"{where}: the player fell and no second chance was offered")
        game.send("press secondChanceButton")
        # The clip plays out, then its Continue button appears.
        state = wait_for(game, lambda s: button_ready(s, "secondChanceContinueButton"), 8.0)
        if not button_ready(state, "secondChanceContinueButton"):
            raise SoakFailure(f"{where}: the clip was watched and no Continue came")
        game.send("press secondChanceContinueButton", "wait 3.4")
        state = game.state()
        if not state["match"]["playing"] or state["match"]["dead"]:
            raise SoakFailure(f"{where}: the revival's countdown ended and play did not go on")
        if not win(game, where):
            ending = "revival, then lost"
    else:
        game.send("press gamePlayPauseButton", "frames 2", "press pauseHomeButton", "frames 3")
        state = wait_for(game, lambda s: s["scene"] == 0, 3.0, step=0.25)
        if state["scene"] != 0:
            raise SoakFailure(f"{where}: home from the pause menu did not reach the main menu")
    leave(game, rng, where)
    return mode, level, ending


def leave(game, rng, where):
    """Leaves the end screen as a player would, once the medal (if any) has played: the next level, a
    restart or home, whichever the card offers; the next match then loads its own arena."""
    def settled(s):
        medal = any(v for k, v in s["ui"]["panels"].items() if k.startswith("MedalPanel"))
        return not medal and (panel(s, "RatePanel") or any(button_ready(s, b) for b in LEAVE_BUTTONS))

    state = wait_for(game, settled, 10.0)
    if panel(state, "RatePanel"):
        # The rating request after some wins: later, or a rating.
        if rng.random() < 0.5:
            game.send("press RateCloseButton", "frames 2")
        else:
            game.send(f"press star{rng.randint(1, 5)}", "frames 1", "press RateButton", "frames 2")
        state = wait_for(game, settled, 3.0)
    choices = [b for b in LEAVE_BUTTONS if button_ready(state, b)]
    if state["scene"] == 0:
        return
    if not choices:
        shown = [k for k, v in state["ui"]["panels"].items() if v]
        raise SoakFailure(f"{where}: the end screen offers no way on (panels shown: {', '.join(shown)})")
    choice = rng.choice(choices)
    game.send(f"press {choice}", "frames 3")
    if choice == "scoreHomeButton":
        state = wait_for(game, lambda s: s["scene"] == 0, 3.0, step=0.25)
        if state["scene"] != 0:
            raise SoakFailure(f"{where}: the home button did not reach the main menu")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default="build/spritzel")
    parser.add_argument("--matches", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--data-dir", help="the game's data folder (default: a new temporary one)")
    parser.add_argument("--csv", help="write match, level, mode, ending, rss_kib, game seconds per match")
    parser.add_argument("--transcript", default="soak-transcript.txt",
                        help="on a failure, the script sent so far, to replay with --script (default: %(default)s)")
    args = parser.parse_args(argv)
    if args.matches < 1:
        parser.error("--matches needs 1 or more")

    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as scratch:
        data_dir = Path(args.data_dir) if args.data_dir else Path(scratch)
        game = Game(args.binary, args.seed, data_dir)
        started = time.monotonic()
        rows, endings, failure = [], Counter(), None
        try:
            game.send("frames 2")
            game.state()
            for index in range(args.matches):
                # Every arena, in a shuffled order per lap, both modes.
                level = 1 + (index * 97 + args.seed) % LEVELS
                mode = "classic" if rng.random() < 0.6 else "survive"
                mode, level, ending = play_match(game, rng, index, level, mode)
                endings[(mode, ending)] += 1
                rows.append((index + 1, level, mode, ending, game.rss_kib(), round(game.game_seconds, 1)))
                if (index + 1) % max(1, args.matches // 10) == 0:
                    print(f"  {index + 1} matches, {rows[-1][4] / 1024:.1f} MiB, "
                          f"{time.monotonic() - started:.0f} s", flush=True)
                if game.sanitizer_lines:
                    raise SoakFailure(f"after match {index + 1}: a sanitizer report")
        except SoakFailure as error:
            failure = str(error)
        status = game.close()
        wall = time.monotonic() - started

    if args.csv:
        with open(args.csv, "w", encoding="utf-8") as out:
            out.write("match,level,mode,ending,rss_kib,game_seconds\n")
            for row in rows:
                out.write(",".join(str(value) for value in row) + "\n")

    print(f"matches: {len(rows)} of {args.matches} in {wall:.0f} s wall, {game.game_seconds / 60:.0f} min of game time")
    for (mode, ending), count in sorted(endings.items()):
        print(f"  {mode:8} {ending:8} {count}")
    if rows:
        fifth = rows[min(len(rows) - 1, len(rows) // 5)]
        rss = [row[4] for row in rows]
        print(f"resident memory: {rss[0] / 1024:.1f} MiB after match 1, {fifth[4] / 1024:.1f} MiB after match "
              f"{fifth[0]}, {rss[-1] / 1024:.1f} MiB after match {rows[-1][0]} (peak {max(rss) / 1024:.1f} MiB)")
        if rows[-1][0] > fifth[0]:
            per_100 = (rss[-1] - fifth[4]) / (rows[-1][0] - fifth[0]) * 100 / 1024
            print(f"growth after the first fifth: {per_100:+.2f} MiB per 100 matches")
    print(f"sanitizer reports: {len(game.sanitizer_lines)}")
    for line in game.sanitizer_lines[:10]:
        print("  " + line)
    if status not in (0, None):
        failure = failure or f"the game exited with status {status}"
    if failure:
        Path(args.transcript).write_text("\n".join(game.transcript) + "\n", encoding="utf-8")
        print("FAILED: " + failure)
        print(f"replay: {args.binary} --headless --seed {args.seed} --script {args.transcript}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
