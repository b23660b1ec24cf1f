// The browser build against a minimal WebGL 2 page of ours built with the same toolchain, in
// the same headless Chromium: the time to the first frame (from the start of navigation, a
// fresh profile each time) and a frame's time during a drag, with the frame rate unlimited so
// that a frame takes what it costs. Prints both and their ratio; a benchmark, not a test.
// Then the same as a phone (see scripts/web-bench.sh): paced frames of a drag and of a clear
// under CPU throttling, first frames over a slow network and from the service worker's cache, and
// the memory of ten games in a row in one page.
// Usage: [ROWS=first,drag,phone,clear,network,memory] node bench.mjs GAME_SITE_DIR MINIMAL_SITE_DIR [RUNS [EARLIER_GAME_SITE_DIR]]
// With an earlier build of the game, its drag and clear frames are measured in the same rounds,
// so that a change is compared with what it replaced on the same machine at the same moment.
import fs from 'node:fs';
import path from 'node:path';

import {launch, playToTheEnd, serve} from './harness.mjs';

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

// The game's page with the tutorial done, and a real game begun from the home screen.
async function openRealGame(page, url, timeout) {
    const run = (c) => page.evaluate((c) => window.tessaline.run(c), c);
    const ready = () => page.waitForFunction(() => window.tessaline && window.tessaline.ready, {polling: 100, timeout});
    await page.goto(url);
    await ready();
    await run('pref Tutorial 1');
    await page.reload();
    await ready();
    await run('tap HomePanel/Play');
    await run('wait 2.2');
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
            await openRealGame(page, url, 60000);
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

// A phone: 390 x 844 at 3 device pixels per unit, with touch, its CPU emulated `rate` times
// slower than this machine's.
const phone = {width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
async function phonePage(browser, rate, context = null) {
    const page = await (context || browser).newPage();
    await page.setViewport(phone);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', {rate});
    await cdp.send('Performance.enable');
    return {page, cdp};
}

// Memory over a long session: games played to their end one after another in one page (each
// queued piece that fits tried cell by cell, by scripted play), the WebAssembly memory and the
// JS heap after a forced collection read after each game.
async function longSession(url, games) {
    const browser = await launch();
    try {
        const page = await browser.newPage();
        await page.setViewport(phone);
        const run = async (c) => {
            const line = await page.evaluate((c) => window.tessaline.run(c), c);
            return line ? JSON.parse(line) : null;
        };
        const start = async () => {
            await page.goto(url, {waitUntil: 'load'});
            await page.waitForFunction(() => window.tessaline && window.tessaline.ready, {timeout: 60000});
        };
        await start();
        await run('pref Tutorial 1');  // real games
        await start();
        await run('frames 90');
        await run('tap HomePanel/Play');
        await run('frames 150');
        const cdp = await page.createCDPSession();
        const sizes = [];
        for (let game = 1; game <= games; ++game) {
        const played = await page.evaluate(playToTheEnd);
            if (played.unfinished) throw new Error(`game ${game} did not end: ${JSON.stringify(played)}`);
            await run('frames 300');  // the game-over panel comes in
            // The inspector keeps the page's console messages (the game logs each move): the
            // bench's own weight, not the page's.
            await cdp.send('Runtime.discardConsoleEntries');
            await cdp.send('HeapProfiler.collectGarbage');
            const heap = await cdp.send('Runtime.getHeapUsage');
            sizes.push({wasm: await page.evaluate(() => HEAP8.buffer.byteLength), js: heap.usedSize});
            for (let tries = 0; tries < 20; ++tries) {
                const s = await run('state');
                if (s.panels.length === 1 && s.panels[0] === 'GamePlayPanel' && s.score === 0 && s.queue.length) break;
                if (s.panels.includes('GameOverPanel')) await run('tap GameOverPanel/Restart').catch(() => {});
                await run('frames 60');
            }
            await run('frames 150');
        }
        return sizes;
    } finally {
        await browser.close();
    }
}

// The CPU time of the browser's GPU process so far, in seconds (DevTools names it "GPU").
async function gpuSeconds(browser) {
    const cdp = await browser.target().createCDPSession();
    const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
    await cdp.detach();
    return processInfo.filter((p) => p.type.toLowerCase() === 'gpu').reduce((sum, p) => sum + p.cpuTime, 0);
}

// A phone's browser: WebGL and the compositor in a GPU process of their own (on SwiftShader
// here), so that the throttled page pays only for what a phone's CPU does; composited in
// software, the page's own process drew 1170 x 2532 pixels a frame at the throttled speed.
const phoneBrowser = () => launch([], {gpuProcess: true});

// A real game on a phone page, past the tutorial, its board showing; `at` gives a cell's or a
// queued piece's place in CSS pixels.
async function phoneGame(page, url) {
    const run = async (c) => {
        const line = await page.evaluate((c) => window.tessaline.run(c), c);
        return line ? JSON.parse(line) : null;
    };
    await openRealGame(page, url, 120000);
    const r = phone.deviceScaleFactor;
    const at = async (what) => {
        const p = await run(`where ${what}`);
        return {x: p.x / r, y: p.y / r};
    };
    return {run, at};
}

// Paced frames (requestAnimationFrame at the display's rate) for `ms` while `during` runs: the
// frame intervals, and the CPU time per frame of the page's main thread (DevTools' TaskDuration,
// which throttling stretches as a phone's slower CPU would) and of the GPU process.
async function pacedFrames(browser, page, cdp, ms, during) {
    const metrics = async () => {
        const all = (await cdp.send('Performance.getMetrics')).metrics;
        return ['TaskDuration', 'ThreadTime'].map((k) => all.find((m) => m.name === k).value);
    };
    const [task0, thread0] = await metrics(), gpu0 = await gpuSeconds(browser);
    const collecting = page.evaluate((ms) => new Promise((resolve) => {
        const stamps = [];
        const end = performance.now() + ms;
        function tick(t) {
            stamps.push(t);
            if (t < end)
                requestAnimationFrame(tick);
            else
                resolve(stamps.slice(1).map((s, i) => s - stamps[i]));
        }
        requestAnimationFrame(tick);
    }), ms);
    collecting.catch(() => {});  // a failure below is the one reported
    await during();
    const intervals = await collecting;
    const [task1, thread1] = await metrics(), gpu1 = await gpuSeconds(browser);
    const n = intervals.length;
    return {
        intervals,
        ms: median(intervals),
        longest: Math.max(...intervals),
        pageCpu: ((task1 - task0) * 1000) / n,
        pageThread: ((thread1 - thread0) * 1000) / n,
        gpuCpu: ((gpu1 - gpu0) * 1000) / n,
    };
}

// Paced frames during a touch drag over the board, back and forth between its corners.
async function pacedDrag(url, isGame, rate, corners = null) {
    const browser = await phoneBrowser();
    try {
        const {page, cdp} = await phonePage(browser, rate);
        let [a, b] = corners || [];
        let held = true;
        if (!isGame) {
            await page.goto(url);
            await page.waitForFunction(() => window.minimalReady, {polling: 100, timeout: 120000});
            await page.touchscreen.touchStart(a.x, a.y);  // the same finger on the glass as the game's
        } else {
            const {run, at} = await phoneGame(page, url);
            a = await at('1 1');
            b = await at('8 8');
            const name = (await run('state')).queue[0].name;
            const from = await at(`piece ${name}`);
            await page.touchscreen.touchStart(from.x, from.y);
            await run('frames 1');
            held = (await run('state')).held === name;
        }
        const sweep = async () => {
            const end = Date.now() + 2900;
            for (let i = 0; Date.now() < end; ++i) {
                const to = i % 2 ? a : b;
                for (let k = 1; k <= 10; ++k) await page.touchscreen.touchMove(to.x, to.y);
            }
        };
        const f = await pacedFrames(browser, page, cdp, 3000, sweep);
        return {...f, held, corners: [a, b]};
    } finally {
        await browser.close();
    }
}

// How long a clear's frames are measured: the cells' clip (0.3 s) and their bursts' particles
// (0.55 s) from the drop.
const clearMs = 650;

// Paced frames from the drop of a piece that completes a row and a column: the game, its
// first queued piece held over the board's middle, the cells it would fill read from its shadow;
// the saved game then given the rest of the first of those rows and columns and loaded, and
// the piece dropped there by touch. The board page gets the same touch, put down and lifted.
async function pacedClear(url, isGame, rate, spot = null) {
    const browser = await phoneBrowser();
    try {
        const {page, cdp} = await phonePage(browser, rate);
        const settle = () => new Promise((r) => setTimeout(r, 400));
        let cleared = true;
        let [from, to] = spot || [];
        if (!isGame) {
            await page.goto(url);
            await page.waitForFunction(() => window.minimalReady, {polling: 100, timeout: 120000});
            await page.touchscreen.touchStart(to.x, to.y);
        } else {
            const {run, at} = await phoneGame(page, url);
            const name = (await run('state')).queue[0].name;
            from = await at(`piece ${name}`);
            to = await at('4 4');
            const drag = async (a, b) => {
                for (let k = 1; k <= 10; ++k)
                    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * k) / 10, a.y + ((b.y - a.y) * k) / 10);
            };
            await page.touchscreen.touchStart(from.x, from.y);
            await drag(from, to);
            await settle();
            const cells = [];
            (await run('state')).shadows.forEach((line, r) => [...line].forEach((v, c) => v !== '0' && cells.push([r, c])));
            await drag(to, from);  // back to the queue: nothing placed
            await page.touchscreen.touchEnd();
            await settle();
            if (!cells.length) throw new Error('the held piece cast no shadow on the board');
            const row = Math.min(...cells.map(([r]) => r)), column = Math.min(...cells.map(([, c]) => c));
            const covered = (r, c) => cells.some(([pr, pc]) => pr === r && pc === c);
            await run('key s');
            await run('frames 2');
            await page.evaluate((row, column, cells) => {
                const file = '/data/GameData.txt';
                const game = JSON.parse(FS.readFile(file, {encoding: 'utf8'}));
                for (let r = 0; r < 8; ++r)
                    for (let c = 0; c < 8; ++c)
                        if ((r === row || c === column) && !cells.some(([pr, pc]) => pr === r && pc === c))
                            game.blockData[8 * c + r] = {blockStatus: 1, materialID: (r + c) % 4};
                FS.writeFile(file, JSON.stringify(game) + '\n');
            }, row, column, cells);
            await run('key l');
            await run('frames 2');
            const board = (await run('state')).board;
            for (let i = 0; i < 8; ++i)
                if ((board[row][i] === '1') === covered(row, i) || (board[i][column] === '1') === covered(i, column))
                    throw new Error(`the loaded board does not wait for the piece: ${JSON.stringify(board)}`);
            await page.touchscreen.touchStart(from.x, from.y);
            await drag(from, to);
            await settle();
            const before = await run('state');
            if (before.held !== name) throw new Error(`piece ${name} is not held: ${before.held}`);
            spot = [from, to];
            const f = await pacedFrames(browser, page, cdp, clearMs, () => page.touchscreen.touchEnd());
            const after = (await run('state')).board;
            cleared = [...after[row]].every((v) => v === '0') && after.every((line) => line[column] === '0');
            return {...f, cleared, spot};
        }
        await settle();
        const f = await pacedFrames(browser, page, cdp, clearMs, () => page.touchscreen.touchEnd());
        return {...f, cleared, spot};
    } finally {
        await browser.close();
    }
}

// The first frame of a cold load over a slow phone network, then of a start from the service
// worker's cache with the same network, in milliseconds from the start of navigation.
async function slowNetworkFirstFrames(url, rate) {
    const browser = await phoneBrowser();
    try {
        const context = await browser.createBrowserContext();
        const {page, cdp} = await phonePage(browser, rate, context);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions',
                       {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8});
        const mark = async () => {
            await page.waitForFunction(() => performance.getEntriesByName('first-frame').length > 0,
                                       {timeout: 300000, polling: 100});
            return page.evaluate(() => performance.getEntriesByName('first-frame')[0].startTime);
        };
        await page.goto(url, {timeout: 300000});
        const cold = await mark();
        await page.waitForFunction(async () => {
            const r = await navigator.serviceWorker.getRegistration();
            return r && r.active && r.active.state === 'activated' && (await caches.keys()).length === 1;
        }, {timeout: 300000, polling: 500});
        await page.goto(url, {timeout: 300000});
        const cached = await mark();
        const controlled = await page.evaluate(() => !!navigator.serviceWorker.controller);
        await context.close();
        return {cold, cached, controlled};
    } finally {
        await browser.close();
    }
}

const game = await serve(gameDir);
const minimal = await serve(minimalDir);
const earlier = earlierDir ? await serve(earlierDir) : null;
// The floor for a drag's and a clear's frames: the board, its cubes, the queue, a held piece
// moving each frame, its shadow and the interface, drawn plainly (bench/web/SceneWebGl.cpp),
// beside the first frame's one-triangle page.
const board = new URL('scene.html', minimal.url).href;
// ROWS=first,drag,phone,clear,network,memory (any of them) measures only those.
const rows = new Set((process.env.ROWS || 'first,drag,phone,clear,network,memory').split(','));
const show = (label, gameMs, floorMs, limit, floor = 'minimal page') => {
    const ratio = gameMs / floorMs;
    console.log(`${label}: game ${gameMs.toFixed(1)} ms, ${floor} ${floorMs.toFixed(1)} ms, ratio ${
        ratio.toFixed(2)} (${ratio <= limit ? 'within' : 'beyond'} ${limit}x)`);
};
try {
    if (rows.has('first')) {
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
        show(`first frame (median of ${runs})`, median(gameFirst), median(minimalFirst), 3);
    }

    if (rows.has('drag')) {
        // Rounds of the pages one after the other, so that the machine's load falls on all alike.
        const gameFrames = [], minimalFrames = [], earlierFrames = [];
        let held = true;
        for (let round = 0; round < runs; ++round) {
            const now = await dragFrames(game.url, true);
            gameFrames.push(now.ms);
            held = held && now.held;
            minimalFrames.push((await dragFrames(board, false, now.corners)).ms);
            if (earlier) {
                const then = await dragFrames(earlier.url, true);
                earlierFrames.push(then.ms);
                held = held && then.held;
            }
        }
        const minimalFrame = median(minimalFrames);
        const rounds = `(median of ${runs} rounds)${held ? '' : ' (the piece was not held!)'}`;
        show(`frame during a drag ${rounds}`, median(gameFrames), minimalFrame, 2, 'board page');
        if (earlier) show(`the earlier build's frame during a drag ${rounds}`, median(earlierFrames), minimalFrame, 2, 'board page');
        const each = (xs) => xs.map((x) => x.toFixed(2)).join(' ');
        console.log(`drag rounds (ms): board page ${each(minimalFrames)}; game ${each(gameFrames)}${
            earlier ? `; earlier build ${each(earlierFrames)}` : ''}`);
    }

    // A phone's CPU: paced frames of a touch drag and of a clear under CPU throttling, against
    // the board page under the same throttling in the same rounds. The frame interval waits for
    // the GPU process, which draws on this machine's CPU at its own speed (SwiftShader: a phone
    // draws on its GPU); the page's main thread per frame is what the throttled phone's CPU
    // spends, and what the 16.7 ms of a 60 Hz frame is judged by.
    const phoneRows = [['phone', 'drag', pacedDrag, 'held', 'the piece was not held!'],
                       ['clear', 'clear', pacedClear, 'cleared', 'the lines were not cleared!']];
    for (const [row, what, measure, ok, notOk] of phoneRows) {
        if (!rows.has(row)) continue;
        for (const rate of [1, 4, 6]) {
            const g = [], f = [], e = [];
            for (let round = 0; round < Math.max(1, Math.ceil(runs / 2)); ++round) {
                const now = await measure(game.url, true, rate);
                g.push(now);
                f.push(await measure(board, false, rate, what === 'drag' ? now.corners : now.spot));
                if (earlier) e.push(await measure(earlier.url, true, rate));
            }
            const pick = (xs, k) => median(xs.map((x) => x[k]));
            const fm = pick(f, 'ms'), fp = pick(f, 'pageCpu');
            const report = (name, xs) => {
                const good = xs.every((x) => x[ok]) ? '' : ` (${notOk})`;
                const head = `phone ${rate}x CPU (390x844x3, touch), ${name}${what}${good}`;
                const gm = pick(xs, 'ms'), gp = pick(xs, 'pageCpu');
                if (rate === 1) {
                    // Unthrottled, the main thread's own CPU time, which another program's load on
                    // this machine leaves as it is (throttling spins the thread, so it has none).
                    const gt = pick(xs, 'pageThread'), ft = pick(f, 'pageThread');
                    console.log(`${head}, main thread's CPU time per frame: game ${gt.toFixed(2)} ms, board page ${
                        ft.toFixed(2)} ms, ratio ${(gt / ft).toFixed(2)} (${gt / ft <= 2 ? 'within' : 'beyond'} 2x); 4 times that ${
                        (4 * gt).toFixed(1)} ms (${4 * gt <= 16.7 ? 'within' : 'beyond'} 16.7 ms)`);
                    return;
                }
                console.log(`${head}, paced frame interval: game ${gm.toFixed(1)} ms, board page ${fm.toFixed(1)} ms, ratio ${
                    (gm / fm).toFixed(2)} (${gm / fm <= 2 ? 'within' : 'beyond'} 2x); the longest ${pick(xs, 'longest').toFixed(1)} ms (board page ${
                    pick(f, 'longest').toFixed(1)})`);
                console.log(`${head}, page's main thread per frame: game ${gp.toFixed(1)} ms, board page ${fp.toFixed(1)} ms, ratio ${
                    (gp / fp).toFixed(2)} (${gp / fp <= 2 ? 'within' : 'beyond'} 2x${
                    rate === 4 ? `; ${gp <= 16.7 ? 'within' : 'beyond'} 16.7 ms` : ''})`);
                console.log(`${head}, GPU process per frame (SwiftShader, unthrottled): game ${pick(xs, 'gpuCpu').toFixed(1)} ms, board page ${
                    pick(f, 'gpuCpu').toFixed(1)} ms`);
            };
            report('', g);
            if (earlier) report("the earlier build's ", e);
        }
    }

    if (rows.has('network')) {
        // A phone's network: 1.6 Mbit/s with 150 ms of latency, at 4x CPU.
        const siteBytes = fs.readdirSync(gameDir).reduce((sum, name) => sum + fs.statSync(path.join(gameDir, name)).size, 0);
        const downloadMs = (siteBytes * 8) / 1.6e6 * 1000;
        const net = await slowNetworkFirstFrames(game.url, 4);
        console.log(`phone first frame, cold over 1.6 Mbit/s 150 ms (4x CPU): ${net.cold.toFixed(0)} ms, the site's download ${
            downloadMs.toFixed(0)} ms, ratio ${(net.cold / downloadMs).toFixed(2)} (${net.cold / downloadMs <= 1.5 ? 'within' : 'beyond'} 1.5x)`);
        console.log(`phone first frame from the service worker's cache (4x CPU): ${net.cached.toFixed(0)} ms (${
            net.cached <= 1000 ? 'within' : 'beyond'} 1 s)${net.controlled ? '' : ' (the page was not served by the worker!)'}`);
    }

    if (rows.has('memory')) {
        // Memory: ten games in a row in one page, game 1 to game 10.
        const sizes = await longSession(game.url, 10);
        const [one, ten] = [sizes[0], sizes[sizes.length - 1]];
        const growth = (a, b) => ((b / a - 1) * 100);
        for (const [label, k] of [['WebAssembly memory', 'wasm'], ['JS heap', 'js']])
            console.log(`ten games in one page, ${label} after game 1 and game 10: ${one[k]} -> ${ten[k]} bytes, ${
                growth(one[k], ten[k]) >= 0 ? '+' : ''}${growth(one[k], ten[k]).toFixed(1)} % (${
                growth(one[k], ten[k]) <= 10 ? 'within' : 'beyond'} 10 %)`);
    }
} finally {
    await game.close();
    await minimal.close();
    if (earlier) await earlier.close();
}
