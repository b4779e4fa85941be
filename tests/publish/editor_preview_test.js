// The authoring loop's last leg in a real browser: the content editor publishes the browser fixture as
// a whole-content preview with a recording script as its chosen browser, and headless chromium sits it
// on the editor's own loopback server (right, wrong and mixed runs), reading the result page that the
// editor builds. Its figures must be the marking engine's on the posted answers, with no mismatch
// warning, no marker left and no page asking for a file that was not built.
'use strict';

const assert = require('assert');
const path = require('path');
const { spawn } = require('child_process');

const { launch } = require('../browser/driver');
const { sit, attempts, tag, raw_get, check } = require('../browser/exam_test');

const root = path.resolve(__dirname, '..', '..');
const program = process.env.ZV_EDITOR_PREVIEW || path.join(root, 'build-test/tests/bin/zv_editor_preview');
const fixture = path.join(root, 'tests/browser/exam');

function start_editor() {
    return new Promise((resolve, reject) => {
        const child = spawn(program, [fixture], { stdio: ['ignore', 'pipe', 'inherit'] });
        const server = { child, url: '', finals: [], posted: [], missing: [], messages: [] };
        let pending = '';
        const timer = setTimeout(() => reject(new Error('the editor started no browser within 180 s')), 180000);
        child.stdout.on('data', (chunk) => {
            pending += chunk.toString('utf8');
            let newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                const line = pending.slice(0, newline);
                pending = pending.slice(newline + 1);
                if (line.startsWith('URL ') && !server.url) {
                    server.url = line.slice(4).trim();
                    clearTimeout(timer);
                    resolve(server);
                } else if (line.startsWith('POSTED ')) {
                    server.posted.push(line.slice(7));
                } else if (line.startsWith('FINAL ')) {
                    server.finals.push(line.slice(6));
                } else if (line.startsWith('MISSING ')) {
                    server.missing.push(line.slice(8));
                } else if (line.startsWith('MESSAGE ') || line.startsWith('ERROR')) {
                    server.messages.push(line);
                    console.error(line);
                }
            }
        });
        child.on('exit', (code) => {
            clearTimeout(timer);
            if (!server.url) {
                reject(new Error('the editor ended with ' + code));
            }
        });
    });
}

async function until(condition, what) {
    for (let i = 0; i < 200 && !condition(); ++i) {
        await new Promise((done) => setTimeout(done, 50));
    }
    assert(condition(), what);
}

async function main() {
    const server = await start_editor();
    let failures = 0;
    let browser;
    try {
        assert(/^http:\/\/127\.0\.0\.1:\d+\/$/.test(server.url), 'the recorded address: ' + server.url);
        failures += await check('the editor serves only built files', async () => {
            for (const [request_path, status] of [['/screens_info', 404], ['/control_data.zvc', 404],
                ['/../../../etc/passwd', 404], ['/%2e%2e/%2e%2e/etc/passwd', 404], ['/index.html', 200],
                ['/favicon.ico', 200]]) {
                assert.strictEqual((await raw_get(server.url, request_path)).status, status, request_path);
            }
        });
        // The refused requests above are logged; what the pages ask for is counted from here on.
        await new Promise((done) => setTimeout(done, 200));
        const refused = server.missing.length;
        browser = await launch('chromium');
        for (const attempt of attempts.filter((a) => !a.timed_out)) {
            failures += await check('editor preview, ' + attempt.label, async () => {
                const before = server.finals.length;
                const { result, problems } = await sit(browser, server.url, attempt);
                const e = attempt.expect;
                assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
                assert.strictEqual(result.warning, '', 'no warning: the page scores equal the engine\'s');
                assert(!result.text.includes('__'), 'no marker is left on the result page');
                assert.strictEqual(result.score, e.score);
                assert.strictEqual(result.max, e.max);
                assert.strictEqual(result.min, e.min);
                assert(Math.abs(parseFloat(result.percent) - e.percent) < 0.1, 'percent ' + result.percent);
                assert.strictEqual(result.description, e.description);
                assert.deepStrictEqual(result.categories, [{ name: 'Dragging', score: e.drag }]);
                await until(() => server.finals.length === before + 1, 'the editor marked the attempt once');
                const final = server.finals[server.finals.length - 1];
                assert.strictEqual(tag(final, 'total'), result.score, 'the page shows the engine\'s total');
                assert.strictEqual(tag(final, 'percent_str'), result.percent.replace('%', '').trim());
                return result.score + ' of ' + result.max + ', ' + result.description;
            });
        }
        failures += await check('no page asked for a file that was not built', async () => {
            assert.deepStrictEqual(server.missing.slice(refused), []);
        });
    } finally {
        if (browser) {
            await browser.close();
        }
        server.child.kill();
    }
    if (failures) {
        console.log(failures + ' check(s) failed');
        process.exit(1);
    }
}

main().catch((error) => {
    console.error(error.stack || error);
    process.exit(1);
});
