// The browser build against a minimal WebGL 2 page of ours built with the same toolchain, in
// the same headless Chromium: the time to the first frame (from the start of navigation, a
// fresh profile each time) and a frame's time during a drag, with the frame rate unlimited so
// that a frame takes what it costs. Prints both and their ratio; a benchmark, not a test.
// Usage: node bench.mjs GAME_SITE_DIR MINIMAL_SITE_DIR [RUNS]
import {launch, serve} from './harness.mjs';

const [gameDir, minimalDir, runsArg] = process.argv.slice(2);
if (!gameDir || !minimalDir) {
    console.error('usage: node bench.mjs GAME_SITE_DIR MINIMAL_SITE_DIR [RUNS]');
    process.exit(2);
}
const runs = Number(runsArg || 5);
const viewport = {
    width: 405,
    height: 720,
    deviceScaleFactor: 2
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Milliseconds from the start of navigation to the page's 'first-frame' mark.
async function firstFrame(browser, url) {
    const context = await browser.createBrowserContext();  // nothing cached from a run before
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => performance.getEntriesByName('first-frame').length > 0, {timeout: 60000});
    const ms = await page.evaluate(() => performance.getEntriesByName('first-frame')[0].startTime);
    await context.close();
    return ms;
}

// The page's frame intervals over `seconds`, while `during` runs (a drag), in milliseconds.
async function frameTimes(page, seconds, during = async () => {}) {
    const collecting = page.evaluate(
        (seconds) => new Promise((resolve) => {
            const stamps = [];
            const end = performance.now() + seconds * 1000;
            function tick(t) {
                stamps.push(t);
                if (t < end)
                    requestAnimationFrame(tick);
                else
                    resolve(stamps.slice(1).map((s, i) => s - stamps[i]));
            }
            requestAnimationFrame(tick);
        }),
        seconds);
    await during();
    return median(await collecting);
}

const browser = await launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
const game = await serve(gameDir);
const minimal = await serve(minimalDir);
try {
    const gameFirst = [], minimalFirst = [];
    for (let i = 0; i < runs; ++i) {
        minimalFirst.push(await firstFrame(browser, minimal.url));
        gameFirst.push(await firstFrame(browser, game.url));
    }

    // The game set up once: a real game with a piece to drag.
    const page = await (await browser.createBrowserContext()).newPage();
    await page.setViewport(viewport);
    const run = (c) => page.evaluate((c) => window.tessaline.run(c), c);
    const ready = () => page.waitForFunction(() => window.tessaline && window.tessaline.ready, {timeout: 60000});
    await page.goto(game.url);
    await ready();
    await run('pref Tutorial 1');
    await page.reload();
    await ready();
    await run('tap HomePanel/Play');
    await run('wait 2.2');
    const at = async (what) => {
        const p = JSON.parse(await run(`where ${what}`));
        return {x: p.x / viewport.deviceScaleFactor, y: p.y / viewport.deviceScaleFactor};
    };
    const a = await at('1 1'), b = await at('8 8');

    // Back and forth over the board for as long as the frames are counted; the minimal page gets
    // the same moves, so that both pay for the browser's handling of them.
    const sweep = async (target) => {
        const end = Date.now() + 1900;
        for (let i = 0; Date.now() < end; ++i) {
            const to = i % 2 ? a : b;
            await target.mouse.move(to.x, to.y, {steps: 20});
        }
    };

    // Rounds of the two, one after the other, so that the machine's load falls on both alike.
    // Only the page in front draws: the game's page is hidden (and paused) while the minimal
    // page is measured, and its drag starts anew each round.
    const gameFrames = [], minimalFrames = [];
    let held = true;
    for (let round = 0; round < runs; ++round) {
        const floor = await page.browserContext().newPage();
        await floor.setViewport(viewport);
        floor.on('pageerror', (e) => console.log('minimal page error:', e.message));
        await floor.goto(minimal.url);
        await floor.bringToFront();
        await floor.waitForFunction(() => window.minimalReady, {polling: 100, timeout: 60000});
        minimalFrames.push(await frameTimes(floor, 2, () => sweep(floor)));  // the same moves, unheeded
        await floor.close();
        await page.bringToFront();
        await run('wait 0.5');
        const name = JSON.parse(await run('state')).queue[0].name;
        const from = await at(`piece ${name}`);
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await run('frames 1');
        held = held && JSON.parse(await run('state')).held === name;
        gameFrames.push(await frameTimes(page, 2, () => sweep(page)));
        // Let go off the board, over the queue, so that the piece goes back and the board stays empty.
        await page.mouse.move(from.x, from.y);
        await page.mouse.up();
    }
    const gameFrame = median(gameFrames), minimalFrame = median(minimalFrames);

    const show = (label, gameMs, floorMs, limit) => {
        const ratio = gameMs / floorMs;
        console.log(`${label}: game ${gameMs.toFixed(1)} ms, minimal page ${floorMs.toFixed(1)} ms, ratio ${
            ratio.toFixed(2)} (${ratio <= limit ? 'within' : 'beyond'} ${limit}x)`);
    };
    show(`first frame (median of ${runs})`, median(gameFirst), median(minimalFirst), 3);
    show(
        `frame during a drag (median of ${runs} rounds)${held ? '' : ' (the piece was not held!)'}`, gameFrame,
        minimalFrame, 2);
} finally {
    await browser.close();
    await game.close();
    await minimal.close();
}
