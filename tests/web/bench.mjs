// The browser build against a minimal WebGL 2 page of ours built with the same toolchain, in
// the same headless Chromium: the time to the first frame (from the start of navigation, a
// fresh profile each time) and a frame's time during a drag, with the frame rate unlimited so
// that a frame takes what it costs. Prints both and their ratio; a benchmark, not a test.
// Usage: node bench.mjs GAME_SITE_DIR MINIMAL_SITE_DIR [RUNS [EARLIER_GAME_SITE_DIR]]
// With an earlier build of the game, its drag frames are measured in the same rounds, so that a
// change is compared with what it replaced on the same machine at the same moment.
import {launch, serve} from './harness.mjs';

const [gameDir, minimalDir, runsArg, earlierDir] = process.argv.slice(2);
if (!gameDir || !minimalDir) {
    console.error('usage: node bench.mjs GAME_SITE_DIR MINIMAL_SITE_DIR [RUNS [EARLIER_GAME_SITE_DIR]]');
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

// A drag's frames, each measured in a browser of its own: switching tabs in one browser left a
// tab brought back to the front without frames for minutes on a loaded machine. Both pages get
// the same mouse moves, back and forth over the board, so that both pay for the browser's
// handling of them; the minimal page heeds none.
// The game finds the board's corners (`where`); the minimal page is swept between the game's.
async function dragFrames(url, isGame, corners = null) {
    const browser = await launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
    try {
        const page = await browser.newPage();
        await page.setViewport(viewport);
        page.on('pageerror', (e) => console.log('page error:', e.message));
        let [a, b] = corners || [];
        let held = true;
        if (!isGame) {
            await page.goto(url);
            await page.waitForFunction(() => window.minimalReady, {polling: 100, timeout: 60000});
        } else {
            // A real game with a piece held.
            const run = (c) => page.evaluate((c) => window.tessaline.run(c), c);
            const ready = () =>
                page.waitForFunction(() => window.tessaline && window.tessaline.ready, {polling: 100, timeout: 60000});
            await page.goto(url);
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
            a = await at('1 1');
            b = await at('8 8');
            const name = JSON.parse(await run('state')).queue[0].name;
            const from = await at(`piece ${name}`);
            await page.mouse.move(from.x, from.y);
            await page.mouse.down();
            await run('frames 1');
            held = JSON.parse(await run('state')).held === name;
        }
        const sweep = async () => {
            const end = Date.now() + 1900;
            for (let i = 0; Date.now() < end; ++i) {
                const to = i % 2 ? a : b;
                await page.mouse.move(to.x, to.y, {steps: 20});
            }
        };
        return {ms: await frameTimes(page, 2, sweep), held, corners: [a, b]};
    } finally {
        await browser.close();
    }
}

const game = await serve(gameDir);
const minimal = await serve(minimalDir);
const earlier = earlierDir ? await serve(earlierDir) : null;
try {
    const browser = await launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
    const gameFirst = [], minimalFirst = [];
    try {
        for (let i = 0; i < runs; ++i) {
            minimalFirst.push(await firstFrame(browser, minimal.url));
            gameFirst.push(await firstFrame(browser, game.url));
        }
    } finally {
        await browser.close();
    }

    // Rounds of the pages one after the other, so that the machine's load falls on all alike.
    const gameFrames = [], minimalFrames = [], earlierFrames = [];
    let held = true;
    for (let round = 0; round < runs; ++round) {
        const now = await dragFrames(game.url, true);
        gameFrames.push(now.ms);
        held = held && now.held;
        minimalFrames.push((await dragFrames(minimal.url, false, now.corners)).ms);
        if (earlier) {
            const then = await dragFrames(earlier.url, true);
            earlierFrames.push(then.ms);
            held = held && then.held;
        }
    }
    const minimalFrame = median(minimalFrames);

    const show = (label, gameMs, floorMs, limit) => {
        const ratio = gameMs / floorMs;
        console.log(`${label}: game ${gameMs.toFixed(1)} ms, minimal page ${floorMs.toFixed(1)} ms, ratio ${
            ratio.toFixed(2)} (${ratio <= limit ? 'within' : 'beyond'} ${limit}x)`);
    };
    show(`first frame (median of ${runs})`, median(gameFirst), median(minimalFirst), 3);
    const rounds = `(median of ${runs} rounds)${held ? '' : ' (the piece was not held!)'}`;
    show(`frame during a drag ${rounds}`, median(gameFrames), minimalFrame, 2);
    if (earlier) show(`the earlier build's frame during a drag ${rounds}`, median(earlierFrames), minimalFrame, 2);
    const each = (xs) => xs.map((x) => x.toFixed(2)).join(' ');
    console.log(`rounds (ms): minimal page ${each(minimalFrames)}; game ${each(gameFrames)}${
        earlier ? `; earlier build ${each(earlierFrames)}` : ''}`);
} finally {
    await game.close();
    await minimal.close();
    if (earlier) await earlier.close();
}
