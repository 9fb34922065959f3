// web/test/browser-test.mjs: the web build played as a player would, in headless Chromium emulating a
// phone held upright (touch, portrait), with software WebGL.
//
//   node web/test/browser-test.mjs [--site DIR] [--out DIR] [--chromium PATH] [--figures]
//
// Serves the site (build-web/site by default) on 127.0.0.1, then: the canvas fills a portrait phone and a
// phone held sideways is asked to turn; a first run opens the main menu; a
// tap on Play opens the arena and a tap on its Play starts the match; the match plays (the state says
// playing and the bots move); a drag on the joystick moves the player; a reload keeps the saved progress;
// the back button leaves the arena; the name is typed into the browser's text box over its field;
// and the scenario driver plays QA's scripts on the page (?script=, spritzel.runScript).
// Screenshots of the menu and the match go to --out (build-web/browser-test) and must not be blank.
// --figures also measures the load time to the first menu frame and the frame rate of a match at pixel
// ratio 1 and 3, and prints them as one JSON line. Ends with "N passed, N failed"; exit status 1 on any
// failure.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

function parseArguments(argv) {
  const options = {
    site: path.join(repo, 'build-web', 'site'),
    out: path.join(repo, 'build-web', 'browser-test'),
    chromium: '/usr/bin/chromium',
    figures: false,
  };
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i];
    if (name === '--figures') {
      options.figures = true;
    } else if (['--site', '--out', '--chromium'].includes(name) && i + 1 < argv.length) {
      options[name.slice(2)] = path.resolve(argv[++i]);
    } else {
      throw new Error(`unknown argument ${name} (see the top of ${path.basename(fileURLToPath(import.meta.url))})`);
    }
  }
  return options;
}

// ------------------------------------------------------------------------------------------ the server

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the site's own files only: a path that resolves outside the folder is refused.
function serve(root) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(root, relative);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// -------------------------------------------------------------------------------------- screenshots

// The pixels of an 8-bit RGB or RGBA PNG, as puppeteer writes them.
function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) {
    throw new Error('not a PNG');
  }
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) {
        throw new Error(`unexpected PNG form (depth ${depth}, colour ${colour}, interlace ${interlace})`);
      }
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) {
        value += left;
      } else if (filter === 2) {
        value += up;
      } else if (filter === 3) {
        value += (left + up) >> 1;
      } else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// A picture with something drawn: many colours, and no one colour over most of it.
function describePicture(png) {
  const { width, height, channels, pixels } = decodePng(png);
  const counts = new Map();
  let samples = 0;
  for (let y = 0; y < height; y += 4) {
    for (let x = 0; x < width; x += 4) {
      const i = (y * width + x) * channels;
      const key = ((pixels[i] >> 3) << 10) | ((pixels[i + 1] >> 3) << 5) | (pixels[i + 2] >> 3);
      counts.set(key, (counts.get(key) || 0) + 1);
      ++samples;
    }
  }
  const commonest = Math.max(...counts.values()) / samples;
  return { width, height, colours: counts.size, commonest };
}

// ------------------------------------------------------------------------------------------ the test

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok: Boolean(ok) });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail === undefined ? '' : `: ${detail}`}`);
  return Boolean(ok);
}

async function waitFor(page, what, predicate, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await page.evaluate(predicate);
    if (last) {
      return last;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
}

const state = (page) => page.evaluate(() => window.spritzel.state());
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Across the arena: a fall is not a move.
const across = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

async function openPage(browser, url, pixelRatio) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(message.text());
    }
  });
  await page.emulate({
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
               'Chrome/124.0 Mobile Safari/537.36',
    viewport: { width: 412, height: 915, deviceScaleFactor: pixelRatio, isMobile: true, hasTouch: true,
                isLandscape: false },
  });
  await page.goto(url, { waitUntil: 'load' });
  await waitFor(page, 'the first menu frame', () => window.spritzel && window.spritzel.firstFrameMs !== null,
                120000);
  return { page, problems };
}

async function tap(page, name) {
  const rect = await page.evaluate((n) => window.spritzel.rect(n), name);
  if (!rect) {
    throw new Error(`no UI object named ${name} to tap`);
  }
  await page.touchscreen.tap(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

async function screenshot(page, options, name) {
  const file = path.join(options.out, name);
  const png = Buffer.from(await page.screenshot({ type: 'png' }));
  fs.writeFileSync(file, png);
  const picture = describePicture(png);
  check(`${name} is not blank`, picture.colours >= 24 && picture.commonest < 0.85,
        `${picture.width}x${picture.height}, ${picture.colours} colours, the commonest over ` +
        `${(100 * picture.commonest).toFixed(0)}%, saved as ${file}`);
}

// Frames per second of a match being played, from the game's own frame count over five seconds.
async function matchFrameRate(page) {
  const first = await state(page);
  const started = Date.now();
  await pause(5000);
  const last = await state(page);
  return (last.frame - first.frame) / ((Date.now() - started) / 1000);
}

const isPlaying = () => {
  const s = window.spritzel.state();
  return s.match && s.match.playing === true;
};

async function openArena(page) {
  await tap(page, 'mainMenuPlayButton');
  await waitFor(page, 'the arena', () => window.spritzel.state().scene === 1, 20000);
  await pause(300);
}

async function startMatch(page) {
  await openArena(page);
  await tap(page, 'preMatchPlayButton');
  await waitFor(page, 'the match to be playing', isPlaying, 30000);
}

async function playAsAPlayer(browser, url, options) {
  const { page, problems } = await openPage(browser, `${url}?seed=7`, 1);
  const menu = await state(page);
  check('a first run opens the main menu', menu.scene === 0 && menu.match === null &&
        menu.ui.panels.mainMenuPanel === true, `scene ${menu.scene}`);
  const name = menu.prefs.playername;
  check('a first run names the player', /^guest2[0-9]{3}$/.test(name || ''), name);
  await screenshot(page, options, 'menu.png');

  // The fighter always runs the way it faces, +z at the start, and the stick turns it, also during the
  // countdown. Held right from the countdown on, it must set off along +x at Go. (Unsteered it leaves the
  // arena within seconds, so the samples stop at a knock-out.)
  await openArena(page);
  await tap(page, 'preMatchPlayButton');
  const area = await waitFor(page, 'the joystick', () => window.spritzel.rect('Joystick'), 10000);
  const x = area.x + area.width * 0.35;
  const y = area.y + area.height * 0.75;
  await page.touchscreen.touchStart(x, y);
  for (let step = 1; step <= 10; ++step) {
    await page.touchscreen.touchMove(x + 12 * step, y);
    await pause(10);
  }
  await waitFor(page, 'the match to be playing', isPlaying, 30000);
  const samples = [];
  for (let i = 0; i < 6; ++i) {
    samples.push(await state(page));
    await pause(100);
  }
  await page.touchscreen.touchEnd();
  const playing = samples[0];
  check('tapping Play twice starts a match', playing.scene === 1 && playing.match.playing === true,
        `scene ${playing.scene}, ${playing.bots.length} bots`);
  const alive = samples.filter((s) => s.match.playing && !s.match.dead);
  const steered = alive.filter((s) => s.player.components.MoveSpinner.movement[0] > 0.5);
  check('the joystick drag reaches the player as the stick', alive.length > 0 && steered.length === alive.length,
        `${steered.length} of ${alive.length} samples in play read the stick as right`);
  const from = alive.length ? alive[0].player.position : [0, 0, 0];
  const to = alive.length ? alive.at(-1).player.position : [0, 0, 0];
  const sideways = to[0] - from[0];
  const ahead = Math.abs(to[2] - from[2]);
  const facing = playing.player.forward;
  check('dragging the joystick turns the player and moves it its way', facing[0] > 0.9 && sideways > 1.0,
        `facing ${JSON.stringify(facing.map((v) => Number(v.toFixed(2))))} at Go; ${sideways.toFixed(2)} m ` +
        `along +x and ${ahead.toFixed(2)} m along z over frames ${alive.length ? alive[0].frame : '-'} to ` +
        `${alive.length ? alive.at(-1).frame : '-'} (the bots' water pushes too)`);
  const heldAfter = samples.at(-1);
  const botMoves = heldAfter.bots.map((bot, i) => across(bot.position, playing.bots[i].position));
  check('the bots move', botMoves.length > 0 && Math.max(...botMoves) > 0.3,
        `furthest ${Math.max(0, ...botMoves).toFixed(2)} m across the arena in 0.6 s`);
  // The same synthesized sounds through SDL2_mixer: the page's audio runs once it has been touched, the match
  // music plays and the match's cues start.
  // A state lists the cues started since the one before; on the wide arena the first hits may come a few
  // seconds into play, so listen on for up to three more seconds.
  const cues = new Set();
  for (const sample of samples) {
    (sample.audio.started || []).forEach((cue) => cues.add(cue));
  }
  for (let i = 0; i < 30 && cues.size === 0; ++i) {
    await pause(100);
    ((await state(page)).audio.started || []).forEach((cue) => cues.add(cue));
  }
  const sound = await page.evaluate(() => {
    const sdl = window.Module && window.Module.SDL2;
    return sdl && sdl.audioContext ? sdl.audioContext.state : 'no audio context';
  });
  check('the match sounds in the page', sound === 'running' && heldAfter.audio.music === 'matchMusic' &&
        heldAfter.audio.musicOn === true && cues.size > 0,
        `audio ${sound}, music ${heldAfter.audio.music}, cues ${[...cues].join(' ')}`);
  await screenshot(page, options, 'match.png');

  // What the game saved must be in IndexedDB before the page goes.
  const flushes = await page.evaluate(() => window.Module.spritzelFlushes);
  check('the saves reached IndexedDB', flushes > 0, `${flushes} flushes`);
  const saved = (await state(page)).prefs;
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, 'the first menu frame after the reload',
                () => window.spritzel && window.spritzel.firstFrameMs !== null, 120000);
  const again = await state(page);
  const kept = ['playername', 'levelClassic', 'preMatchPlayerModel', 'mode1Selected'].filter(
      (key) => again.prefs[key] === saved[key]);
  check('a reload keeps the saved progress', kept.length === 4 && again.prefs.playername === name,
        `after the reload: ${JSON.stringify(Object.fromEntries(kept.map((k) => [k, again.prefs[k]])))}`);

  // A phone's back gesture is history navigation: in the arena's pre-match panel it leads home.
  await openArena(page);
  await page.evaluate(() => history.back());
  const home = await waitFor(page, 'the menu after the back gesture', () => {
    const s = window.spritzel.state();
    return s.scene === 0 ? s : null;
  }, 20000).catch(() => null);
  check('the back button takes the arena back to the menu', home !== null && home.ui.panels.mainMenuPanel);

  // The name field gets the browser's own text box (a phone's keyboard opens for it), over the field.
  await tap(page, 'NameField');
  const box = await waitFor(page, 'the text box', () => {
    const element = document.getElementById('spritzel-text-box');
    if (!element || element.style.display === 'none' || document.activeElement !== element) {
      return null;
    }
    const bounds = element.getBoundingClientRect();
    return { value: element.value, x: bounds.x, y: bounds.y, width: bounds.width, height: bounds.height };
  }, 10000).catch(() => null);
  const field = await page.evaluate(() => window.spritzel.rect('NameField'));
  check('tapping the name field opens a focused text box over it, holding the name', box !== null &&
        box.value === name && Math.abs(box.x - field.x) < 2 && Math.abs(box.y - field.y) < 2 &&
        Math.abs(box.width - field.width) < 2, JSON.stringify(box));
  if (box) {
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type('Zoë 7');
    await page.keyboard.press('Enter');
    const typed = await waitFor(page, 'the typed name', () => {
      const s = window.spritzel.state();
      const element = document.getElementById('spritzel-text-box');
      return element.style.display === 'none' ? s.ui.texts.playerNameText : null;
    }, 10000).catch(() => null);
    check('what is typed there becomes the name, and Enter closes the box', typed === 'Zoë 7', typed);
  }
  check('the page reported no errors', problems.length === 0, problems.slice(0, 3).join(' | '));
  await page.close();
}

// The page itself: the canvas fills a portrait phone and takes every touch; a phone held sideways is asked
// to turn back.
async function checkPage(browser, url) {
  const page = await browser.newPage();
  const phone = { width: 412, height: 915, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
  await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile', viewport: phone });
  await page.goto(`${url}?data=memory`, { waitUntil: 'load' });
  const upright = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const bounds = canvas.getBoundingClientRect();
    return { width: bounds.width, height: bounds.height, touch: getComputedStyle(canvas).touchAction,
             turn: getComputedStyle(document.getElementById('turn')).display };
  });
  check('the canvas fills a portrait phone and takes every touch', upright.width === 412 &&
        upright.height === 915 && upright.touch === 'none' && upright.turn === 'none', JSON.stringify(upright));
  await page.setViewport({ ...phone, width: 915, height: 412, isLandscape: true });
  const sideways = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  check('a phone held sideways is asked to turn upright', sideways === 'flex', `hint ${sideways}`);
  await page.close();
}

// The scenario driver on the page, as QA drives it: ?script= runs one at load, spritzel.runScript more.
async function driveScripts(browser, url) {
  const page = await browser.newPage();
  const script = 'frames 1\nstate\npress mainMenuPlayButton\nframes 2\nstate\nquit\n';
  await page.goto(`${url}?script=${encodeURIComponent(script)}`, { waitUntil: 'load' });
  await waitFor(page, 'the script to end', () => window.spritzel && window.spritzel.status !== null, 120000);
  const first = await page.evaluate(() => ({ status: window.spritzel.status, lines: window.spritzel.lines }));
  const states = first.lines.map((line) => JSON.parse(line));
  check('?script= plays a script and prints its states', first.status === 0 && states.length === 2 &&
        states[0].scene === 0 && states[1].scene === 1 && states[1].ui.panels.preMatchPanel === true,
        `status ${first.status}, scenes ${states.map((s) => s.scene).join(', ')}`);
  const bad = await page.evaluate(() => window.spritzel.runScript('frames 1\npress noSuchButton\nstate\n'));
  const error = bad.lines.length === 1 ? JSON.parse(bad.lines[0]) : {};
  check('a bad script line ends with its error and status 2', bad.status === 2 && error.line === 2 &&
        /noSuchButton/.test(error.error || ''), `status ${bad.status}: ${bad.lines.join(' ')}`);
  await page.close();
}

async function measure(browser, url) {
  const figures = {};
  for (const ratio of [1, 3]) {
    // ?dpr lifts the game's own cap, so ratio 3 really draws at 3.
    const { page } = await openPage(browser, `${url}?data=memory&dpr=${ratio}`, ratio);
    figures[`firstMenuFrameMsAtRatio${ratio}`] =
        Math.round(await page.evaluate(() => window.spritzel.firstFrameMs));
    figures[`canvasAtRatio${ratio}`] = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return `${c.width}x${c.height}`;
    });
    await startMatch(page);
    figures[`matchFpsAtRatio${ratio}`] = Number((await matchFrameRate(page)).toFixed(1));
    await page.close();
  }
  const { page } = await openPage(browser, `${url}?data=memory`, 3);
  await startMatch(page);
  figures.matchFpsAtRatio3Capped = Number((await matchFrameRate(page)).toFixed(1));
  figures.canvasAtRatio3Capped = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return `${c.width}x${c.height}`;
  });
  await page.close();
  return figures;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  if (!fs.existsSync(path.join(options.site, 'spritzel.wasm'))) {
    throw new Error(`no web build in ${options.site}: run scripts/build-web first`);
  }
  fs.mkdirSync(options.out, { recursive: true });
  const server = await serve(fs.realpathSync(options.site));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spritzel-browser-'));
  const browser = await puppeteer.launch({
    executablePath: options.chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
  try {
    await checkPage(browser, url);
    await playAsAPlayer(browser, url, options);
    await driveScripts(browser, url);
    if (options.figures) {
      console.log(JSON.stringify({ figures: await measure(browser, url) }));
    }
  } catch (error) {
    check('the test ran to its end', false, error.message);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
