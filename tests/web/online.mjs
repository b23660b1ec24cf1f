// The browser's leaderboards: the page's own board when no score service is named, and the
// real score service (a real redis-server and our real tessaline-leaderboard, started here on
// free ports) when one is. Steps of browser-test.mjs, in a file of their own.
import assert from 'node:assert/strict';
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');

// Runs in the page: one whole game played by scripted drags, each queued piece that fits tried
// with the pointer on every cell until one takes it, until none fits.
function playToTheEnd() {
    const run = (c) => {
        const line = window.tessaline.run(c);
        return line ? JSON.parse(line) : null;
    };
    const ground = (r, c) => `${(1.5 * c + 0.2).toFixed(2)} ${(1.65 * r + 0.3 - 2.2).toFixed(2)}`;
    let placed = 0;
    for (let turn = 0; turn < 400; ++turn) {
        const s = run('state');
        if (s.isGameOver) return {placed, score: s.score};
        let took = false;
        for (const piece of s.queue.filter((q) => q.placeable)) {
            for (let r = -2; r < 10 && !took; ++r) {
                for (let c = -2; c < 10 && !took; ++c) {
                    run(`down piece ${piece.name}`);
                    run('frames 2');
                    run(`move ${ground(r, c)}`);
                    run('frames 2');
                    run('up');
                    run('frames 30');
                    const after = run('state');
                    if (after.score > s.score) took = true;
                    else if (after.isGameOver) return {placed, score: after.score};
                }
            }
            if (took) break;
        }
        if (took) ++placed;
        else run('frames 120');  // nothing fits: the game sees it and ends
    }
    return {placed, unfinished: run('state')};
}

// Runs in the page: the text of one of the game's files as IndexedDB holds it, or null.
function readStored(key) {
    return new Promise((resolve, reject) => {
        const opening = indexedDB.open('/data');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
            const t = opening.result.transaction(['FILE_DATA'], 'readonly');
            const got = t.objectStore('FILE_DATA').get(key);
            got.onsuccess = () => resolve(got.result ? new TextDecoder().decode(got.result.contents) : null);
            got.onerror = () => reject(got.error);
        };
    });
}

// Polls `read` until `ok` holds of what it gives; fails with the last value seen.
async function waitFor(what, read, ok, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    let last;
    while (Date.now() < end) {
        last = await read();
        if (ok(last)) return last;
        await new Promise((r) => setTimeout(r, 100));
    }
    assert.fail(`${what}: not within ${seconds} s; last ${JSON.stringify(last)}`);
}

// The helpers of browser-test.mjs that these steps use: {step, run, state, until, open, clickPlay,
// curtainDown, where, showing, watch, viewport}.
export async function leaderboardSteps(browser, site, t) {
    await t.step('no score service: the leaderboard button shows the page\'s own board, kept in IndexedDB',
                 async () => {
        const page = await browser.newPage();
        t.watch(page);
        await page.setViewport(t.viewport);
        await t.open(page, site.url);
        await t.run(page, 'pref Tutorial 1');  // the tutorial done: a real game
        await t.open(page, site.url);
        await t.clickPlay(page);
        const played = await page.evaluate(playToTheEnd);
        assert.ok(!played.unfinished && played.placed >= 3, JSON.stringify(played));
        await t.until(page, 'the game-over panel', t.showing('GameOverPanel'));
        const best = (await t.state(page)).highScore;
        const board = await waitFor('the report on the page\'s board', () => t.run(page, 'leaderboard'),
                                    (b) => b.players.length === 1);
        assert.equal(board.signedIn, true);
        assert.deepEqual(board.players.map((p) => [p.player, p.best, p.reports]), [['Player', best, 1]]);
        // The game-over panel's leaderboard button, pressed with the mouse: the board over the game.
        await t.curtainDown(page);
        const button = await t.where(page, 'GameOverPanel/Leaderboard');
        await page.mouse.click(button.x, button.y);
        const row = await waitFor('the board over the game', async () => {
            try {
                return await t.run(page, 'text LeaderboardOverlay/Card/LocalRow/Best');
            } catch (e) {
                return null;  // not shown yet
            }
        }, (text) => text !== null);
        assert.equal(row, String(best));
        assert.match(await t.run(page, 'text LeaderboardOverlay/Card/LocalRow/Name'), /^1\. Player/);
        // Kept where the saved game is: IndexedDB has it, and the next load reads it.
        const stored = JSON.parse(await page.evaluate(readStored, '/data/leaderboard.json'));
        assert.equal(stored.boards.tessaline_best_score.players.Player.best, best);
        await t.open(page, site.url);
        const again = await t.run(page, 'leaderboard');
        assert.deepEqual(again.players.map((p) => [p.player, p.best]), [['Player', best]]);
        await page.close();
    });
}
