// The game in headless Chromium, played with real pointer events: the home screen drawn, the
// tutorial's first challenge solved with a mouse drag, a real game kept across a reload in
// IndexedDB, a touch drag, a piece placed by keys and one by a gamepad, Escape as the back key,
// sharing, the browser's own shortcuts, damaged preferences, and no error in the console on the way.
// Usage: node browser-test.mjs SITE_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';
import {execFileSync} from 'node:child_process';
import {fileURLToPath} from 'node:url';

import {launch, playToTheEnd, serve} from './harness.mjs';
import {leaderboardSteps, onlineSteps} from './online.mjs';

const site = process.argv[2];
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    console.error('usage: node browser-test.mjs SITE_DIR (a built site: scripts/web.sh build)');
    process.exit(2);
}

const here = path.dirname(fileURLToPath(import.meta.url));
const viewport = {
    width: 405,
    height: 720,
    deviceScaleFactor: 2,
    hasTouch: true,
    isMobile: false
};
const problems = [];     // console errors, page errors and failed requests, from every page
const gameConsole = [];  // the game's log lines on the main page's console

function watch(page) {
    page.on('console', (m) => {
        if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
        // The game's own log writes its error lines as warnings (they are the game's, and its tests
        // check them); any other warning is the browser's, about the page.
        const ours = (m.location().url || '').endsWith('tessaline.js');
        // With no GPU, Chromium's compositor copies a WebGL canvas back to show it and says so:
        // the browser's way of showing any WebGL page here, not the page's doing.
        const screenshot = /GL Driver Message .*GPU stall due to ReadPixels/.test(m.text());
        if ((m.type() === 'warn' || m.type() === 'warning') && !ours && !screenshot)
            problems.push(`console warning: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
    page.on('response', (r) => {
        if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
    });
}

async function step(name, body) {
    const started = Date.now();
    await body();
    console.log(`ok - ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

// Scripted play in the page: the JSON line a command prints.
async function run(page, command) {
    const line = await page.evaluate((c) => window.tessaline.run(c), command);
    return line ? JSON.parse(line) : null;
}
const state = (page) => run(page, 'state');

// Polls the game's state until `ok` holds; fails with the last state seen.
async function until(page, what, ok, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
        last = await state(page);
        if (ok(last)) return last;
        await new Promise((r) => setTimeout(r, 100));
    }
    assert.fail(`${what}: not within ${seconds} s; last state ${JSON.stringify(last)}`);
}
const showing = (panel) => (s) => s.panels.length === 1 && s.panels[0] === panel;

// The fade between screens swallows presses while it is up: wait until it is gone.
async function curtainDown(page, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    while ((await run(page, 'inspect FadePanel')).active) {
        assert.ok(Date.now() < end, `the fade curtain still up after ${seconds} s`);
        await new Promise((r) => setTimeout(r, 100));
    }
}

// Two of the page's animation frames: the game has had a frame to see the last event.
const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

// A place the game names, in the page's units (its pixels over the pixel ratio).
async function where(page, what) {
    const p = await run(page, `where ${what}`);
    return {x: p.x / viewport.deviceScaleFactor, y: p.y / viewport.deviceScaleFactor};
}

async function open(page, url = server.url) {
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => window.tessaline && window.tessaline.ready, {timeout: 60000});
    const home = await until(page, 'the home screen', showing('HomePanel'));
    await curtainDown(page);
    return home;
}

async function clickPlay(page) {
    const play = await where(page, 'HomePanel/Play');
    await page.mouse.click(play.x, play.y);
    await until(page, 'the game-play panel after Play', (s) => showing('GamePlayPanel')(s) && s.queue.length > 0);
    await curtainDown(page);
    return state(page);
}

// The canvas's pixels as the page shows them (a screenshot), at the points given in pixels.
async function pixels(page, points) {
    const png = await page.screenshot({encoding: 'base64'});
    return page.evaluate(async (png, points) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + png;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d', {willReadFrequently: true});
        g.drawImage(img, 0, 0);
        return points.map(([x, y]) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)));
    }, png, points);
}
function near(actual, expected, what, tolerance = 6) {
    const far = actual.some((v, i) => Math.abs(v - expected[i]) > tolerance);
    assert.ok(!far, `${what}: expected about rgb(${expected}), found rgb(${actual})`);
}

// Pixels of the page's screenshot in the rows [from, to) that differ from `background`: the
// first few, and how many.
async function drawnIn(page, rows, background) {
    const png = await page.screenshot({encoding: 'base64'});
    return page.evaluate(async (png, rows, background) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + png;
        await img.decode();
        const c = document.createElement('canvas');
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext('2d', {willReadFrequently: true});
        g.drawImage(img, 0, 0);
        const found = [];
        let count = 0;
        for (const [from, to] of rows) {
            const data = g.getImageData(0, from, img.width, to - from).data;
            for (let i = 0; i < data.length; i += 4) {
                if (background.every((v, k) => Math.abs(data[i + k] - v) <= 6)) continue;
                if (++count <= 5) found.push([(i / 4) % img.width, from + Math.floor(i / 4 / img.width)]);
            }
        }
        return {count, found};
    }, png, rows, background);
}

const filled = (s) => s.board.join('').split('').filter((c) => c !== '0').length;
// Where the held piece must be dragged so that its first cell lands on (row, column): the
// held piece floats at (X, 2, Z + 2.2) over the pointer's ground point.
const groundFor = (row, column) => `${(1.5 * column + 0.2).toFixed(2)} ${(1.65 * row + 0.3 - 2.2).toFixed(2)}`;

// Drags the first queued piece with `gesture` to each place in turn until one takes it.
async function placeFirstPiece(page, gesture, places) {
    const before = await state(page);
    const piece = before.queue[0].name;
    for (const [row, column] of places) {
        const from = await where(page, `piece ${piece}`);
        const to = await where(page, groundFor(row, column));
        await gesture(page, from, to);
        const after = await until(page, 'the piece let go', (s) => s.held === null);
        await new Promise((r) => setTimeout(r, 600));  // the drop's tween and the queue's refill
        const settled = await state(page);
        // Placed: it scored (a clear may leave fewer cells filled than before).
        if (settled.score > before.score) return {before, after: settled};
        assert.equal(after.held, null);
    }
    assert.fail(`the piece ${piece} fitted none of ${JSON.stringify(places)}`);
}

// Runs in the page: replaces the text of one of the game's files in IndexedDB, as a damaged disk
// or a hand edit would leave it.
function overwriteStored(key, text) {
    return new Promise((resolve, reject) => {
        const opening = indexedDB.open('/data');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
            const t = opening.result.transaction(['FILE_DATA'], 'readwrite');
            const store = t.objectStore('FILE_DATA');
            store.get(key).onsuccess = (e) =>
                store.put({...e.target.result, contents: new TextEncoder().encode(text)}, key);
            t.oncomplete = resolve;
            t.onerror = () => reject(t.error);
        };
    });
}

async function mouseDrag(page, from, to) {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await frames(page);
    await page.mouse.move(to.x, to.y, {steps: 8});
    await frames(page);
    await page.mouse.up();
    await frames(page);
}

async function touchDrag(page, from, to) {
    await page.touchscreen.touchStart(from.x, from.y);
    await frames(page);
    for (let i = 1; i <= 8; ++i) {
        await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
    }
    await frames(page);
    await page.touchscreen.touchEnd();
    await frames(page);
}

// Waits until the page's service worker has the whole site in its cache and controls the page.
async function offlineReady(page) {
    await page.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        if (!registration || !registration.active || registration.active.state !== 'activated') return false;
        if (!navigator.serviceWorker.controller) return false;
        const names = await caches.keys();
        return names.length === 1 && (await (await caches.open(names[0])).keys()).length > 0;
    }, {timeout: 60000, polling: 200});
    return page.evaluate(async () => {
        const names = await caches.keys();
        const kept = await (await caches.open(names[0])).keys();
        return {caches: names, files: kept.map((r) => r.url.slice(r.url.lastIndexOf('/') + 1)).sort()};
    });
}

// The site's files as a build lists them for the service worker (every file but the worker).
const siteFiles = (dir) => fs.readdirSync(dir).filter((f) => f !== 'service-worker.js').sort();
const makeWorker = (dir) => execFileSync('python3', [
    path.join(here, '../../platform/web/page/make_service_worker.py'),
    path.join(here, '../../platform/web/page/service-worker.js'), dir
]);

const server = await serve(site);
const browser = await launch();
let failed = false;
try {
    const page = await browser.newPage();
    watch(page);
    // The game's log as the console shows it, a line each: information as the page's output,
    // errors as warnings. Only what our code wrote, not the browser's own messages.
    page.on('console', (m) => {
        if (!(m.location().url || '').endsWith('tessaline.js')) return;
        const level = {log: 'info', warn: 'error', warning: 'error'}[m.type()];
        if (level) gameConsole.push(...m.text().split('\n').map((l) => `${level}: ${l}`));
    });
    await page.setViewport(viewport);

    await step('the whole download is at most 3 MiB', async () => {
        const bytes = fs.readdirSync(site).reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
        assert.ok(bytes <= 3 * 1024 * 1024, `the site is ${bytes} bytes`);
    });

    await step('the home screen is drawn on a canvas filling the page', async () => {
        await open(page);
        const size = await page.evaluate(() => {
            const c = document.getElementById('canvas');
            return {
                w: c.width,
                h: c.height,
                cover: getComputedStyle(document.getElementById('cover')).display,
                background: getComputedStyle(document.body).backgroundColor
            };
        });
        assert.equal(size.w, viewport.width * viewport.deviceScaleFactor);
        assert.equal(size.h, viewport.height * viewport.deviceScaleFactor);
        assert.equal(size.cover, 'none', 'the loading cover is gone');
        const play = await run(page, 'where HomePanel/Play');
        const button = await run(page, 'inspect HomePanel/Play');
        const face = button.color.slice(0, 3).map((v) => Math.round(v * 255));
        // The page's own background (painted before the game loads) is the game's: no flash.
        const page_bg = size.background.match(/\d+/g).slice(0, 3).map(Number);
        // Both ends of the play button, clear of its icon and word in the middle.
        const aside = 0.18 * size.w;
        const [corner, left, right] = await pixels(page, [[6, 6], [play.x - aside, play.y], [play.x + aside, play.y]]);
        near(corner, page_bg, 'the background at the top left');
        near(left, face, 'the play button left of its middle');
        near(right, face, 'the play button right of its middle');
    });

    await step('scripted frames draw nothing; the page\'s own frames draw', async () => {
        // Each drawn frame nobody sees is work the browser must finish before the next one it shows.
        await page.evaluate(() => {
            window.draws = 0;
            const gl = WebGL2RenderingContext.prototype;
            for (const name of ['drawElements', 'drawElementsInstanced', 'drawArrays', 'drawArraysInstanced']) {
                const real = gl[name];
                gl[name] = function(...args) {
                    ++window.draws;
                    return real.apply(this, args);
                };
            }
        });
        const scripted = await page.evaluate(() => {
            const before = window.draws;
            window.tessaline.run('frames 30');
            return window.draws - before;
        });
        assert.equal(scripted, 0, 'draw calls during 30 scripted frames');
        const before = await page.evaluate(() => window.draws);
        await frames(page);
        assert.ok((await page.evaluate(() => window.draws)) > before, 'the page\'s frames draw');
    });

    await step('Play, then the tutorial\'s first challenge solved with a mouse drag', async () => {
        await clickPlay(page);
        const first =
            await until(page, 'the first challenge', (s) => s.gameType === 'Tutorial' && s.tutorialStep === 1);
        const piece = first.queue.find((q) => q.name === '1');
        assert.ok(piece, `the first challenge offers piece 1: ${JSON.stringify(first.queue)}`);
        const from = await where(page, 'piece 1');
        const to = await where(page, '4.7 4.7');  // its one place: the column it completes
        await mouseDrag(page, from, to);
        await until(page, 'the second challenge after the first one is solved', (s) => s.tutorialStep === 2);
    });

    let board;
    await step('a real game, a piece placed, kept across a reload', async () => {
        await run(page, 'pref Tutorial 1');  // the tutorial done, as a second run finds it
        await open(page);                    // a reload
        const game = await clickPlay(page);
        assert.equal(game.gameType, 'RealGame');
        assert.equal(filled(game), 0);
        const {after} = await placeFirstPiece(page, mouseDrag, [[0, 0], [3, 3], [2, 5]]);
        board = after.board;
        await open(page);  // the page goes away (pagehide: the game saves) and comes back
        const back = await clickPlay(page);
        assert.deepEqual(back.board, board, 'the board after the reload');
    });

    await step('a touch drag places a piece, and every line of its log reaches the console in order', async () => {
        await run(page, 'log');  // from here on
        const places = [];
        for (let r = 0; r < 8; r += 3)
            for (let c = 0; c < 8; c += 3) places.push([r, c]);
        const {before, after} = await placeFirstPiece(page, touchDrag, places);
        assert.ok(after.score > before.score, JSON.stringify(after.board));
        // Whatever the game logged is on the console by the end of the command that reads the
        // log; its messages may reach us a moment after the command's answer.
        const logged = await run(page, 'log');
        const tail = () => gameConsole.slice(-logged.length);
        for (const end = Date.now() + 5000; JSON.stringify(tail()) !== JSON.stringify(logged) && Date.now() < end;)
            await new Promise((r) => setTimeout(r, 50));
        assert.ok(
            logged.some((l) => l.startsWith('info: ResetPrevShadowData :(')),
            `the drag showed and cleared a shadow: ${JSON.stringify(logged.slice(0, 5))}`);
        assert.deepEqual(tail(), logged, 'the console against the game\'s log');
    });

    await step('a mouse button let go outside the page lets the piece go at the next move', async () => {
        const queued = (await state(page)).queue[0].name;
        const from = await where(page, `piece ${queued}`);
        const to = await where(page, '5 5');
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await frames(page);
        await page.mouse.move(to.x, to.y, {steps: 4});
        await until(page, 'the piece held', (s) => s.held === queued);
        // Alt+Tab mid-drag: the release happens in another window; back here the mouse moves free.
        const cdp = await page.createCDPSession();
        await cdp.send(
            'Input.dispatchMouseEvent', {type: 'mouseMoved', x: to.x + 20, y: to.y + 20, button: 'none', buttons: 0});
        await until(page, 'the piece let go', (s) => s.held === null, 5);
        await page.mouse.up();  // puppeteer's own idea of the button; the game has nothing held
        await cdp.detach();
    });

    await step('a hidden page saves the game, which the next load restores', async () => {
        const before = await state(page);
        const stored = await page.evaluate(() => window.tessaline.flushed);
        const other = await browser.newPage();  // another tab in front: ours is hidden, as on a phone
        await other.bringToFront();
        assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
        await page.waitForFunction((n) => window.tessaline.flushed > n, {timeout: 10000, polling: 100}, stored);
        await other.close();
        await page.bringToFront();
        await open(page);
        const back = await clickPlay(page);
        assert.deepEqual(back.board, before.board, 'the board after hiding and a reload');
    });

    await step('after one visit the game starts, plays, saves and restores with no network', async () => {
        const kept = await offlineReady(page);
        assert.deepEqual(kept.files, siteFiles(site), 'the files in the cache');
        await page.setOfflineMode(true);
        try {
            await open(page);
            const game = await clickPlay(page);
            const places = [];
            for (let r = 0; r < 8; r += 2)
                for (let c = 0; c < 8; c += 2) places.push([r, c]);
            const {after} = await placeFirstPiece(page, touchDrag, places);
            assert.ok(after.score > game.score);
            await open(page);  // offline again: the page goes away (the game saves) and comes back
            const back = await clickPlay(page);
            assert.deepEqual(back.board, after.board, 'the board after an offline reload');
        } finally {
            await page.setOfflineMode(false);
        }
    });

    await step('a rebuilt site downloads during a game and is taken at the next start', async () => {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaline-site-'));
        const copy = await serve(dir);
        const other = await browser.newPage();
        watch(other);
        try {
            for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(dir, f));
            await other.setViewport(viewport);
            await open(other, copy.url);
            await run(other, 'pref Tutorial 1');  // a real game, as a second visit finds it
            await open(other, copy.url);
            const first = await offlineReady(other);
            await clickPlay(other);
            await other.evaluate(() => { window.sameDocument = true; });
            // The new build changes one file; its worker is written again, as the build does.
            fs.appendFileSync(path.join(dir, 'loader.js'), '\nwindow.siteBuild = 2;\n');
            makeWorker(dir);
            const fetched = await other.evaluate(async (old) => {
                const registration = await navigator.serviceWorker.getRegistration();
                await registration.update();
                for (let i = 0; i < 600; ++i) {
                    const names = await caches.keys();
                    if (names.length === 1 && names[0] !== old) return names;
                    await new Promise((r) => setTimeout(r, 100));
                }
                return caches.keys();
            }, first.caches[0]);
            assert.equal(fetched.length, 1, `the new version complete and the old cache gone: ${fetched}`);
            assert.notEqual(fetched[0], first.caches[0]);
            // Nothing changes under the game: the same document, the old version, the game going on.
            assert.deepEqual(
                await other.evaluate(() => ({same: window.sameDocument === true, build: window.siteBuild || 1})),
                {same: true, build: 1});
            assert.ok(showing('GamePlayPanel')(await state(other)), 'the game goes on');
            await placeFirstPiece(other, touchDrag, [[0, 0], [3, 3], [5, 0], [0, 5], [5, 5]]);
            // The next start takes it, and the old cache goes.
            await open(other, copy.url);
            const now = await offlineReady(other);
            assert.equal(await other.evaluate(() => window.siteBuild), 2, 'the new loader runs');
            assert.deepEqual(now.caches, fetched);
            assert.deepEqual(now.files, siteFiles(dir));
        } finally {
            await other.close();
            await copy.close();
            fs.rmSync(dir, {recursive: true, force: true});
        }
    });

    await step('a WebGL context lost mid-game: the game saves, and once restored draws the same and goes on', async () => {
        await until(page, 'a game with nothing held', (s) => showing('GamePlayPanel')(s) && s.held === null);
        await new Promise((r) => setTimeout(r, 800));  // every tween settled
        await frames(page);
        const before = await page.screenshot();
        const stored = await page.evaluate(() => window.tessaline.flushed);
        await run(page, 'log');  // from here on
        await page.evaluate(() => {
            window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
            window.loseContext.loseContext();
        });
        // The game saved as it paused; frames go on without drawing.
        await page.waitForFunction((n) => window.tessaline.flushed > n, {timeout: 10000, polling: 100}, stored);
        await frames(page);
        assert.ok(await page.evaluate(() => document.getElementById('canvas').getContext('webgl2').isContextLost()));
        await page.evaluate(() => window.loseContext.restoreContext());
        await page.waitForFunction(
            () => !document.getElementById('canvas').getContext('webgl2').isContextLost(), {timeout: 10000, polling: 50});
        await frames(page);
        await frames(page);
        const logged = await run(page, 'log');
        assert.ok(logged.includes('info: WebGL context lost') && logged.includes('info: WebGL context restored'),
                  JSON.stringify(logged.filter((l) => l.includes('WebGL'))));
        const after = await page.screenshot();
        assert.ok(before.equals(after), 'the screen after the context came back differs from the one before');
        const places = [];
        for (let r = 0; r < 8; r += 2)
            for (let c = 1; c < 8; c += 2) places.push([r, c]);
        await placeFirstPiece(page, touchDrag, places);
    });

    await step('the sound is mixed in an audio worklet: the placement sound reaches it, plays at once, and a 200 ms stall leaves no gap', async () => {
        // The presses so far started the sound; the worklet reports what it holds and plays.
        const audio = () => page.evaluate(() => JSON.parse(JSON.stringify(window.tessaline.audio)));
        await page.waitForFunction(() => window.tessaline.audio && window.tessaline.audio.blocks > 0,
                                   {timeout: 10000, polling: 100});
        const places = [];
        for (let r = 0; r < 8; ++r)
            for (let c = 0; c < 8; ++c) places.push([r, c]);
        await placeFirstPiece(page, mouseDrag, places);
        await page.waitForFunction(() => window.tessaline.audio.starts.some((s) => s.clip === 'SetSound'),
                                   {timeout: 5000, polling: 50});
        const placed = await audio();
        const set = placed.clips.SetSound;
        assert.ok(set && set.length > 1000 && set.sum > 0, `the placement sound in the worklet: ${JSON.stringify(set)}`);
        const late = Math.max(...placed.starts.filter((s) => s.clip === 'SetSound').map((s) => s.lateMs));
        assert.ok(late <= 30, `the placement sound's first sample went out ${late.toFixed(1)} ms after it was played`);

        // The page's thread busy for 200 ms while the music plays: the worklet goes on by itself.
        const before = await audio();
        const busy = await page.evaluate(() => {
            const start = performance.now();
            while (performance.now() - start < 200) {}
            return performance.now() - start;
        });
        await new Promise((r) => setTimeout(r, 400));  // its next reports
        const after = await audio();
        // At least the stall's worth of blocks came out while the page could feed nothing: the
        // worklet went on by itself. (Not the whole 600 ms: the two reports are read up to a
        // report apart, and a loaded machine's audio thread runs a little behind the clock.)
        const made = after.blocks - before.blocks, rate = 44100;
        assert.ok(busy >= 200 && made >= (busy / 1000 * rate) / 128,
                  `${made} blocks of sound made over ${busy.toFixed(0)} ms of stall and 400 ms after it`);
        assert.equal(after.silentBlocks - before.silentBlocks, 0, 'blocks the worklet filled with silence while playing');
        assert.equal(after.silentBlocks, 0, 'blocks of silence while playing, over the whole game');
        console.log(`# the placement sound's first sample ${late.toFixed(1)} ms after its frame; ${made} blocks over the stall ` +
                    `and after, ${after.silentBlocks - before.silentBlocks} of them silent`);
    });

    await step('ten games in a row in one page, each played to its end and the next begun', async () => {
        const long = await browser.newPage();
        watch(long);
        await long.setViewport(viewport);
        await open(long);
        await run(long, 'pref Tutorial 1');  // the tutorial done: real games
        await open(long);
        const firstGame = await clickPlay(long);
        assert.equal(firstGame.gameType, 'RealGame');
        const cdp = await long.createCDPSession();
        const memory = async () => {
            // The inspector keeps every console message of the page, and the game logs each move:
            // those are the test's own weight, not the page's.
            await cdp.send('Runtime.discardConsoleEntries');
            await cdp.send('HeapProfiler.collectGarbage');
            const heap = await cdp.send('Runtime.getHeapUsage');
            return {wasm: await long.evaluate(() => HEAP8.buffer.byteLength), js: heap.usedSize};
        };
        const sizes = [];
        for (let game = 1; game <= 10; ++game) {
            // A whole game played by scripted drags, in the page: each queued piece that fits tried
            // cell by cell until one takes it, until none fits.
            const played = await long.evaluate(playToTheEnd);
            assert.ok(!played.unfinished && played.placed >= 5, `game ${game}: ${JSON.stringify(played)}`);
            await until(long, `the game-over panel of game ${game}`, showing('GameOverPanel'));
            sizes.push(await memory());
            // The panel's buttons take a press once it has come in: pressed until the next game is up.
            const fresh = (s) => showing('GamePlayPanel')(s) && s.queue.length > 0 && s.score === 0;
            for (let tries = 0; tries < 60 && !fresh(await state(long)); ++tries) {
                if (showing('GameOverPanel')(await state(long))) await run(long, 'tap GameOverPanel/Restart');
                await new Promise((r) => setTimeout(r, 500));
            }
            await until(long, `game ${game + 1}`, fresh, 5);
            await curtainDown(long);
        }
        const [first, last] = [sizes[0], sizes[sizes.length - 1]];
        console.log(`# memory after games 1 and 10: WebAssembly ${first.wasm} -> ${last.wasm} bytes, ` +
                    `JS heap ${first.js} -> ${last.js} bytes (${sizes.map((m) => m.js).join(' ')})`);
        // Memory is a figure to watch, not a verdict: a heap's size after a collection moves with
        // the browser and the machine, so it is printed here and judged in the bench table.
        // What is judged is what made it grow: every save replaces the game's file, and no file
        // replaced stays in the file system's table of names, holding its old contents.
        const names = await long.evaluate(() => {
            let kept = 0, stale = 0;
            for (const head of FS.nameTable)
                for (let node = head; node; node = node.name_next) {
                    const dir = node.parent;
                    if (!FS.isFile(node.mode) || dir === node) continue;
                    if (dir.contents[node.name] === node) ++kept;
                    else ++stale;
                }
            return {kept, stale};
        });
        assert.equal(names.stale, 0, `files replaced but kept in the file system's table of names, beside ${names.kept} in use`);
        await long.close();
    });

    await step('a phone with a notch and a home indicator: nothing of the game lies under them', async () => {
        const phone = await browser.newPage();
        watch(phone);
        const screen = {width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
        const insets = {top: 47, bottom: 34};
        try {
            await phone.setViewport(screen);
            const cdp = await phone.createCDPSession();
            await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
            await open(phone);
            const seen = await phone.evaluate(() => {
                const s = getComputedStyle(document.getElementById('safe'));
                return [parseFloat(s.paddingTop), parseFloat(s.paddingBottom)];
            });
            assert.deepEqual(seen, [insets.top, insets.bottom], 'the insets the page reads');
            const r = screen.deviceScaleFactor;
            const strips = [[0, insets.top * r], [(screen.height - insets.bottom) * r, screen.height * r]];
            const background = (await pixels(phone, [[screen.width * r / 2, 2]]))[0];
            const clear = async (what) => {
                const drawn = await drawnIn(phone, strips, background);
                assert.equal(drawn.count, 0, `${what}: drawn under an inset at ${JSON.stringify(drawn.found)}`);
            };
            await clear('the home screen');
            const play = await run(phone, 'where HomePanel/Play');
            await phone.touchscreen.tap(play.x / r, play.y / r);
            await until(phone, 'the game', (s) => showing('GamePlayPanel')(s) && s.queue.length > 0);
            await curtainDown(phone);
            const at = async (what) => {
                const p = await run(phone, `where ${what}`);
                return {x: p.x / r, y: p.y / r};
            };
            const before = await state(phone);
            for (const [row, column] of [[4, 4], [0, 0], [0, 5], [5, 0], [2, 2], [6, 3], [3, 6], [1, 1], [5, 5]]) {
                const name = (await state(phone)).queue[0].name;
                await touchDrag(phone, await at(`piece ${name}`), await at(groundFor(row, column)));
                await until(phone, 'the piece let go', (s) => s.held === null);
                await new Promise((r) => setTimeout(r, 600));
                if ((await state(phone)).score > before.score) break;
            }
            const after = await state(phone);
            assert.ok(after.score > before.score,
                      `a touch drag placed a piece: ${JSON.stringify({board: after.board, queue: after.queue,
                                                                       panels: after.panels, held: after.held})}`);
            await clear('the game with its score, home button and queue');
        } finally {
            await phone.close();
        }
    });

    await step('without a pointer: the keys (1, arrows, Enter) and then a gamepad (the shoulder, the D-pad, the stick, A) each place a piece', async () => {
        if (!showing('GamePlayPanel')(await state(page))) await clickPlay(page);
        // A queued piece that fits, taken by its slot's key: it starts where it fits, goes a
        // cell left and back, and Enter drops it there.
        const placeByKeys = async () => {
            const before = await state(page);
            const piece = before.queue.find((q) => q.placeable);
            assert.ok(piece, `a piece that fits: ${JSON.stringify(before.queue)}`);
            await page.keyboard.press(String(Number(piece.name) + 1));
            await until(page, 'the piece taken by its key', (s) => s.held === piece.name);
            await page.keyboard.press('ArrowRight');
            await frames(page);
            await page.keyboard.press('ArrowLeft');
            await frames(page);
            await page.keyboard.press('Enter');
            return until(page, 'the piece dropped by Enter', (s) => s.held === null && s.score > before.score);
        };
        await placeByKeys();

        // The Gamepad API read once a frame: a pad in the standard layout, played by the test.
        await page.evaluate(() => {
            const pad = {id: 'Scripted pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                         axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
            window.scriptedPad = pad;
            Object.defineProperty(navigator, 'getGamepads', {value: () => [pad], configurable: true});
        });
        // A button, or the stick pushed all the way along x, for a frame of the game; then let go.
        const hold = async (what, index) => {
            for (const down of [true, false]) {
                await page.evaluate((what, index, down) => {
                    const pad = window.scriptedPad;
                    if (what === 'button') pad.buttons[index] = {pressed: down, value: down ? 1 : 0};
                    else pad.axes[0] = down ? index : 0;
                    pad.timestamp++;
                }, what, index, down);
                await frames(page);
            }
        };
        const button = (index) => hold('button', index);
        const stick = (x) => hold('stick', x);
        const [A, rightShoulder, dpadRight] = [0, 5, 15];
        const before = await state(page);
        const fits = before.queue.filter((q) => q.placeable).map((q) => q.name);
        assert.ok(fits.length > 0, `a piece that fits: ${JSON.stringify(before.queue)}`);
        let held = null;
        for (let i = 0; i < 3 && !fits.includes(held); ++i) {
            await button(rightShoulder);
            held = (await until(page, 'a piece taken by the shoulder', (s) => s.held !== null && s.held !== held)).held;
        }
        assert.ok(fits.includes(held), `the shoulder should reach a piece that fits; it holds ${held}`);
        await button(dpadRight);
        await stick(-1);
        await button(A);
        await until(page, 'the piece dropped by A', (s) => s.held === null && s.score > before.score);
    });

    await step('Escape goes home from the game', async () => {
        await page.keyboard.press('Escape');
        await until(page, 'the home screen after Escape', showing('HomePanel'));
        await curtainDown(page);
    });

    await step('Share: the page\'s share sheet gets the picture, text and link; else the clipboard', async () => {
        // Chromium on Linux has no share sheet: stand-ins record what the game hands over.
        await page.evaluate(() => {
            const share = (d) => {
                window.shared = {text: d.text, url: d.url, files: (d.files || []).map((f) => [f.name, f.type, f.size])};
                return Promise.resolve();
            };
            Object.defineProperty(navigator, 'share', {configurable: true, value: share});
            Object.defineProperty(navigator, 'canShare', {configurable: true, value: () => true});
        });
        const button = await where(page, 'HomePanel/Share');
        await page.mouse.click(button.x, button.y);
        await page.waitForFunction(() => window.shared, {timeout: 10000, polling: 100});
        const shared = await page.evaluate(() => window.shared);
        assert.match(shared.text, /^Tessaline3D\n/, JSON.stringify(shared));
        // The store page of this very game, as the rate button opens it.
        assert.match(shared.url, /^https:\/\/.*id=com\.tessaline\.game$/, JSON.stringify(shared));
        assert.equal(shared.files.length, 1, JSON.stringify(shared));
        assert.deepEqual(shared.files[0].slice(0, 2), ['sharedImage.png', 'image/png']);
        assert.ok(shared.files[0][2] > 0, 'the picture has bytes');

        await page.evaluate(() => {
            delete navigator.share;
            const clipboard = {writeText: (t) => ((window.copied = t), Promise.resolve())};
            Object.defineProperty(navigator, 'clipboard', {configurable: true, value: clipboard});
        });
        await page.mouse.click(button.x, button.y);
        await page.waitForFunction(() => window.copied, {timeout: 10000, polling: 100});
        assert.equal(await page.evaluate(() => window.copied), shared.text + shared.url);
        const end = Date.now() + 5000;
        let message = null;
        while (message === null && Date.now() < end) {
            message = await run(page, 'text ServiceMessage/Text').catch(() => null);
            if (message === null) await new Promise((r) => setTimeout(r, 100));
        }
        assert.equal(message, 'Text and link copied to the clipboard.');
    });

    await step('with Ctrl the D key is the browser\'s bookmark, not the game\'s D', async () => {
        await page.evaluate(() => {
            window.keysLetGo = [];
            window.addEventListener('keydown', (e) => {
                if (e.key.length === 1)
                    window.keysLetGo.push(`${e.ctrlKey ? 'Ctrl+' : ''}${e.key}:${!e.defaultPrevented}`);
            });
        });
        await run(page, 'log');  // from here on
        const deleted = async () => (await run(page, 'log')).filter((l) => l === 'info: DeletData').length;
        await page.keyboard.down('Control');
        await page.keyboard.press('d');
        await page.keyboard.up('Control');
        await frames(page);
        assert.equal(await deleted(), 0, 'Ctrl+D emptied the saved game');
        await page.keyboard.press('D');  // a capital (Shift, Caps Lock): the game's D key, as on the desktop
        await frames(page);
        assert.equal(await deleted(), 1, 'a capital D is the game\'s D key');
        // The browser keeps its shortcut; the game's key is the game's alone.
        assert.deepEqual(await page.evaluate(() => window.keysLetGo), ['Ctrl+d:true', 'D:false']);
    });

    await step('the page can be installed: the manifest and its icons are served', async () => {
        const missing = await page.evaluate(async () => {
            const manifest = await (await fetch('manifest.webmanifest')).json();
            const bad = [];
            for (const icon of manifest.icons)
                if (!(await fetch(icon.src)).ok) bad.push(icon.src);
            return {bad, name: manifest.name, icons: manifest.icons.length};
        });
        assert.deepEqual(missing.bad, []);
        assert.ok(missing.icons >= 2);
        // What Chromium asks of a page before it offers to install it.
        const cdp = await page.createCDPSession();
        const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
        await cdp.detach();
        assert.deepEqual(installabilityErrors, []);
    });

    await step('a browser without WebGL 2 gets a message, not a broken page', async () => {
        const bare = await browser.newPage();
        watch(bare);
        await bare.evaluateOnNewDocument(() => {
            const real = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function(
                kind, ...rest) { return kind === 'webgl2' ? null : real.call(this, kind, ...rest); };
        });
        await bare.goto(server.url, {waitUntil: 'load'});
        const shown = await bare.evaluate(() => ({
                                              text: document.getElementById('status').textContent,
                                              loaded: !!document.querySelector('script[src="tessaline.js"]'),
                                          }));
        assert.match(shown.text, /WebGL 2/);
        assert.equal(shown.loaded, false, 'the game is not loaded where it cannot run');
        await bare.close();
    });

    await step('damaged preferences in IndexedDB: defaults, and the one line about it on the console', async () => {
        await page.evaluate(overwriteStored, '/data/config/prefs.json', '{"Tutorial": 1, "HighScore": ');
        const seen = gameConsole.length;
        const home = await open(page);
        assert.equal(home.highScore, 0);
        const lines = gameConsole.slice(seen).filter((l) => l.includes('prefs.json'));
        assert.deepEqual(lines, ['error: Preferences: /data/config/prefs.json is damaged; defaults apply']);
    });

    const helpers = {step, run, state, until, open, clickPlay, curtainDown, where, showing, watch, viewport, problems};
    await leaderboardSteps(browser, server, helpers);
    await onlineSteps(browser, server, helpers);

    await step('no error or warning in the console', async () => {
        assert.deepEqual(problems, []);
    });
} catch (e) {
    failed = true;
    console.error(`not ok - ${e.message}`);
    if (problems.length) console.error(problems.join('\n'));
} finally {
    await browser.close();
    await server.close();
}
process.exit(failed ? 1 : 0);
