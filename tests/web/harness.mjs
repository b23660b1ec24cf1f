// What the browser test and the benchmark share: a static server for a directory on
// 127.0.0.1 and Debian's Chromium, headless with WebGL 2 on SwiftShader, through puppeteer-core.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
};

// Serves the files under `root` (nothing above it) on an unused port of 127.0.0.1.
export async function serve(root) {
    const base = path.resolve(root);
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
        const file = path.resolve(base, '.' + (name.endsWith('/') ? name + 'index.html' : name));
        if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(
            200,
            {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
        fs.createReadStream(file).pipe(res);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r))};
}

export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// A fresh profile each launch; removed with the browser. WebGL runs on SwiftShader either way;
// `gpuProcess` gives it and the compositor a GPU process of their own, as on a phone, instead of
// compositing in software.
export async function launch(extraArgs = [], {gpuProcess = false} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaline-chromium-'));
    const args = [
        ...(gpuProcess ? ['--use-gl=angle'] : ['--disable-gpu']),
        '--disable-quic',
        '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader',
        '--ignore-gpu-blocklist',
        '--no-first-run',
        '--no-default-browser-check',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-extensions',
        '--mute-audio',
        '--autoplay-policy=user-gesture-required',
    ];
    args.push(...extraArgs);
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
    const browser = await puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        userDataDir: profile,
        args,
        protocolTimeout: 120000,
    });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        try {
            await close();
        } finally {
            fs.rmSync(profile, {recursive: true, force: true});
        }
    };
    return browser;
}

// Runs in the page: one whole game played by scripted drags, each queued piece that fits tried
// with the pointer on every cell until one takes it, until none fits.
export function playToTheEnd() {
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
        // The pointer's cell need not be the piece's first: a piece that fits is tried with the
        // pointer on every cell, and a little beyond the board.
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
