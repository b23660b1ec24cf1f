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

import {playToTheEnd} from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');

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

// A free port of 127.0.0.1, for a program that must come back on the same one.
function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const {port} = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

// Our service as the build made it: the one named by TESSALINE_LEADERBOARD, else the test
// script's build, else the developer's.
function serviceBinary() {
    const found = [process.env.TESSALINE_LEADERBOARD, path.join(root, 'build-test/server/tessaline-leaderboard'),
                   path.join(root, 'build/server/tessaline-leaderboard')].find((f) => f && fs.existsSync(f));
    assert.ok(found, 'tessaline-leaderboard is not built (cmake --build build, or TESSALINE_LEADERBOARD=PATH)');
    return found;
}

function onPath(program) {
    try {
        execFileSync('sh', ['-c', `command -v ${program}`], {stdio: 'ignore'});
        return true;
    } catch (e) {
        return false;
    }
}

// A real redis-server with the shipped configuration on a Unix socket in a temporary directory,
// and our service on a port of 127.0.0.1 in front of it, letting in pages from `origin`.
class ScoreService {
    constructor(origin) {
        this.origin = origin;
        this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaline-scores-'));
        this.socket = path.join(this.dir, 'redis.sock');
        fs.writeFileSync(path.join(this.dir, 'key'), 'a key for the browser test, 32 bytes or more: 0123456789',
                         {mode: 0o600});
    }
    async start() {
        this.redis = spawn('redis-server', [
            path.join(root, 'dist/tessaline-leaderboard-redis.conf'), '--unixsocket', this.socket, '--dir', this.dir,
            '--supervised', 'no', '--port', '0', '--save', ''
        ], {stdio: ['ignore', fs.openSync(path.join(this.dir, 'redis.log'), 'w'), 'inherit']});
        await waitFor('redis-server', () => this.redisCli(['PING']).catch(() => ''), (out) => out.trim() === 'PONG');
        this.port = await freePort();
        this.url = `http://127.0.0.1:${this.port}`;
        await this.startService();
    }
    async startService() {
        const log = fs.openSync(path.join(this.dir, 'service.log'), 'a');
        this.service = spawn(serviceBinary(), [
            '--port', String(this.port), '--redis', `unix:${this.socket}`, '--key-file', path.join(this.dir, 'key'),
            '--origin', this.origin
        ], {stdio: ['ignore', log, log]});
        await waitFor('tessaline-leaderboard', () => this.get('/v1/boards/all').catch(() => null), (b) => b !== null);
    }
    async stopService() {
        await stop(this.service);
        this.service = null;
    }
    async close() {
        await stop(this.service);
        await stop(this.redis);
        fs.rmSync(this.dir, {recursive: true, force: true});
    }
    async get(route, secret) {
        const answer = await fetch(this.url + route, {headers: secret ? {Authorization: `Bearer ${secret}`} : {}});
        if (!answer.ok) throw new Error(`${route}: ${answer.status} ${await answer.text()}`);
        return answer.json();
    }
    redisCli(args) {
        return new Promise((resolve, reject) => {
            const cli = spawn('redis-cli', ['-s', this.socket, ...args]);
            let out = '';
            cli.stdout.on('data', (d) => (out += d));
            cli.on('error', reject);
            cli.on('close', (code) => (code === 0 ? resolve(out) : reject(new Error(`redis-cli ${args}: ${code}`))));
        });
    }
}

// Ends a program this test started, by its own id, and waits until it is gone.
function stop(child) {
    if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
    return new Promise((resolve) => {
        child.once('exit', resolve);
        child.kill('SIGTERM');
    });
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
        // The games of the steps before went on this board too.
        const mine = (b) => b.players.find((p) => p.player === 'Player') || {reports: 0, best: 0};
        const reports = (b) => mine(b).reports;
        const earlier = mine(await t.run(page, 'leaderboard'));
        const before = earlier.reports;
        await t.clickPlay(page);
        const played = await page.evaluate(playToTheEnd);
        assert.ok(!played.unfinished && played.placed >= 3, JSON.stringify(played));
        await t.until(page, 'the game-over panel', t.showing('GameOverPanel'));
        // The stored best is what is reported; the board keeps the best of every report (the
        // preferences of the steps before may have been reset below it).
        const best = Math.max(earlier.best, (await t.state(page)).highScore);
        const board = await waitFor('the report on the page\'s board', () => t.run(page, 'leaderboard'),
                                    (b) => reports(b) === before + 1);
        assert.equal(board.signedIn, true);
        assert.deepEqual(board.players.map((p) => [p.player, p.best]), [['Player', best]]);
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
        assert.deepEqual(stored.boards.tessaline_best_score.players.Player,
                         {best, date: board.players[0].date, reports: before + 1});
        await t.open(page, site.url);
        const again = await t.run(page, 'leaderboard');
        assert.deepEqual(again.players.map((p) => [p.player, p.best]), [['Player', best]]);
        await page.close();
    });
}

// The whole path in the browser against the real service: joined, a real game played to its end
// on the service's seed, and the board lists its score under the player's name and rank; then,
// with the service stopped, the next game's submission waits in IndexedDB and goes at the game
// after it, counted once.
export async function onlineSteps(browser, site, t) {
    if (!onPath('redis-server') || !onPath('redis-cli')) {
        assert.notEqual(process.env.CI, 'true', 'redis-server is missing (scripts/deps.sh installs it)');
        console.log('ok - # SKIP the online board: redis-server is not installed (scripts/deps.sh installs it)');
        return;
    }
    const origin = site.url.replace(/\/$/, '');
    const service = new ScoreService(origin);
    try {
        await service.start();
        await onlineBoard(browser, site, service, t);
    } finally {
        await service.close();
    }
}

async function onlineBoard(browser, site, service, t) {
    const page = await browser.newPage();
    t.watch(page);
    await page.setViewport(t.viewport);
    const url = `${site.url}?leaderboard=${encodeURIComponent(service.url)}`;
    const online = async () => (await t.run(page, 'leaderboard')).online;
    const usedGames = async () => (await service.redisCli(['--scan', '--pattern', 'game:*'])).split('\n').filter(Boolean);
    let firstScore = null;
    const stored = async () => {
        const text = await page.evaluate(readStored, '/data/online.json');
        return text ? JSON.parse(text).services[service.url] : null;
    };

    await t.step('the online board: joined from the page, a game\'s score is on it with the name and rank', async () => {
        await t.open(page, url);
        await t.run(page, 'pref Tutorial 1');
        await t.open(page, url);
        assert.equal((await online()).address, service.url);
        // The leaderboard button asks first; the name typed with the page's keyboard.
        const button = await t.where(page, 'HomePanel/Leaderboard');
        await page.mouse.click(button.x, button.y);
        await waitFor('the join prompt', () => t.run(page, 'inspect JoinPrompt').catch(() => null),
                      (p) => p && p.active);
        // The suggested name cleared and another typed, with the page's own keyboard.
        const field = await t.where(page, 'JoinPrompt/Name');
        await page.mouse.click(field.x, field.y);
        for (let i = 0; i < 20; ++i) await page.keyboard.press('Backspace');
        await page.keyboard.type('Ada Lovelace');
        const join = await t.where(page, 'JoinPrompt/Join');
        await page.mouse.click(join.x, join.y);
        await waitFor('joined', online, (o) => o.joined && o.name === 'Ada Lovelace');
        const creds = await stored();
        assert.ok(creds && creds.credentials && creds.credentials.secret, 'the secret is kept in IndexedDB');
        // A seed comes for the next game ahead of its start; the board closed, the game played.
        await page.keyboard.press('Escape');
        await t.until(page, 'the home screen', t.showing('HomePanel'));
        await t.clickPlay(page);
        const played = await page.evaluate(playToTheEnd);
        assert.ok(!played.unfinished && played.placed >= 3, JSON.stringify(played));
        await t.until(page, 'the game-over panel', t.showing('GameOverPanel'));
        // The game's own score: the service counts what the moves make, not the best this
        // browser kept from the games before.
        firstScore = played.score;
        const board = await waitFor('the score on the service\'s board', () => service.get('/v1/boards/all'),
                                    (b) => b.total === 1);
        assert.deepEqual(board.entries.map((e) => [e.rank, e.name, e.score]), [[1, 'Ada Lovelace', firstScore]]);
        const me = await waitFor('the page\'s rank', online, (o) => o.rank && o.rank.all === 1);
        assert.equal(me.queued, 0);
        assert.equal((await usedGames()).length, 1);
    });

    await t.step('the service stopped: the next game waits in IndexedDB and goes at the game after it', async () => {
        // While the service is down the browser says of each request that it found no one; the
        // page cannot keep it from saying so. Only those lines, for the service's address, go.
        const downFrom = t.problems.length;
        const downAt = Date.now();
        await service.stopService();
        await t.run(page, 'tap GameOverPanel/Restart');
        await t.until(page, 'the next game', (s) => t.showing('GamePlayPanel')(s) && s.score === 0);
        await t.curtainDown(page);
        const played = await page.evaluate(playToTheEnd);
        assert.ok(!played.unfinished, JSON.stringify(played));
        await t.until(page, 'the game-over panel', t.showing('GameOverPanel'));
        const waiting = await waitFor('the submission kept', stored, (s) => s && s.queue.length === 1);
        assert.equal(JSON.parse(waiting.queue[0].body).score, played.score);
        // Its try and back-off are kept with it, for a reload to keep to.
        assert.equal(waiting.queue[0].attempts, 1);
        assert.ok(waiting.queue[0].nextTry >= downAt + 2000, JSON.stringify(waiting.queue[0]));
        assert.equal((await online()).queued, 1);
        await service.startService();
        const said = t.problems.splice(downFrom);
        const refused = (p) => /ERR_CONNECTION_REFUSED/.test(p) &&
            (p.includes(service.url) || p.startsWith('console error: Failed to load resource'));
        t.problems.push(...said.filter((p) => !refused(p)));
        // The next game sends it once its back-off (the client's first, two seconds) has passed.
        await new Promise((r) => setTimeout(r, 2500));
        await t.run(page, 'tap GameOverPanel/Restart');
        await waitFor('the submission sent', stored, (s) => s && s.queue.length === 0);
        await waitFor('the page\'s queue', online, (o) => o.queued === 0);
        assert.equal((await usedGames()).length, 2, 'both games counted, each once');
        const board = await service.get('/v1/boards/all');
        const best = Math.max(firstScore, played.score);
        assert.deepEqual(board.entries.map((e) => [e.rank, e.name, e.score]), [[1, 'Ada Lovelace', best]]);
        await page.close();
    });
}
