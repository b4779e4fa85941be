// The authoring loop's last leg in a real browser: the content editor publishes the browser fixture as
// a whole-content preview with a recording script as its chosen browser, and headless chromium sits it
// on the editor's own loopback server (right, wrong and mixed runs), reading the result page that the
// editor builds. Its figures must be the marking engine's on the posted answers, with no mismatch
// warning, no marker left and no page asking for a file that was not built.
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { pathToFileURL } = require('url');

const { launch, require_browsers, spawn_owned } = require('../browser/driver');
const { sit, watched_page, attempts, tag, raw_get, check, wait_for_page, read_result, drag_to } = require('../browser/exam_test');

const root = path.resolve(__dirname, '..', '..');
const program = process.env.ZV_EDITOR_PREVIEW || path.join(root, 'build-test/tests/bin/zv_editor_preview');
const fixture = path.join(root, 'tests/browser/exam');
// Screenshots of the result pages, beside the test's build tree.
const grabs = process.env.ZV_EDITOR_PREVIEW_GRABS || fs.mkdtempSync(path.join(require('os').tmpdir(), 'zv-grabs-'));

function start_editor(source = fixture, options = []) {
    return new Promise((resolve, reject) => {
        const child = spawn_owned(program, [source].concat(options), { stdio: ['ignore', 'pipe', 'inherit'] });
        const server = { child, url: '', finals: [], posted: [], missing: [], messages: [], authored: '', exported: '', drag: null };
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
                } else if (line.startsWith('EXPORTED ')) {
                    server.exported = line.slice(9).trim();
                } else if (line.startsWith('DRAG ')) {
                    const [id, x, y] = line.slice(5).trim().split(' ');
                    server.drag = { id, x: Number(x), y: Number(y) };
                } else if (line.startsWith('AUTHORED ')) {
                    server.authored = line.slice(9).trim();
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

// The content made by the editor's own commands: a blank first screen, then a true/false button, a
// menu (Blue right), a field (Paris right) and a text drag (right on the shape), one mark each; the
// screen in the category "Authored"; at least 50 % in it passes ("Pass"), below 50 % fails ("Fail").
const authored_attempts = [
    { label: 'all right', truth: '.zv_true', menu: 'Blue', field: 'Paris', drag: true, score: '4.00', percent: 100,
        description: 'Pass' },
    { label: 'all wrong', truth: '.zv_false', menu: 'Red', field: 'London', drag: false, score: '0.00', percent: 0,
        description: 'Fail' },
    { label: 'mixed', truth: '.zv_true', menu: 'Red', field: 'Paris', drag: true, score: '3.00', percent: 75,
        description: 'Pass' },
];

// What Mark shows on the screen page: the score badges with their texts, and the ticks and crosses.
function shown_marks() {
    const shown = (node) => getComputedStyle(node).visibility === 'visible';
    return {
        badges: Array.from(document.querySelectorAll('.zv_score, .zv_percent')).filter(shown)
            .map((badge) => badge.id + ' ' + badge.textContent.trim()),
        ticks: Array.from(document.querySelectorAll('[id$="_tick"], [id$="_cross"]')).filter(shown).map((node) => node.id),
    };
}

async function sit_authored(browser, url, attempt, drag, exported = false, mark = false) {
    const { context, page, problems } = await watched_page(browser);
    await page.goto(url);
    let screen = await wait_for_page(page, '/q0.html');
    const control = page.frame({ name: 'zv_control_frame' });
    await control.locator('#zv_forward').click();
    screen = await wait_for_page(page, '/q1.html');
    await screen.locator(attempt.truth).first().focus();
    await page.keyboard.press('Enter');
    await screen.locator('select').first().selectOption({ label: attempt.menu });
    await screen.locator('input[type="text"]').first().fill(attempt.field);
    if (attempt.drag) {
        await drag_to(page, screen, drag.id, drag.x, drag.y);
    }
    let marks = null;
    if (mark) {
        await control.locator('#zv_mark').click();
        // Read once something shows, or after 10 s with nothing shown.
        for (let waited = 0; ; waited += 50) {
            marks = await screen.evaluate(shown_marks);
            if (marks.badges.length || marks.ticks.length || waited >= 10000) {
                break;
            }
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
    }
    // A new exam has no finish button: going on from the last screen asks to finish.
    await control.locator('#zv_forward').click();
    await control.locator('#zv_finish_yes').click();
    if (exported) {
        // No server: the control page marks the attempt itself.
        await screen.locator('.zv_local_result').waitFor();
        const text = await screen.locator('.zv_local_result').innerText();
        await context.close();
        return { text, problems, marks };
    }
    const result = await read_result(page);
    result.sections = await result_sections(page);
    await context.close();
    return { result, problems, marks };
}

// Each screen's part of the results text: its heading and its answer lines.
function result_sections(page) {
    return page.evaluate(() => Array.from(document.querySelectorAll('.zv_screen_result')).map((section) => {
        const heading = section.querySelector('h3');
        return { heading: heading ? heading.textContent.trim() : '',
            lines: Array.from(section.querySelectorAll('.zv_answer')).map((line) => line.textContent.trim()) };
    }));
}

// A folder's files over loopback HTTP, with no other behaviour.
function serve_folder(folder) {
    const types = { '.html': 'text/html', '.css': 'text/css', '.png': 'image/png', '.js': 'text/javascript',
        '.ico': 'image/x-icon', '.jpg': 'image/jpeg' };
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
        const file = path.join(folder, name);
        if (request.method !== 'GET' || !file.startsWith(folder + path.sep) || !fs.existsSync(file) ||
            fs.statSync(file).isDirectory()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
        url: 'http://127.0.0.1:' + server.address().port + '/', close: () => server.close() })));
}

// The whole loop: made, saved and reopened by the editor, then published and sat.
async function authored(browser) {
    const server = await start_editor('--author');
    let failures = 0;
    try {
        failures += await check('the made content and its screens are back after a restart', async () => {
            assert.strictEqual(server.authored, '2 5 100 1 Authored 1 1,4', 'screens, objects of the new ' +
                'screen, the drag\'s mark on its target, categories, its name and screens, the rules\' levels');
            assert(server.drag, 'the drag\'s published key and target');
        });
        for (const attempt of authored_attempts) {
            failures += await check('made by the editor, ' + attempt.label, async () => {
                const before = server.finals.length;
                const { result, problems } = await sit_authored(browser, server.url, attempt, server.drag);
                assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
                assert.strictEqual(result.warning, '', 'no warning: the page scores equal the engine\'s');
                assert(!result.text.includes('__'), 'no marker is left on the result page');
                assert.strictEqual(result.max, '4.00');
                assert.strictEqual(result.score, attempt.score);
                assert.strictEqual(result.description, attempt.description);
                assert.deepStrictEqual(result.categories, [{ name: 'Authored', score: attempt.score }]);
                // No answer is linked to a question text: each line names its screen (the drag by its own words).
                const lines = [].concat(...result.sections.map((s) => s.lines.map((line) => [s.heading, line])));
                assert.strictEqual(lines.length, 4, 'four answer lines');
                for (const [heading, line] of lines) {
                    assert(line.startsWith(heading + ' ') || line.startsWith('Drag me'),
                        'the line "' + line + '" names its screen ' + heading);
                }
                assert(Math.abs(parseFloat(result.percent) - attempt.percent) < 0.1, 'percent ' + result.percent);
                await until(() => server.finals.length === before + 1, 'the editor marked the attempt once');
                const final = server.finals[server.finals.length - 1];
                assert.strictEqual(tag(final, 'total'), result.score, 'the page shows the engine\'s total');
                assert.strictEqual(tag(final, 'percent_str'), result.percent.replace('%', '').trim());
                assert.strictEqual(tag(final, 'result_description'), result.description, 'the engine\'s pass text');
                assert.strictEqual(tag(final, 'cat_name'), 'Authored');
                assert.strictEqual(tag(final, 'cat_score'), result.categories[0].score, 'the engine\'s category score');
                return result.score + ' of ' + result.max + ', ' + result.description;
            });
        }
        failures += await check('the made content exported: its pages without the answers', async () => {
            assert(server.exported, 'the export ended');
            for (const name of ['index.html', 'control.html', 'q0.html', 'q1.html', 'end_exam.html', 'favicon.ico']) {
                assert(fs.existsSync(path.join(server.exported, name)), name);
            }
            assert(fs.statSync(path.join(server.exported, 'buttons')).isDirectory(), 'buttons/');
            for (const name of ['screens_info', 'control_data.zvc']) {
                assert(!fs.existsSync(path.join(server.exported, name)), name + ' is never exported');
            }
        });
        // Served as plain files, as a web host would, and opened from the folder on the disk; nothing can
        // be posted.
        const files = await serve_folder(server.exported);
        const opened = pathToFileURL(path.join(server.exported, 'index.html')).href;
        for (const [how, url, attempt] of authored_attempts.flatMap((a) => [['', files.url, a], [' from the disk', opened, a]])) {
            failures += await check('the exported pages' + how + ', ' + attempt.label, async () => {
                const { text, problems } = await sit_authored(browser, url, attempt, server.drag, true);
                assert.deepStrictEqual(problems, [], 'no script errors');
                assert(!text.includes('__'), 'no marker is left: ' + text);
                assert(text.includes('Score: ' + attempt.score + ' out of 4.00'), 'the pages\' own marking: ' + text);
                // The pass text the preview gives: the authored rules are the category's.
                assert(text.split('\n').includes(attempt.description), 'the pass text ' + attempt.description + ': ' + text);
                return text.replace(/\n/g, ' ');
            });
        }
        // The author ticked the Mark button: the exported pages mark a screen as the preview does, in
        // both browsers, served and from the disk.
        failures += await check('Mark on the exported pages shows what the preview\'s shows', async () => {
            const attempt = authored_attempts[2];
            const preview = await sit_authored(browser, server.url, attempt, server.drag, false, true);
            assert.deepStrictEqual(preview.problems, [], 'no script errors in the preview');
            assert(preview.marks.badges.length && preview.marks.ticks.length, 'the preview marks: ' +
                JSON.stringify(preview.marks));
            const said = [];
            for (const name of ['chromium', 'firefox']) {
                const other = name === 'chromium' ? browser : await launch(name);
                try {
                    for (const [how, url] of [['served', files.url], ['from the disk', opened]]) {
                        const { marks, problems } = await sit_authored(other, url, attempt, server.drag, true, true);
                        assert.deepStrictEqual(problems, [], name + ', ' + how + ': no script errors');
                        assert.deepStrictEqual(marks, preview.marks, name + ', ' + how + ': the preview\'s marks');
                        said.push(name + ' ' + how + ': ' + marks.badges.length + ' badges, ' + marks.ticks.length + ' marks');
                    }
                } finally {
                    if (other !== browser) {
                        await other.close();
                    }
                }
            }
            return 'preview: ' + preview.marks.badges.join(', ') + ' and ' + preview.marks.ticks.join(', ') +
                '; ' + said.join('; ');
        });
        files.close();
        failures += await check('no page of the made content asked for a file that was not built', async () => {
            assert.deepStrictEqual(server.missing, []);
        });
    } finally {
        server.child.kill();
    }
    return failures;
}

// The sample of a fresh personal database, untouched: its welcome screen's start button, its true/false
// question answered true (right) or false, finished; the result page is served and says the engine's result.
async function sample(browser) {
    const server = await start_editor('--sample');
    let failures = 0;
    try {
        // A pass is drawn in green, a fail in red.
        for (const [answer, score, description, colour] of [['.zv_true', '1.00', 'Pass', 'rgb(31, 122, 58)'],
            ['.zv_false', '0.00', 'Fail', 'rgb(179, 38, 30)']]) {
            failures += await check('the sample as it ships, finished, ' + description, async () => {
                const before = server.finals.length;
                const { context, page, problems } = await watched_page(browser);
                await page.goto(server.url);
                let screen = await wait_for_page(page, '/p0.html');
                const control = page.frame({ name: 'zv_control_frame' });
                await screen.locator('.zv_start_button').click();
                screen = await wait_for_page(page, '/q0.html');
                await screen.locator(answer).first().focus();
                await page.keyboard.press('Enter');
                await control.locator('#zv_forward').click();
                await control.locator('#zv_finish_yes').click();
                const result = await read_result(page);
                const drawn = await page.evaluate(() =>
                    getComputedStyle(document.getElementById('zv_result_description')).color);
                await page.screenshot({ path: path.join(grabs, 'sample_result_' + description.toLowerCase() + '.png') });
                await context.close();
                assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
                assert.strictEqual(drawn, colour, 'the result\'s colour says ' + description);
                assert.strictEqual(result.warning, '', 'no warning: the page scores equal the engine\'s');
                assert(!result.text.includes('__'), 'no marker is left on the result page');
                assert.strictEqual(result.score, score);
                assert.strictEqual(result.description, description);
                await until(() => server.finals.length === before + 1, 'the editor marked the attempt once');
                assert.strictEqual(tag(server.finals[server.finals.length - 1], 'total'), result.score);
                return result.score + ' of ' + result.max + ', ' + result.description;
            });
        }
        // Reloaded on its question, the sample finishes on the editor's result page, as unreloaded.
        failures += await check('the sample reloaded on its question finishes as unreloaded', async () => {
            const sat = async (sitter, reload) => {
                const { context, page, problems } = await watched_page(sitter);
                page.on('dialog', (dialog) => dialog.accept());
                await page.goto(server.url);
                let screen = await wait_for_page(page, '/p0.html');
                if (reload === 'welcome') {
                    await page.reload();
                    screen = await wait_for_page(page, '/p0.html');
                }
                await screen.locator('.zv_start_button').click();
                screen = await wait_for_page(page, '/q0.html');
                await screen.locator('.zv_true').first().focus();
                await page.keyboard.press('Enter');
                if (reload === 'question') {
                    await page.reload();
                    screen = await wait_for_page(page, '/q0.html');
                }
                const control = page.frame({ name: 'zv_control_frame' });
                await control.locator('#zv_forward').click();
                await control.locator('#zv_finish_yes').click();
                const result = await read_result(page);
                const shown = await page.evaluate(() => ({
                    title: document.title,
                    colour: getComputedStyle(document.getElementById('zv_result_description')).color,
                }));
                if (reload) {
                    await page.screenshot({ path: path.join(grabs, 'sample_result_reloaded.png') });
                }
                await context.close();
                assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
                return { text: result.text.replace(/\d+ min, \d+ s/g, 'time').replace(/\d+:\d+(:\d+)?/g, ''),
                    score: result.score, ...shown };
            };
            const said = [];
            for (const name of ['chromium', 'firefox']) {
                const other = name === 'chromium' ? browser : await launch(name);
                try {
                    const plain = await sat(other, '');
                    for (const where of ['welcome', 'question']) {
                        const reloaded = await sat(other, where);
                        assert.deepStrictEqual(reloaded, plain, name + ', reloaded on the ' + where + ': the same page');
                    }
                    said.push(name + ' ' + plain.score + ', ' + plain.title);
                } finally {
                    if (other !== browser) {
                        await other.close();
                    }
                }
            }
            return said.join('; ');
        });
        failures += await check('no page of the sample asked for a file that was not built', async () => {
            assert.deepStrictEqual(server.missing, []);
        });
    } finally {
        server.child.kill();
    }
    return failures;
}

// The fixture's first sitting, all wrong, up to its result page, which offers to try again.
async function sit_wrong(browser, url) {
    const { context, page, problems } = await watched_page(browser);
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(url);
    let screen = await wait_for_page(page, '/p0.html');
    const control = page.frame({ name: 'zv_control_frame' });
    await screen.locator('#zv0m').selectOption({ label: 'Morning' });
    await screen.locator('.zv_start_button').click();
    screen = await wait_for_page(page, '/q0.html');
    await attempts[1].first(screen, page);
    await control.locator('#zv_forward').click();
    await attempts[1].second(await wait_for_page(page, '/q1.html'), page);
    await control.locator('#zv_finish').click();
    await control.locator('#zv_finish_yes').click();
    const result = await read_result(page);
    return { context, page, control, problems, result };
}

// The result page as a candidate reads it: no empty categories table, and every answer line under a
// heading that names its question.
async function check_result_page(page) {
    assert(!(await page.evaluate(() => document.getElementById('zv_categories') !== null)),
        'a content without categories shows no categories table');
    const sections = await result_sections(page);
    assert(sections.some((s) => s.lines.length > 0), 'the answer lines stand in their screens\' sections');
    return sections.map((s) => s.heading).join(' | ');
}

async function try_again(browser) {
    const server = await start_editor(fixture, ['--try-again']);
    let failures = 0;
    try {
        failures += await check('try again in the preview: the failed screens sat again, answers kept, marked again',
            async () => {
                const { context, page, problems, result } = await sit_wrong(browser, server.url);
                assert.strictEqual(result.score, '-0.15');
                assert(await page.locator('#zv_try_again form').first().isVisible(), 'the try-again block is shown');
                const headings = await check_result_page(page);
                await until(() => server.finals.length === 1, 'the first marking');
                await Promise.all([page.waitForNavigation(),
                    page.locator('#zv_try_again form').first().locator('button').click()]);
                await page.waitForFunction(() => window.frames.zv_control_frame && window.frames.zv_screen_frame);
                const control = page.frame({ name: 'zv_control_frame' });
                const screen = await wait_for_page(page, '/q0.html');
                assert.strictEqual(await screen.locator('#zv1f').inputValue(), 'London', 'the answers given are back');
                await attempts[0].first(screen, page);
                await control.locator('#zv_forward').click();
                await attempts[0].second(await wait_for_page(page, '/q1.html'), page);
                await control.locator('#zv_finish').click();
                await control.locator('#zv_finish_yes').click();
                const second = await read_result(page);
                assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
                assert.strictEqual(second.warning, '', 'no warning: the page scores equal the engine\'s');
                assert(parseFloat(second.score) > parseFloat(result.score), 'the second sitting counts: ' + second.score);
                assert.strictEqual(await page.locator('#zv_try_again form').count(), 0, 'try again is offered once');
                await until(() => server.finals.length === 2, 'the second marking');
                assert.strictEqual(tag(server.finals[1], 'total'), second.score, 'the page shows the engine\'s total');
                await context.close();
                return result.score + ' then ' + second.score + '; headings: ' + headings;
            });
        failures += await check('keep this result in the preview: the attempt ends with the first result', async () => {
            const before = server.finals.length;
            const { context, page, problems, result } = await sit_wrong(browser, server.url);
            await until(() => server.finals.length === before + 1, 'the first marking');
            const forms = page.locator('#zv_try_again form');
            assert.strictEqual(await forms.count(), 2, 'try again and keep this result');
            await forms.nth(1).locator('button').click();
            await page.waitForFunction(() => !document.querySelector('#zv_try_again form') &&
                document.getElementById('zv_overall_score'));
            const kept = await read_result(page);
            assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
            assert.strictEqual(kept.score, result.score, 'the first result stands');
            assert.strictEqual(kept.description, result.description);
            await context.close();
            return kept.score + ', ' + kept.description;
        });
    } finally {
        server.child.kill();
    }
    return failures;
}

// What the candidate reads in every frame of a page.
function shown_text(page) {
    return page.evaluate(() => {
        const texts = [document.body ? document.body.innerText : ''];
        for (const name of ['zv_screen_frame', 'zv_control_frame']) {
            try {
                const frame = window.frames[name];
                texts.push(frame && frame.document.body ? frame.document.body.innerText : '');
            } catch (e) {
                texts.push('');
            }
        }
        return texts.join('\n');
    });
}

// The fixture sat all right up to its second screen, its card dropped there.
async function sit_to_the_end(page, url) {
    await page.goto(url);
    let screen = await wait_for_page(page, '/p0.html');
    await screen.locator('#zv0m').selectOption({ label: 'Morning' });
    await screen.locator('.zv_start_button').click();
    screen = await wait_for_page(page, '/q0.html');
    await attempts[0].first(screen, page);
    const control = page.frame({ name: 'zv_control_frame' });
    await control.locator('#zv_forward').click();
    await attempts[0].second(await wait_for_page(page, '/q1.html'), page);
    return control;
}

// The result page as the engine marked the attempt: every answer given counts (the whole-number field
// is left empty), once, no marker left.
async function assert_marked_all_right(server, page, before) {
    const result = await read_result(page);
    assert.strictEqual(result.warning, '', 'no warning: the page scores equal the engine\'s');
    assert(!result.text.includes('__'), 'no marker is left on the result page');
    assert.strictEqual(result.score, '5.50', 'every answer given counts');
    await until(() => server.finals.length === before + 1, 'the editor marked the attempt once');
    assert.strictEqual(tag(server.finals[server.finals.length - 1], 'total'), '5.50', 'the engine\'s total');
    return result.score;
}

// A second tab on the preview while the first sits it: the second says plainly that the exam is open
// elsewhere and takes nothing of it; the first finishes with every answer. The doors: the first
// finishes, and the second then shows that attempt's result, beginning none of its own; the first is
// closed, and the second takes the attempt up with its answers and finishes it.
async function second_tab(browser, server, door) {
    const before = server.finals.length;
    const { context, page, problems } = await watched_page(browser);
    page.on('dialog', (dialog) => dialog.accept());
    try {
        const control = await sit_to_the_end(page, server.url);
        const other = await context.newPage();
        other.on('dialog', (dialog) => dialog.accept());
        await other.goto(server.url);
        const waiting = other.frame({ name: 'zv_control_frame' });
        await waiting.locator('#zv_message', { hasText: 'open in another tab' }).waitFor();
        assert(!(await shown_text(other)).includes('__'), 'the second tab shows no marker');
        assert.strictEqual(await waiting.evaluate(() => zv.started), false, 'the second tab runs nothing');
        if (door === 'finished') {
            await control.locator('#zv_finish').click();
            await control.locator('#zv_finish_yes').click();
            const score = await assert_marked_all_right(server, page, before);
            // The attempt is over: the second tab shows its result, and nothing more is marked.
            const shown = await read_result(other);
            assert.strictEqual(shown.score, '5.50', 'the waiting tab shows the finished attempt\'s result');
            assert(!(await shown_text(other)).includes('__'), 'the second tab then shows no marker');
            await new Promise((done) => setTimeout(done, 1500));
            assert.strictEqual(server.finals.length, before + 1, 'no second attempt was marked');
            return score;
        }
        await page.close({ runBeforeUnload: true });
        // The second tab starts again by itself to take the attempt up.
        await other.waitForFunction(() => {
            const f = window.frames.zv_screen_frame;
            return f && f.location.pathname.endsWith('/q1.html');
        });
        const screen = await wait_for_page(other, '/q1.html');
        assert.strictEqual(await screen.locator('#zv2d').getAttribute('aria-label'), 'Paris: France',
            'the card lies where the first tab dropped it');
        const bar = other.frame({ name: 'zv_control_frame' });
        await bar.locator('#zv_back').click();
        const first = await wait_for_page(other, '/q0.html');
        assert.strictEqual(await first.locator('#zv1f').inputValue(), 'Paris', 'the first tab\'s typed answer');
        await bar.locator('#zv_finish').click();
        await bar.locator('#zv_finish_yes').click();
        return await assert_marked_all_right(server, other, before);
    } finally {
        assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
        await context.close();
    }
}

// Two candidates on one preview, each in a browser of their own: the second is told that the preview's
// one attempt runs elsewhere and is shown none of its answers; the first finishes and is marked on its
// own answers.
async function two_candidates(first_browser, second_browser, server) {
    const before = server.finals.length;
    const { context, page, problems } = await watched_page(first_browser);
    page.on('dialog', (dialog) => dialog.accept());
    const other = await watched_page(second_browser);
    try {
        const control = await sit_to_the_end(page, server.url);
        await other.page.goto(server.url);
        await other.page.waitForSelector('#zv_preview_held');
        const text = await other.page.evaluate(() => document.body.innerText);
        assert(text.includes('running in another browser'), 'the second candidate is told: ' + text);
        assert(!text.includes('Paris') && !text.includes('Blue'), 'and shown none of the first one\'s answers');
        const refused = await other.page.evaluate(() => fetch('/', { method: 'POST', body: 'cmd=end_exam.html&zvdata=' +
            encodeURIComponent('<qalist>[]</qalist>') + '&zvend=1' }).then((reply) => reply.status));
        assert.strictEqual(refused, 409, 'the second candidate\'s answers are refused');
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        return await assert_marked_all_right(server, page, before);
    } finally {
        assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
        await other.context.close();
        await context.close();
    }
}

// An answer of 1 MiB in a script of two or three bytes a letter, typed into the field (and in Chromium
// pasted from the clipboard too): it is posted and marked as typed; a letter past the bound is not
// taken, a paste past it not at all, and the field says so.
async function long_answer(browser, server, letters) {
    const before = server.finals.length;
    const { context, page, problems } = await watched_page(browser);
    page.on('dialog', (dialog) => dialog.accept());
    try {
        const control = await sit_to_the_end(page, server.url);
        await control.locator('#zv_back').click();
        const screen = await wait_for_page(page, '/q0.html');
        const words = (letters + ' ').repeat(Math.ceil((1 << 20) / Buffer.byteLength(letters + ' ')));
        const typed = words.slice(0, words.length - 1);
        const type = (text) => screen.evaluate((value) => {
            const field = document.getElementById('zv1f');
            field.focus();
            field.select();
            document.execCommand('insertText', false, value);
            field.dispatchEvent(new Event('input', { bubbles: true }));
            return field.value.length;
        }, text);
        assert.strictEqual(await type(typed + 'x'.repeat(1048577 - typed.length)), 1048576, 'the field takes the bound');
        await control.locator('#zv_message', { hasText: 'at most' }).waitFor();
        assert.strictEqual(await type(typed), typed.length, 'the answer as typed');
        if (context.grantPermissions) {
            await context.grantPermissions(['clipboard-read', 'clipboard-write']);
            const paste = async (text) => {
                await control.evaluate(() => zv_message(''));
                await screen.evaluate((value) => navigator.clipboard.writeText(value), text);
                await screen.locator('#zv1f').focus();
                await page.keyboard.press('Control+A');
                await page.keyboard.press('Control+V');
            };
            await paste(typed + 'x'.repeat(1048577 - typed.length));
            await control.locator('#zv_message', { hasText: 'at most' }).waitFor();
            assert.strictEqual(await screen.locator('#zv1f').inputValue(), typed, 'a paste past the bound is not taken');
            assert.strictEqual(await type(''), 0, 'the field emptied');
            await paste(typed);
            await screen.waitForFunction((length) => document.getElementById('zv1f').value.length === length,
                typed.length);
        }
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        const result = await read_result(page);
        await until(() => server.finals.length === before + 1, 'the editor marked the attempt once');
        assert.strictEqual(tag(server.finals[server.finals.length - 1], 'total'), result.score, 'the engine\'s total');
        assert(server.posted[server.posted.length - 1].includes(typed.slice(0, 200).split(' ').join('__zv_space__')),
            'the engine was given the answer');
        return Buffer.byteLength(typed) + ' bytes typed, ' + result.score;
    } finally {
        assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
        await context.close();
    }
}

// A server that refuses the answers (413, as a preview refuses a form past its bound): the page says
// so, offers no sending again of what would be refused again, and keeps the answers; a reload once the
// server takes them offers them again, and they are marked.
async function finish_refused(browser, server) {
    const before = server.finals.length;
    const { context, page, problems } = await watched_page(browser);
    page.on('dialog', (dialog) => dialog.accept());
    try {
        const control = await sit_to_the_end(page, server.url);
        await page.route(server.url, (route) => (route.request().method() === 'POST' &&
            (route.request().postData() || '').startsWith('cmd=end_exam.html') ?
            route.fulfill({ status: 413, body: '' }) : route.continue()));
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        const said = control.locator('#zv_message', { hasText: 'refused' });
        await said.waitFor();
        assert(!(await said.innerText()).includes('could not be reached'), 'not said as a lost connection');
        assert.strictEqual(await control.locator('#zv_send_again').count(), 0, 'no sending again');
        const kept = await control.evaluate(() => JSON.parse(localStorage.getItem(zv_kept_key)).unsent);
        assert(kept && kept.includes('<qalist>'), 'the answers are kept');
        assert.strictEqual(server.finals.length, before, 'nothing was marked');
        const text = await said.innerText();
        await page.unroute(server.url);
        await page.goto(server.url);
        const bar = page.frame({ name: 'zv_control_frame' });
        await bar.locator('#zv_send_again').click();
        return text + ' Then ' + await assert_marked_all_right(server, page, before);
    } finally {
        const refused = problems.filter((problem) => !problem.startsWith('HTTP 413'));
        assert.deepStrictEqual(refused, [], 'no script errors and no missing files');
        await context.close();
    }
}

// A relay between the browser and the preview that can hold every byte (packets dropped on the way)
// and then let them through.
function start_relay(target) {
    const { port } = new URL(target);
    const relay = { held: false, queue: [], sockets: [] };
    const server = net.createServer((client) => {
        const upstream = net.connect(Number(port), '127.0.0.1');
        relay.sockets.push(client, upstream);
        client.on('error', () => {});
        upstream.on('error', () => {});
        const forward = (to) => (chunk) => {
            if (relay.held) {
                relay.queue.push(() => to.write(chunk));
            } else {
                to.write(chunk);
            }
        };
        client.on('data', forward(upstream));
        upstream.on('data', forward(client));
        client.on('close', () => upstream.destroy());
        upstream.on('close', () => client.destroy());
    });
    relay.release = () => {
        relay.held = false;
        relay.queue.splice(0).forEach((send) => send());
    };
    relay.close = () => {
        relay.sockets.forEach((socket) => socket.destroy());
        server.close();
    };
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
        relay.url = 'http://127.0.0.1:' + server.address().port + '/';
        resolve(relay);
    }));
}

// Finish while the network drops every packet: within seconds the page says that the answers are
// being sent and have not gone yet, and keeps them; once packets pass again they are marked.
async function finish_through_dropped_packets(browser, server) {
    const before = server.finals.length;
    const relay = await start_relay(server.url);
    const { context, page, problems } = await watched_page(browser);
    page.on('dialog', (dialog) => dialog.accept());
    try {
        const control = await sit_to_the_end(page, relay.url);
        relay.held = true;
        const asked = Date.now();
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        await control.locator('#zv_message', { hasText: 'being sent' }).waitFor();
        const waited = (Date.now() - asked) / 1000;
        assert(waited < 10, 'said within seconds: ' + waited + ' s');
        const kept = await control.evaluate(() => JSON.parse(localStorage.getItem(zv_kept_key)).unsent);
        assert(kept && kept.includes('<qalist>'), 'the answers are kept meanwhile');
        assert.strictEqual(server.finals.length, before, 'nothing has reached the editor');
        relay.release();
        const score = await assert_marked_all_right(server, page, before);
        return 'said after ' + waited.toFixed(1) + ' s, then ' + score;
    } finally {
        assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
        await context.close();
        relay.close();
    }
}

// Finish while the preview's server is stopped: the page stays, says that the answers were not sent
// and keeps them; once the editor is back on its port they are sent again from the page (the doors:
// its button, or a reload and then its button) and marked, every answer counted.
async function finish_while_down(browser, server, door) {
    const port = new URL(server.url).port;
    const { context, page, problems } = await watched_page(browser);
    page.on('dialog', (dialog) => dialog.accept());
    let again = server;
    try {
        const control = await sit_to_the_end(page, server.url);
        const stopped = new Promise((done) => server.child.once('exit', done));
        server.child.kill('SIGKILL');
        await stopped;
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        await control.locator('#zv_message', { hasText: 'were not sent' }).waitFor();
        await control.locator('#zv_send_again').waitFor();
        await wait_for_page(page, '/q1.html');
        assert(!(await shown_text(page)).includes('__'), 'no marker is shown');
        again = await start_editor(fixture, ['--port', port]);
        let bar = control;
        if (door === 'reloaded') {
            await page.goto(again.url);
            bar = page.frame({ name: 'zv_control_frame' });
            await bar.locator('#zv_message', { hasText: 'were not sent' }).waitFor();
            assert.strictEqual(await bar.evaluate(() => zv.finished), true, 'the attempt stays finished');
        }
        await bar.locator('#zv_send_again').click();
        return { server: again, score: await assert_marked_all_right(again, page, 0) };
    } finally {
        assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
        await context.close();
    }
}

// 300 connections that send a whole POST head and then trickle its body, beside a real browser that
// sits the preview: the browser is never told to come back later, and the attempt is marked.
async function beside_trickled_bodies(browser, server) {
    const { port } = new URL(server.url);
    const head = 'POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n' +
        'Content-Length: 100000\r\n\r\ncmd=';
    const sockets = [];
    for (let i = 0; i < 300; ++i) {
        const socket = net.connect(Number(port), '127.0.0.1', () => socket.write(head));
        socket.on('error', () => {});
        sockets.push(socket);
    }
    const drip = setInterval(() => {
        for (const socket of sockets) {
            if (socket.writable) {
                socket.write('a');
            }
        }
    }, 500);
    await new Promise((done) => setTimeout(done, 1000));
    const before = server.finals.length;
    const { context, page, problems } = await watched_page(browser);
    try {
        const control = await sit_to_the_end(page, server.url);
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        const score = await assert_marked_all_right(server, page, before);
        assert.deepStrictEqual(problems, [], 'no refusal, no script error and no missing file');
        const held = sockets.filter((socket) => !socket.destroyed).length;
        return score + ', ' + held + ' of the 300 trickling connections still held';
    } finally {
        clearInterval(drip);
        for (const socket of sockets) {
            socket.destroy();
        }
        await context.close();
    }
}

// A candidate's bad day, in both browsers: a second tab, bodies that trickle, a Finish while the
// server is down.
async function bad_day(browser, server) {
    let failures = 0;
    for (const name of ['chromium', 'firefox']) {
        const sitter = name === 'chromium' ? browser : await launch(name);
        try {
            for (const door of ['finished', 'closed']) {
                failures += await check(name + ', a second tab on the preview while the first is ' + door,
                    () => second_tab(sitter, server, door));
            }
            failures += await check(name + ', the preview sat beside 300 trickled POST bodies',
                () => beside_trickled_bodies(sitter, server));
            if (sitter !== browser) {
                failures += await check('two candidates on one preview, chromium first, then firefox',
                    () => two_candidates(browser, sitter, server));
                failures += await check('two candidates on one preview, firefox first, then chromium',
                    () => two_candidates(sitter, browser, server));
            }
            for (const [script, letters] of [['Cyrillic', 'Пример'], ['Chinese', '汉字例']]) {
                failures += await check(name + ', a 1 MiB answer in ' + script,
                    () => long_answer(sitter, server, letters));
            }
            if (sitter === browser) {
                failures += await check(name + ', answers the server refuses are said to be refused',
                    () => finish_refused(sitter, server));
            }
            failures += await check(name + ', Finish through a network that drops packets',
                () => finish_through_dropped_packets(sitter, server));
            let down = await start_editor();
            try {
                for (const door of ['sent again', 'reloaded']) {
                    failures += await check(name + ', Finish while the preview is down, then ' + door, async () => {
                        const { server: back, score } = await finish_while_down(sitter, down, door);
                        down = back;
                        return score;
                    });
                }
            } finally {
                down.child.kill();
            }
        } finally {
            if (sitter !== browser) {
                await sitter.close();
            }
        }
    }
    return failures;
}

async function main() {
    // Skips (or fails) before the editor is started when playwright-core is missing.
    require_browsers(['chromium', 'firefox']);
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
        failures += await check('a reload in the preview takes the attempt up where it was', async () => {
            const before = server.finals.length;
            const { context, page, problems } = await watched_page(browser);
            page.on('dialog', (dialog) => dialog.accept());
            await page.goto(server.url);
            let screen = await wait_for_page(page, '/p0.html');
            await screen.locator('#zv0m').selectOption({ label: 'Morning' });
            await screen.locator('.zv_start_button').click();
            screen = await wait_for_page(page, '/q0.html');
            await attempts[1].first(screen, page);
            const control = page.frame({ name: 'zv_control_frame' });
            const screens = await control.evaluate(() => zv.screens.join(','));
            await control.locator('#zv_forward').click();
            await wait_for_page(page, '/q1.html');
            await page.goto(server.url);
            await wait_for_page(page, '/q1.html');
            const again = page.frame({ name: 'zv_control_frame' });
            assert.strictEqual(await again.evaluate(() => zv.screens.join(',')), screens, 'the attempt\'s own screens');
            await again.locator('#zv_back').click();
            screen = await wait_for_page(page, '/q0.html');
            assert.strictEqual(await screen.locator('#zv1f').inputValue(), 'London', 'the typed answer is back');
            await again.locator('#zv_finish').click();
            await again.locator('#zv_finish_yes').click();
            const result = await read_result(page);
            assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
            assert.strictEqual(result.warning, '', 'the page scores equal the engine\'s');
            await until(() => server.finals.length === before + 1, 'the editor marked the attempt once');
            await context.close();
            return result.score;
        });
        failures += await bad_day(browser, server);
        failures += await sample(browser);
        failures += await authored(browser);
        failures += await try_again(browser);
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
