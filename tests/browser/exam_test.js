// Sits the published fixture content in headless chromium: all right, all wrong, mixed (typed by
// keyboard, with answers that hold markup and escapes) and timed out. Each attempt is posted to our
// loopback server, marked there by the marking engine, and the result page is checked against the
// known marks; the page's own per-screen scores must agree with the engine (no mismatch warning).
'use strict';

const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');

const { launch, launch_profile, require_browsers, spawn_owned } = require('./driver');

const root = path.resolve(__dirname, '..', '..');
const server_program = process.env.ZV_BROWSER_SERVER || path.join(root, 'build-test/tests/bin/zv_browser_server');
const out = process.env.ZV_BROWSER_OUT || path.join(root, 'build-test/tests/browser');
// Every exam is sat in each browser; ZV_BROWSERS=chromium (or firefox) keeps to one.
const browser_names = (process.env.ZV_BROWSERS || 'chromium,firefox').split(',');
const fixture = path.join(__dirname, 'exam');

// Text typed into the text field of the mixed attempt: markup, the answer separators and every escape.
const hostile = '<b>x</b>, "q" + \'y\'';
// The menu answer the mixed attempt chooses: markup and an ampersand, shown as written.
const hostile_choice = "it's <green> & </select>";

// Starts the loopback server on the fixture built as the kind; each [from, to] pair changes the fixture.
function start_server(kind, changes = []) {
    return new Promise((resolve, reject) => {
        const child = spawn_owned(server_program, [fixture, String(kind)].concat(...changes),
            { stdio: ['ignore', 'pipe', 'inherit'] });
        const finals = [];
        const posted = [];
        const saved = [];
        const issues = [];
        let pending = '';
        let resolved = false;
        let folder = '';
        const timer = setTimeout(() => reject(new Error('the test server did not listen within 120 s')), 120000);
        child.stdout.on('data', (chunk) => {
            pending += chunk.toString('utf8');
            let newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                const line = pending.slice(0, newline);
                pending = pending.slice(newline + 1);
                if (line.startsWith('FOLDER ')) {
                    folder = line.slice(7).trim();
                } else if (line.startsWith('URL ') && !resolved) {
                    resolved = true;
                    clearTimeout(timer);
                    resolve({ child, url: line.slice(4).trim(), folder, finals, posted, saved, issues });
                } else if (line.startsWith('ISSUE ')) {
                    issues.push(line.slice(6));
                } else if (line.startsWith('SAVED ')) {
                    saved.push(line.slice(6));
                } else if (line.startsWith('POSTED ')) {
                    posted.push(line.slice(7));
                } else if (line.startsWith('FINAL ')) {
                    finals.push(line.slice(6));
                } else if (line.startsWith('ERROR') || line.startsWith('LOG')) {
                    console.error(line);
                }
            }
        });
        child.on('error', (error) => {
            clearTimeout(timer);
            reject(error);
        });
        child.on('exit', (code) => {
            if (!resolved) {
                clearTimeout(timer);
                reject(new Error('the test server ended with ' + code));
            }
        });
    });
}

function tag(text, name) {
    const match = new RegExp('<' + name + '>([\\s\\S]*?)</' + name + '>').exec(text);
    return match ? match[1] : '';
}

function raw_get(url, request_path) {
    const { hostname, port } = new URL(url);
    return new Promise((resolve, reject) => {
        const request = http.request({ hostname, port, path: request_path, method: 'GET' }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () => resolve({ status: response.statusCode, body: Buffer.concat(chunks) }));
        });
        request.on('error', reject);
        request.end();
    });
}

async function frames(page) {
    const screen = page.frame({ name: 'zv_screen_frame' });
    const control = page.frame({ name: 'zv_control_frame' });
    assert(screen && control, 'the start page frames the screen and the control page');
    return { screen, control };
}

async function wait_for_page(page, name) {
    const { screen } = await frames(page);
    // A folder opened from the disk shows its pages in the frame from the start page's own copies.
    await page.waitForFunction((wanted) => {
        const f = window.frames.zv_screen_frame;
        const shown = window.zv_pages ?
            document.getElementsByName('zv_screen_frame')[0].getAttribute('srcdoc') === window.zv_pages[wanted.slice(1)] :
            f && f.location.pathname.endsWith(wanted);
        return shown && f.document.readyState === 'complete' && f.document.getElementById('zv_screen');
    }, name);
    return screen;
}

// A placed card must stay in sight: nothing paints over it at its own centre.
async function assert_on_top(screen, id) {
    const top = await screen.evaluate((wanted) => {
        const node = document.getElementById(wanted);
        const r = node.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return hit ? hit.id || hit.className : '';
    }, id);
    assert.strictEqual(top, id, 'the dropped card is the topmost element at its centre');
}

// The labels that a shown score badge or percent overlaps, run in the screen page.
function badges_on_labels() {
    const boxes = (node) => Array.from(node.children.length ? node.children : [node])
        .map((part) => part.getBoundingClientRect()).filter((r) => r.width > 0 && r.height > 0);
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const labels = Array.from(document.querySelectorAll('.zv_text')).filter((t) => t.textContent.trim());
    const found = [];
    for (const badge of document.querySelectorAll('.zv_score, .zv_percent')) {
        if (getComputedStyle(badge).visibility === 'hidden') {
            continue;
        }
        for (const label of labels) {
            if (boxes(badge).some((r) => meets(r, label.getBoundingClientRect()))) {
                found.push(badge.id + ' on ' + label.id);
            }
        }
    }
    return found;
}

// The faults of the shown marks, run in the screen page. A tick or cross stands at its answer's right
// edge where the answer lies now (past it for a menu or field, without meeting its box), level with it,
// and nothing covers it; a score badge stands right of its answer (unless the author placed the
// badges elsewhere) and covers no label, no answer, and no shape or picture that it does not lie
// wholly on.
function marks_off_answers(placed_right = true) {
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const shown = (node) => getComputedStyle(node).visibility !== 'hidden';
    const faults = [];
    for (const mark of document.querySelectorAll('.zv_tick, .zv_cross')) {
        if (!shown(mark)) {
            continue;
        }
        const answer = document.getElementById(mark.id.replace(/_(tick|cross)$/, ''));
        const a = answer.getBoundingClientRect();
        const r = mark.getBoundingClientRect();
        const control = answer.matches('select, input');
        const at_edge = control ? r.left >= a.right && r.left <= a.right + 12 : r.left >= a.right - 12 && r.left < a.right;
        if (!at_edge || !(r.top < a.bottom && a.top < r.bottom)) {
            faults.push(mark.id + ' is not by ' + answer.id);
        }
        if (control && meets(r, a)) {
            faults.push(mark.id + ' is over ' + answer.id);
        }
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (hit !== mark) {
            faults.push(mark.id + ' is under ' + (hit ? hit.id || hit.className || hit.tagName : 'nothing'));
        }
    }
    const others = '.zv_text, .zv_shape, .zv_picture, .zv_button, .zv_hotspot, .zv_true_false, .zv_menu, .zv_field, .zv_drag';
    for (const badge of document.querySelectorAll('.zv_score, .zv_percent')) {
        if (!shown(badge) || badge.id.startsWith('overall_')) {
            continue;
        }
        const answer = document.getElementById(badge.id.replace(/_(score|percent)$/, ''));
        const a = answer.getBoundingClientRect();
        const parts = Array.from(badge.children.length ? badge.children : [badge])
            .map((part) => part.getBoundingClientRect()).filter((r) => r.width > 0 && r.height > 0);
        const box = { left: Math.min(...parts.map((r) => r.left)), right: Math.max(...parts.map((r) => r.right)),
            top: Math.min(...parts.map((r) => r.top)), bottom: Math.max(...parts.map((r) => r.bottom)) };
        if (placed_right && (box.left < a.right || box.top > a.bottom + 40 || box.bottom < a.top - 40)) {
            faults.push(badge.id + ' is away from ' + answer.id);
        }
        for (const other of document.querySelectorAll(others)) {
            const o = other.getBoundingClientRect();
            if (!shown(other) || (other.matches('.zv_text') && !other.textContent.trim())) {
                continue;
            }
            const on = other.matches('.zv_shape, .zv_picture') && o.left <= box.left && box.right <= o.right &&
                o.top <= box.top && box.bottom <= o.bottom;
            if (!on && parts.some((r) => meets(r, o))) {
                faults.push(badge.id + ' is over ' + other.id);
            }
        }
    }
    return faults;
}

// Lets the test move the page's monotonic clock on in every frame: performance.now() runs ahead by the
// top window's shift. The realm's own objects are changed, not the window's (Firefox runs the script
// before the frame's document has its window).
const clock_script = `(() => {
    const now = Performance.prototype.now;
    Performance.prototype.now = function () {
        const top = window.top || {};
        // A step makes every reading later than the last, as on a busy machine.
        top.zv_clock_steps = (top.zv_clock_steps || 0) + (top.zv_clock_step || 0);
        return now.call(this) + (top.zv_clock_shift || 0) + top.zv_clock_steps;
    };
})();`;

// Moves the computer's clock as the page sees it, in every frame and across reloads, never the
// machine's own: Date and Date.now run off by the shift kept in the tab's storage.
const wall_clock_script = `(() => {
    const Real = Date;
    const shift = () => {
        try {
            return Number(window.top.sessionStorage.getItem('zv_test_wall_shift')) || 0;
        } catch (e) {
            return 0;
        }
    };
    const now = Real.now;
    function Shifted(...args) {
        if (!new.target) {
            return new Real(now() + shift()).toString();
        }
        return args.length ? new Real(...args) : new Real(now() + shift());
    }
    Shifted.prototype = Real.prototype;
    Shifted.now = () => now() + shift();
    Shifted.parse = Real.parse;
    Shifted.UTC = Real.UTC;
    // Where the window cannot take a new Date yet (Firefox), its own now is moved.
    Real.now = Shifted.now;
    window.Date = Shifted;
})();`;

// Drops the drag element of the screen onto the centre of a screen area.
async function drag_to(page, screen, id, x, y) {
    const box = await screen.locator('#zv_screen').boundingBox();
    const item = await screen.locator('#' + id).boundingBox();
    await page.mouse.move(item.x + item.width / 2, item.y + item.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + x, box.y + y, { steps: 8 });
    await page.mouse.up();
    await assert_on_top(screen, id);
}

// The figures of a result page: totals, pass text, warning, category rows and the text as shown.
async function read_result(page) {
    await page.waitForSelector('#zv_overall_score', { timeout: 30000 });
    return page.evaluate(() => ({
        score: document.getElementById('zv_overall_score').textContent.trim(),
        max: document.getElementById('zv_overall_max').textContent.trim(),
        min: document.getElementById('zv_overall_min').textContent.trim(),
        percent: document.getElementById('zv_percent').textContent.trim(),
        description: document.getElementById('zv_result_description').textContent.trim(),
        warning: document.getElementById('zv_warning').innerHTML.trim(),
        categories: Array.from(document.querySelectorAll('.zv_category')).map((row) => ({
            name: row.querySelector('.zv_cat_name').textContent.trim(),
            score: row.querySelector('.zv_cat_score').textContent.trim(),
        })),
        text: document.body.innerText,
        bold: Array.from(document.querySelectorAll('#zv_results_text b')).map((b) => b.textContent),
    }));
}

// A new page in a context of its own, 1280 x 800 and the browser's own locale unless told, whose script
// errors and failed responses are gathered in problems.
async function watched_page(browser, viewport = { width: 1280, height: 800 }, locale = undefined) {
    const context = await browser.newContext({ viewport, locale });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push('script error: ' + error.message));
    page.on('response', (response) => {
        if (response.status() >= 400) {
            problems.push('HTTP ' + response.status() + ' for ' + response.url());
        }
    });
    return { context, page, problems };
}

async function sit(browser, url, attempt) {
    const { context, page, problems } = await watched_page(browser);
    if (attempt.timed_out) {
        await page.addInitScript(clock_script);
    }
    await page.goto(url);
    const { control } = await frames(page);

    let screen = await wait_for_page(page, '/p0.html');
    assert((await control.locator('#zv_pause').getAttribute('class')).includes('zv_off'), 'no pause before the start');
    await screen.locator('.zv_start_button').click();
    await control.locator('#zv_message', { hasText: 'Answer the questions first' }).waitFor();
    const covered = await control.evaluate(() => {
        const message = document.getElementById('zv_message').getBoundingClientRect();
        return Array.from(document.querySelectorAll('.zv_control_button, select, #zv_slider, #zv_timer')).filter((node) => {
            const r = node.getBoundingClientRect();
            return r.width > 0 && r.left < message.right && message.left < r.right && r.top < message.bottom &&
                message.top < r.bottom;
        }).map((node) => node.id);
    });
    assert.deepStrictEqual(covered, [], 'the message covers no control');
    await screen.locator('#zv0m').selectOption({ label: 'Morning' });
    await screen.locator('.zv_start_button').click();

    screen = await wait_for_page(page, '/q0.html');
    await attempt.first(screen, page);
    if (attempt.timed_out) {
        await page.evaluate(() => { window.zv_clock_step = 3; window.zv_clock_shift = 31 * 60000; });
    } else {
        if (attempt.show_answer) {
            // The integer field is left for show answer, which puts in the correct answers and marks.
            await control.locator('#zv_show_answer').click();
            screen = await wait_for_page(page, '/q0.html');
            await screen.locator('#zv1ok').waitFor({ state: 'visible' });
            assert.deepStrictEqual(await screen.evaluate(badges_on_labels), [], 'no score badge covers a label');
            assert.deepStrictEqual(await screen.evaluate(marks_off_answers), [], 'the marks stand by their answers');
            assert.strictEqual(await screen.locator('#zv1i').inputValue(), '5', 'show answer fills the field');
            assert(await screen.locator('#zv1b_tick').isVisible(), 'a right answer gets its tick');
            assert.strictEqual(await screen.locator('#zv1f').isDisabled(), true, 'a marked screen is locked');
            await page.screenshot({ path: path.join(out, 'screen_marked.png') });
        }
        if (attempt.mark) {
            await control.locator('#zv_mark').click();
            assert(await screen.locator('[id^="zv1hs"][id$="_cross"]').isVisible(), 'a wrong answer gets its cross');
            assert(await screen.locator('#zv1tf_tick').isVisible(), 'a right one its tick');
            assert(!(await screen.locator('#zv1ok').isVisible()), 'no feedback for a screen not all right');
            assert.deepStrictEqual(await screen.evaluate(marks_off_answers), [], 'the marks stand by their answers');
            await screen.locator('#zv1b').click();
            assert.strictEqual(await screen.locator('#zv1b').getAttribute('aria-checked'), 'true',
                'a marked screen keeps its answers');
        }
        if (attempt.pause) {
            await control.locator('#zv_pause').click();
            await control.locator('#zv_message', { hasText: 'Paused' }).waitFor();
            assert(!(await screen.locator('#zv1b').isVisible()), 'a paused screen is hidden');
            await control.locator('#zv_pause').click();
            assert(await screen.locator('#zv1b').isVisible(), 'the screen comes back');
        }
        if (attempt.confidence) {
            await control.locator('#zv_confidence').selectOption({ label: attempt.confidence });
        }
        if (attempt.alt_forward) {
            // Alt+Arrow with the focus in the screen, not in the control bar (the marked screen's fields are
            // disabled; its button still takes the focus).
            await screen.locator('#zv1b').focus();
            assert(await screen.evaluate(() => document.hasFocus() && document.activeElement.id === 'zv1b'),
                'the focus is in the screen');
            await page.keyboard.down('Alt');
            await page.keyboard.press('ArrowRight');
            await page.keyboard.up('Alt');
        } else if (attempt.jump) {
            // The unfinished menu lists the screens; its second entry after the heading is screen 2.
            await control.locator('#zv_unfinished').selectOption({ index: 2 });
        } else {
            await control.locator('#zv_forward').click();
        }
        screen = await wait_for_page(page, '/q1.html');
        await attempt.second(screen, page);
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
    }
    const result = await read_result(page);
    if (attempt.screenshot) {
        await page.screenshot({ path: path.join(out, 'result_page.png'), fullPage: true });
    }
    await context.close();
    return { result, problems };
}

const attempts = [
    {
        label: 'all right',
        show_answer: true,
        screenshot: true,
        async first(screen) {
            await screen.locator('#zv1b').click();
            await screen.locator('.zv_hotspot').click();
            await screen.locator('#zv1tf .zv_true').click();
            await screen.locator('#zv1m').selectOption({ label: 'Blue' });
            await screen.locator('#zv1f').fill('Paris');
        },
        async second(screen, page) {
            await drag_to(page, screen, 'zv2d', 510, 315);
        },
        expect: { score: '6.50', max: '6.50', min: '-0.15', percent: 100, description: 'Passed', drag: '1.00' },
    },
    {
        label: 'all wrong',
        jump: true,
        async first(screen) {
            await screen.locator('.zv_hotspot').click();
            await screen.locator('.zv_hotspot').click();
            await screen.locator('#zv1tf .zv_false').click();
            await screen.locator('#zv1m').selectOption({ label: 'Red' });
            await screen.locator('#zv1f').fill('London');
            await screen.locator('#zv1i').fill('3');
        },
        async second(screen, page) {
            await drag_to(page, screen, 'zv2d', 510, 135);
        },
        expect: { score: '-0.15', max: '6.50', min: '-0.15', percent: 0, description: 'Not yet passed', drag: '0.00' },
    },
    {
        label: 'mixed, by keyboard',
        mark: true,
        alt_forward: true,
        pause: true,
        confidence: 'Very confident',
        async first(screen, page) {
            await screen.locator('#zv1b').focus();
            await page.keyboard.press('Space');
            await screen.locator('#zv1tf .zv_true').focus();
            await page.keyboard.press('Enter');
            await screen.locator('#zv1m').selectOption({ label: hostile_choice });
            await screen.locator('#zv1f').focus();
            await page.keyboard.type(hostile);
            await screen.locator('#zv1i').focus();
            await page.keyboard.type('abc');
            assert.strictEqual(await screen.locator('#zv1i').inputValue(), '', 'the integer field takes digits only');
        },
        async second(screen, page) {
            await screen.locator('#zv2d').focus();
            await page.keyboard.press('Enter');
            await page.keyboard.press('Enter');
            await assert_on_top(screen, 'zv2d');
        },
        // The typed text is the field's third answer, worth 0.20.
        expect: { score: '3.65', max: '6.50', min: '-0.15', percent: 57.14, description: 'Passed', drag: '1.00' },
    },
    {
        label: 'timed out',
        timed_out: true,
        async first(screen) {
            await screen.locator('#zv1b').click();
        },
        expect: { score: '0.95', max: '6.50', min: '-0.15', percent: 16.54, description: 'Not yet passed', drag: '0.00' },
    },
];

// Opens the start page and passes the preparation screen in the given group; the first question
// screen shown is the attempt's first.
async function begin(browser, url, group, first = '/q0.html', init = null, viewport = undefined,
    locale = undefined) {
    const { context, page, problems } = await watched_page(browser, viewport, locale);
    if (process.env.ZV_BROWSER_DEBUG) {
        page.on('pageerror', (error) => console.log('# ' + error.message));
    }
    if (init) {
        await page.addInitScript(init);
    }
    await page.goto(url + '?fresh');
    const { control } = await frames(page);
    let screen = await wait_for_page(page, '/p0.html');
    await screen.locator('#zv0m').selectOption({ label: group });
    await screen.locator('.zv_start_button').click();
    screen = await wait_for_page(page, first);
    return { context, page, problems, control, screen };
}

async function finish(page, control) {
    await control.locator('#zv_finish').click();
    await control.locator('#zv_finish_yes').click();
    await page.waitForSelector('#zv_overall_score', { timeout: 30000 });
}

async function until(condition, what) {
    for (let waited = 0; !condition(); waited += 50) {
        assert(waited < 10000, 'waited in vain for ' + what);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

// The screen texts above the start button and above the first answer, made long in narrow boxes: each
// runs down past its box over what lies below.
const long_words = 'This question is about the figures in the table below; read each row with care before you ' +
    'answer, since the order of the rows and the units of each column differ from those of the last part.';
const long_texts_changes = [
    '<zvs>Welcome. Choose your group, then press the start button.</zvml><position><left>20</left><top>20</top>' +
        '<width>760</width><height>30</height>', '<zvs>' + long_words + '</zvml><position><left>20</left>' +
        '<top>20</top><width>150</width><height>26</height>',
    '<zvs>Answer every question on this screen.</zvml><position><left>20</left><top>15</top><width>760</width>' +
        '<height>30</height>', '<zvs>' + long_words + '</zvml><position><left>20</left><top>15</top>' +
        '<width>150</width><height>26</height>',
];

// A decimal answer as a candidate types it, into one field each of a screen of decimal fields that
// accept 2.5: [case, typed, what the field then shows, marked right]. A lone comma is the decimal point
// whatever the browser's locale, so "2,500" is 2.5 too.
const decimal_cases = [
    ['a decimal comma', '2,5', '2,5', true],
    ['a decimal point', '2.5', '2.5', true],
    ['a comma before three decimals', '2,500', '2,500', true],
    ['letters refused', '2a,5b', '2,5', true],
    ['a second point refused', '2..5', '2.5', true],
    ['another number with a comma', '2,6', '2,6', false],
    ['the comma left out', '25', '25', false],
];

// The screen of one decimal field per case, each with the case as its question and 2.5 as its answer,
// worth 1.
function decimal_screen() {
    const objects = decimal_cases.map(([label], n) => {
        const id = 'zv_object-3-n' + n;
        const place = '<position><left>__left__</left><top>' + (60 + 50 * n) + '</top><width>__width__</width>' +
            '<height>26</height></position>';
        return '<' + id + 't><otype>1</otype><zvml>0<zvs>0<zvs>' + label + ':</zvml>' +
            place.replace('__left__', '20').replace('__width__', '300') + '</' + id + 't><' + id + '><otype>8</otype>' +
            '<field_type>5</field_type><marks_array>2.5<q3m>100</marks_array><mark_if_not_selected>0' +
            '</mark_if_not_selected><mark_if_unmatched>0</mark_if_unmatched><text_link>' + id + 't</text_link>' +
            place.replace('__left__', '340').replace('__width__', '120') + '</' + id + '>';
    }).join('');
    return '<zvid>q3</zvid><screen_type>0</screen_type><screen_id>Decimals</screen_id><maximum_score>' +
        100 * decimal_cases.length + '</maximum_score><minimum_score>0</minimum_score><results_text_list>' +
        decimal_cases.map((_, n) => 'zv_object-3-n' + n).join(';') + '</results_text_list><object_list>' +
        '<zv_object-3-t><otype>1</otype><zvml>0<zvs>0<zvs>Type two and a half.</zvml><position><left>20</left>' +
        '<top>15</top><width>760</width><height>30</height></position></zv_object-3-t>' + objects + '</object_list>';
}

// The exam of the preparation screen and the decimal screen.
const decimal_changes = ['</object_list></zv_all_files>',
    '</object_list>zvv66qk' + decimal_screen() + '</zv_all_files>',
    '<screen_list>sp,q1,q2</screen_list>', '<screen_list>sp,q3</screen_list>'];

// The decimal screen sat in the browser's locale or the one given: each field shows what it took, the
// page's Mark and the marking engine agree with the table, and the answers go to the server as typed.
async function sit_decimals(browser, server, locale) {
    const { context, page, problems, control, screen } = await begin(browser, server.url, 'Morning', '/q0.html',
        null, undefined, locale);
    const where = locale ? ' in ' + locale : '';
    if (locale) {
        assert.strictEqual(await screen.evaluate(() => navigator.language), locale, 'the page runs in ' + locale);
    }
    for (const [n, [, typed]] of decimal_cases.entries()) {
        await screen.locator('#zv3n' + n).focus();
        await page.keyboard.type(typed);
    }
    const shown = [];
    for (const n of decimal_cases.keys()) {
        shown.push(await screen.locator('#zv3n' + n).inputValue());
    }
    assert.deepStrictEqual(shown, decimal_cases.map((c) => c[2]), 'each field shows what it took' + where);
    await control.locator('#zv_mark').click();
    const marks = () => screen.evaluate((count) => Array.from({ length: count }, (_, n) => {
        const seen = (id) => {
            const node = document.getElementById(id);
            const box = node && node.getBoundingClientRect();
            return !!node && getComputedStyle(node).visibility !== 'hidden' && box.width > 0 && box.height > 0;
        };
        return seen('zv3n' + n + '_tick') ? 'right' : seen('zv3n' + n + '_cross') ? 'wrong' : 'unmarked';
    }), decimal_cases.length);
    let marked = await marks();
    for (let waited = 0; marked.includes('unmarked') && waited < 10000; waited += 100) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        marked = await marks();
    }
    assert.deepStrictEqual(marked, decimal_cases.map((c) => (c[3] ? 'right' : 'wrong')), 'the page\'s marks' + where);
    await finish(page, control);
    const result = await read_result(page);
    assert.strictEqual(result.warning, '', 'the page\'s screen score is the engine\'s' + where);
    // The result page gives each field's answer as it was shown and the engine's mark of it.
    const lines = result.text.split('\n')
        .filter((line) => decimal_cases.some(([label]) => line.startsWith(label + ':')));
    assert.deepStrictEqual(lines, decimal_cases.map(([label, , answer, right]) =>
        label + ': ' + answer + ' \u00b7 ' + (right ? '1.00' : '0.00') + ' / 1.00'), 'the engine\'s marks' + where);
    const sent = tag(server.posted[server.posted.length - 1], 'qalist');
    assert.strictEqual(sent, '[' + shown.map((answer) => answer.replace(/,/g, '__zv_comma__')).join(',') + ']',
        'the answers are sent as shown' + where);
    await context.close();
    return problems;
}

// The options an author sets, each in a fixture changed for it: [label, server changes, sitting]. The
// changes may start with the publish kind; attempts resumed, reviewed or tried again are published to
// a station (kind 8), which fills the start page's attempt values.
const options = [
    ['a reloaded attempt comes back where the candidate was', ['__kind__', '8', '__resume__'], async (browser, server) => {
        let { context, page, problems, control, screen } = await begin(browser, server.url, 'Evening');
        await screen.locator('#zv1b').click();
        await screen.locator('#zv1f').fill('Paris');
        await control.locator('#zv_confidence').selectOption({ label: 'Confident' });
        await control.locator('#zv_forward').click();
        await wait_for_page(page, '/q1.html');
        await until(() => server.saved.length >= 2, 'the saved answers');
        await page.goto(server.url);
        ({ control } = await frames(page));
        let again = await wait_for_page(page, '/q1.html');
        await control.locator('#zv_back').click();
        again = await wait_for_page(page, '/q0.html');
        assert.strictEqual(await again.locator('#zv1b').getAttribute('aria-checked'), 'true', 'the selection is back');
        assert.strictEqual(await again.locator('#zv1f').inputValue(), 'Paris', 'the typed answer is back');
        assert.strictEqual(await control.locator('#zv_confidence').inputValue(), '2', 'the confidence is back');
        await finish(page, control);
        const sent = server.posted[server.posted.length - 1];
        assert(tag(sent, 'qalist').startsWith('[1,0,0,0,Paris'), tag(sent, 'qalist'));
        assert(tag(sent, 'palist') === '[2]', 'the preparation answer is kept: ' + tag(sent, 'palist'));
        await context.close();
        return problems;
    }],
    ['the marked attempt is stepped through with the advice', ['__kind__', '8', '__review__', '<options_and_buttons>',
        '<candidate_access><view_result>yes</view_result><allow_results_step_through>yes</allow_results_step_through>' +
        '</candidate_access><options_and_buttons>'], async (browser, server) => {
        let { context, page, problems, control, screen } = await begin(browser, server.url, 'Morning');
        await attempts[2].first(screen, page);
        await control.locator('#zv_forward').click();
        await attempts[0].second(await wait_for_page(page, '/q1.html'), page);
        await finish(page, control);
        await page.goto(server.url);
        ({ control } = await frames(page));
        const first = await wait_for_page(page, '/q0.html');
        await first.locator('#zv1b_tick').waitFor({ state: 'visible' });
        await control.locator('#zv_message', { hasText: 'Step through your answers' }).waitFor();
        assert.strictEqual(await first.locator('#zv1f').isDisabled(), true, 'nothing is answered again');
        assert(await first.locator('#zv1m_cross').isVisible(), 'the wrong menu answer has its cross');
        assert(await first.locator('#zv1f_cross').isVisible(), 'and the wrong field answer');
        assert.deepStrictEqual(await first.evaluate(marks_off_answers), [], 'the marks stand by their answers');
        await control.locator('#zv_forward').click();
        const second = await wait_for_page(page, '/q1.html');
        await second.locator('#zv2d_tick').waitFor({ state: 'visible' });
        assert.strictEqual(await second.locator('#zv2d').getAttribute('aria-label'), 'Paris: France', 'the card lies where it was dropped');
        assert.deepStrictEqual(await second.evaluate(marks_off_answers), [], 'its marks stand by it there');
        assert((await control.locator('#zv_finish').getAttribute('class')).includes('zv_off'), 'nothing to finish');
        await context.close();
        return problems;
    }],
    ['try again shows the failed screens, wiped, with extra time', ['__kind__', '8', '__try_again__', '<options_and_buttons>',
        '<options_and_buttons><try_again_wipe>1</try_again_wipe><try_again_extra>2</try_again_extra>'],
    async (browser, server) => {
        let { context, page, problems, control, screen } = await begin(browser, server.url, 'Morning');
        await attempts[1].first(screen, page);
        await control.locator('#zv_forward').click();
        await attempts[0].second(await wait_for_page(page, '/q1.html'), page);
        await finish(page, control);
        await page.goto(server.url);
        ({ control } = await frames(page));
        const again = await wait_for_page(page, '/q0.html');
        assert.strictEqual(await again.locator('#zv1f').inputValue(), '', 'the answers are wiped');
        const entries = await control.evaluate(() => document.querySelectorAll('#zv_unfinished option').length);
        assert.strictEqual(entries, 2, 'one failed screen under the heading');
        const left = await control.locator('#zv_timer').innerText();
        assert(/^3[12]:/.test(left), 'thirty minutes and two more: ' + left);
        await context.close();
        return problems;
    }],
    ['a survey is never marked', ['<zvid>c-b</zvid>', '<zvid>c-b</zvid><c_type>2</c_type>'], async (browser, server) => {
        const { context, page, problems, control, screen } = await begin(browser, server.url, 'Morning');
        await screen.locator('#zv1b').click();
        assert((await control.locator('#zv_mark').getAttribute('class')).includes('zv_off'), 'the mark button is off');
        await control.locator('#zv_mark').focus();
        await page.keyboard.press('Enter');
        assert(!(await screen.locator('#zv1b_tick').isVisible()), 'no tick');
        assert.strictEqual(await screen.locator('#zv1f').isDisabled(), false, 'the screen stays open');
        await context.close();
        return problems;
    }],
    ['without a finish button the last screen\'s forward finishes', ['<finish_button>1</finish_button>',
        '<finish_button>0</finish_button>'], async (browser, server) => {
        const { context, page, problems, control } = await begin(browser, server.url, 'Morning');
        assert.strictEqual(await control.evaluate(() => !!document.getElementById('zv_finish')), false, 'no finish button');
        await control.locator('#zv_forward').click();
        await wait_for_page(page, '/q1.html');
        await control.locator('#zv_forward').click();
        await control.locator('#zv_finish_yes').click();
        await page.waitForSelector('#zv_overall_score', { timeout: 30000 });
        await context.close();
        return problems;
    }],
    ['an exported folder shuffles the screens between the first and last', ['__kind__', '7', '<options_and_buttons>',
        '<options_and_buttons><random_order>1</random_order>'], async (browser, server) => {
        const { context, problems, control, screen } = await begin(browser, server.url, 'Morning', '/q1.html',
            'Math.random = () => 0;');
        // Mark marks the screen shown, not the one at its place in the content.
        await control.locator('#zv_mark').click();
        await screen.locator('#zv2d_cross').waitFor({ state: 'visible' });
        const badge = await screen.evaluate(() => {
            const node = document.getElementById('zv2d_score');
            return node ? getComputedStyle(node).visibility + ' ' + node.querySelector('.zv_value').textContent : 'none';
        });
        assert.strictEqual(badge, 'visible 0.00', 'the shown screen\'s badge');
        await context.close();
        return problems;
    }],
    ['the raise-issue panel cancels and sends to the frame page\'s address', ['__kind__', '9', '<options_and_buttons>',
        '<options_and_buttons><raise_issue_option>1</raise_issue_option>'], async (browser, server) => {
        const { context, page, problems, control } = await begin(browser, server.url, 'Morning');
        const before = server.issues.length;
        await control.locator('#zv_unfinished').selectOption({ label: 'Raise an issue' });
        await control.locator('#zv_issue_text').fill('never sent');
        await control.locator('#zv_issue_cancel').click();
        assert(!(await control.locator('#zv_raise_issue').isVisible()), 'cancel closes the panel');
        await control.locator('#zv_unfinished').selectOption({ label: 'Raise an issue' });
        assert.strictEqual(await control.locator('#zv_issue_text').inputValue(), '', 'a new issue starts empty');
        await control.locator('#zv_issue_text').fill('Screen <b>1</b> & more');
        await control.locator('#zv_issue_send').click();
        await control.locator('#zv_message', { hasText: 'Message sent' }).waitFor();
        assert.deepStrictEqual(server.issues.slice(before),
            ['<screen>0</screen><issue>Screen__zv_space__&lt;b>1&lt;/b>__zv_space__&amp;__zv_space__more</issue>']);
        await context.close();
        return problems;
    }],
    ['score badges placed above their answers keep off the shapes and answers', ['<show_percent_or_score>2',
        '<show_percent_or_score>5'], async (browser, server) => {
        const { context, problems, control, screen } = await begin(browser, server.url, 'Morning');
        // The true/false is left unanswered; its badge would stand on the hotspot's shape above it.
        await screen.locator('#zv1f').fill('London');
        await control.locator('#zv_mark').click();
        await screen.locator('#zv1tf_cross').waitFor({ state: 'visible' });
        assert.deepStrictEqual(await screen.evaluate(marks_off_answers, false), [], 'the marks cover nothing');
        await context.close();
        return problems;
    }],
    ['a video shows its controls over its box and plays', ['<zv_object-2-h1>', '<zv_object-2-v><otype>12</otype>' +
        '<remote_video>__clip_url__</remote_video><style>1</style><position><left>40</left><top>160</top>' +
        '<width>240</width><height>180</height></position></zv_object-2-v><zv_object-2-h1>'], async (browser, server) => {
        const { context, page, problems, control } = await begin(browser, server.url, 'Morning');
        await control.locator('#zv_forward').click();
        const screen = await wait_for_page(page, '/q1.html');
        await screen.locator('#zv2v video').waitFor({ state: 'visible' });
        // The shape style's line is 2 wide: the video fills the box within it.
        const shown = await screen.evaluate(() => {
            const video = document.querySelector('#zv2v video');
            const shape = document.getElementById('zv2v').getBoundingClientRect();
            const r = video.getBoundingClientRect();
            return { controls: video.controls, box: [r.left - shape.left, r.top - shape.top, r.width, r.height] };
        });
        assert.deepStrictEqual(shown, { controls: true, box: [2, 2, 236, 176] }, 'the video with its controls fills its box');
        // Pressed where its play control stands, in the middle, it plays.
        const box = await screen.locator('#zv2v video').boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        let state = null;
        for (let waited = 0; !(state && !state.paused && state.time > 0); waited += 100) {
            assert(waited < 15000, 'the video does not play: ' + JSON.stringify(state));
            await new Promise((resolve) => setTimeout(resolve, 100));
            state = await screen.evaluate(() => {
                const video = document.querySelector('#zv2v video');
                return { paused: video.paused, time: video.currentTime, error: video.error && video.error.code };
            });
        }
        await context.close();
        return problems;
    }],
    ['a text run past its box takes no click of the answer below', long_texts_changes, async (browser, server) => {
        const { context, page, problems } = await watched_page(browser);
        await page.goto(server.url + '?fresh');
        let screen = await wait_for_page(page, '/p0.html');
        await screen.locator('#zv0m').selectOption({ label: 'Morning' });
        await click_under_text(page, screen, 'zv0t', '.zv_start_button');
        screen = await wait_for_page(page, '/q0.html');
        await click_under_text(page, screen, 'zv1t', '#zv1b');
        assert.strictEqual(await screen.locator('#zv1b').getAttribute('aria-checked'), 'true', 'the box is ticked');
        await context.close();
        return problems;
    }],
    ['at 1366 x 768 the control bar stands in view over a taller screen', ['<screen_size>800x480</screen_size>',
        '<screen_size>1024x768</screen_size>'], async (browser, server) => {
        const { context, page, problems, control } = await begin(browser, server.url, 'Morning', '/q0.html', null,
            { width: 1366, height: 768 });
        const view = await page.evaluate(() => ({ height: window.innerHeight, scrolled: window.scrollY }));
        assert.strictEqual(view.scrolled, 0, 'nothing scrolled');
        const in_view = async (what) => {
            for (const id of ['#zv_forward', '#zv_mark', '#zv_finish']) {
                const box = await control.locator(id).boundingBox();
                assert(box && box.y >= 0 && box.y + box.height <= view.height,
                    what + ': ' + id + ' at ' + JSON.stringify(box) + ' in a view ' + view.height + ' high');
            }
        };
        await in_view('the first question');
        // The foot of the screen is reached by scrolling, and then shows above the bar.
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        const placed = await page.evaluate(() => {
            const box = (name) => document.getElementsByName(name)[0].getBoundingClientRect();
            return { screen: box('zv_screen_frame').bottom, bar: box('zv_control_frame').top };
        });
        assert(placed.screen <= placed.bar + 0.5, 'the screen\'s foot above the bar: ' + JSON.stringify(placed));
        await in_view('scrolled to the foot');
        await page.screenshot({ path: path.join(out, 'control_bar_1366x768.png') });
        await context.close();
        return problems;
    }],
    ['the slider dragged along its line shows the screen there', [], async (browser, server) => {
        const { context, page, problems, control } = await begin(browser, server.url, 'Morning');
        const slider = await control.locator('#zv_slider').boundingBox();
        const line = await control.locator('#zv_slider_line').boundingBox();
        await page.mouse.move(slider.x + slider.width / 2, slider.y + 4);
        await page.mouse.down();
        await page.mouse.move(line.x + line.width, slider.y + 4, { steps: 6 });
        await page.mouse.up();
        await wait_for_page(page, '/q1.html');
        await context.close();
        return problems;
    }],
    ['a decimal answer is kept as typed and marked alike with a comma or a point', decimal_changes,
        async (browser, server) => {
            const problems = [];
            for (const locale of [undefined, 'de-DE']) {
                problems.push(...await sit_decimals(browser, server, locale));
            }
            return problems;
        }],
];

// Clicks with the mouse at the centre of the answer that the text lies over, shown whole past its box.
async function click_under_text(page, screen, text_id, selector) {
    const over = await screen.evaluate(([text, wanted]) => {
        const box = document.getElementById(text);
        const r = box.getBoundingClientRect();
        const words = document.createRange();
        words.selectNodeContents(box);
        const a = document.querySelector(wanted).getBoundingClientRect();
        const x = a.left + a.width / 2, y = a.top + a.height / 2;
        const shown = words.getBoundingClientRect();
        return { overflow: getComputedStyle(box).overflow, past: shown.bottom > r.bottom,
            covers: shown.left <= x && x <= shown.right && shown.top <= y && y <= shown.bottom };
    }, [text_id, selector]);
    assert.deepStrictEqual(over, { overflow: 'visible', past: true, covers: true },
        'the text is shown whole, past its box, over ' + selector);
    const box = await screen.locator(selector).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// The names of a frame's answers in Chromium's own accessibility tree, as "role name" in page order.
async function answer_names(page, frame_name) {
    const cdp = await page.context().newCDPSession(page);
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const frame = (frameTree.childFrames || []).find((child) => child.frame.name === frame_name);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree', { frameId: frame.frame.id });
    await cdp.detach();
    const roles = ['checkbox', 'radiogroup', 'radio', 'combobox', 'textbox', 'button'];
    return nodes.filter((node) => !node.ignored && node.role && roles.includes(node.role.value))
        .map((node) => node.role.value + ' ' + (node.name ? node.name.value : ''));
}

// The names once they are the expected ones (the player wires a page after it has loaded), or the last
// read after ten seconds.
async function settled_names(page, expected) {
    let names = [];
    for (let tries = 0; tries < 100; ++tries) {
        names = await answer_names(page, 'zv_screen_frame');
        if (JSON.stringify(names) === JSON.stringify(expected)) {
            break;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return names;
}

// Each answer is named by its question's text (the screen's title where it has none), the true/false
// halves within their named group, a drag card by its words and then by the target it stands on.
async function sit_named(browser, url) {
    const { context, page, problems } = await watched_page(browser);
    await page.goto(url + '?fresh');
    const { control } = await frames(page);
    const screen = await wait_for_page(page, '/p0.html');
    const prep = ['combobox Your group', 'button Start'];
    assert.deepStrictEqual(await settled_names(page, prep), prep);
    await screen.locator('#zv0m').selectOption({ label: 'Morning' });
    await screen.locator('.zv_start_button').click();
    await wait_for_page(page, '/q0.html');
    const first = ['checkbox Tick this box.', 'checkbox Click the area on the left.',
        'radiogroup Water boils at 100 degrees at sea level.', 'combobox The colour of a clear sky:',
        'textbox The capital of France:', 'textbox A whole number from 5 to 10:', 'radio true', 'radio false'];
    assert.deepStrictEqual(await settled_names(page, first), first);
    await control.locator('#zv_forward').click();
    const drag = await wait_for_page(page, '/q1.html');
    assert.deepStrictEqual(await settled_names(page, ['button Paris']), ['button Paris']);
    await drag_to(page, drag, 'zv2d', 510, 315);
    const placed = await settled_names(page, ['button Paris: France']);
    await context.close();
    return { problems, placed };
}

// Firefox's own accessibility tree, asked through WebDriver BiDi for a button by its name: the start
// button is found as "Start", and no button is named by the screen's question.
async function start_button_named(browser, url) {
    const { context, page, problems } = await watched_page(browser);
    await page.goto(url + '?fresh');
    const frame = await (await wait_for_page(page, '/p0.html')).frame();
    const start = await frame.waitForSelector('aria/Start[role="button"]', { timeout: 30000 });
    assert.strictEqual(await start.evaluate((node) => node.className), 'zv_start_button', 'the start button');
    assert.strictEqual(await frame.$('aria/Your group[role="button"]'), null, 'no button is named by the question');
    await context.close();
    return problems;
}

// An exported folder has no server: the control page marks the attempt itself and shows the result
// with the pass rule's description.
async function sit_export(browser, url, grab = '', drag = false) {
    const { context, page, problems, control } = await begin(browser, url, 'Evening');
    let screen = await wait_for_page(page, '/q0.html');
    if (grab) {
        await page.screenshot({ path: path.join(out, grab) });
    }
    await attempts[0].first(screen, page);
    await control.locator('#zv_forward').click();
    screen = await wait_for_page(page, '/q1.html');
    if (drag) {
        await attempts[0].second(screen, page);
    }
    await control.locator('#zv_finish').click();
    await control.locator('#zv_finish_yes').click();
    await screen.locator('.zv_local_result').waitFor();
    const text = await screen.locator('.zv_local_result').innerText();
    const title = await page.evaluate(() => document.title);
    const lit = await lit_controls(control);
    // A press on a greyed control does nothing to the finished attempt.
    await control.locator('#zv_back').click({ force: true });
    await control.locator('#zv_mark').click({ force: true });
    assert.strictEqual(await screen.locator('.zv_local_result').innerText(), text, 'the result stays');
    assert.strictEqual(await control.evaluate(() => zv.finished), true, 'the attempt stays finished');
    await context.close();
    return { text, problems, title, lit };
}

// The controls of the bar that still offer themselves: a button not greyed, a menu not disabled.
function lit_controls(control) {
    return control.evaluate(() => ['zv_back', 'zv_forward', 'zv_finish', 'zv_mark', 'zv_show_answer', 'zv_pause',
        'zv_unfinished', 'zv_confidence'].filter((id) => {
        const node = document.getElementById(id);
        if (!node || node.offsetParent === null) {
            return false;
        }
        return node.tagName === 'SELECT' ? !node.disabled : !node.classList.contains('zv_off') ||
            node.getAttribute('aria-disabled') !== 'true';
    }));
}

// An exported attempt reloaded on its second screen takes up where it was, with its answers, in the
// screens the attempt chose.
async function sit_export_reloaded(browser, url) {
    const { context, page, problems, control, screen } = await begin(browser, url, 'Evening');
    await attempts[0].first(screen, page);
    await control.locator('#zv_forward').click();
    await wait_for_page(page, '/q1.html');
    const screens = await control.evaluate(() => zv.screens.join(','));
    await page.goto(url);
    const again = await frames(page);
    await wait_for_page(page, '/q1.html');
    assert.strictEqual(await again.control.evaluate(() => zv.screens.join(',')), screens, 'the attempt\'s screens');
    await again.control.locator('#zv_back').click();
    const first = await wait_for_page(page, '/q0.html');
    assert.strictEqual(await first.locator('#zv1b').getAttribute('aria-checked'), 'true', 'the selection is back');
    assert.strictEqual(await first.locator('#zv1f').inputValue(), 'Paris', 'the typed answer is back');
    await again.control.locator('#zv_forward').click();
    const second = await wait_for_page(page, '/q1.html');
    await again.control.locator('#zv_finish').click();
    await again.control.locator('#zv_finish_yes').click();
    await second.locator('.zv_local_result').waitFor();
    const text = await second.locator('.zv_local_result').innerText();
    await context.close();
    return { text, problems };
}

// The timer's reading in seconds.
async function clock(control) {
    const shown = await control.locator('#zv_timer').innerText();
    const match = /^(\d+):(\d\d)$/.exec(shown.trim());
    assert(match, 'the timer reads ' + shown);
    return parseInt(match[1], 10) * 60 + parseInt(match[2], 10);
}

// The clock once it has run down to at most the given reading.
async function clock_down_to(control, seconds) {
    for (let waited = 0; ; waited += 100) {
        const left = await clock(control);
        if (left <= seconds) {
            return left;
        }
        assert(waited < 20000, 'the clock stands at ' + left);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

// A timed export (30 minutes) reloaded on each screen after some seconds there, twice on the first:
// every reload goes on from the time left, and the attempt's times hold the seconds sat on each screen.
async function sit_timed_reloads(browser, url) {
    const { context, page, problems } = await begin(browser, url, 'Evening');
    let { control } = await frames(page);
    const clocks = [];
    const reload = async (screen_page) => {
        const before = await clock(control);
        await page.goto(url);
        ({ control } = await frames(page));
        await wait_for_page(page, screen_page);
        const after = await clock(control);
        clocks.push(before + '->' + after);
        assert(after <= before + 1, 'the reload gave the time back: ' + before + ' s left, then ' + after);
    };
    // Each stay is counted from the clock as the screen shows: a loaded machine may take seconds to
    // show it, and a stay then measured from the start would be over before it began.
    const stay = async (seconds) => clock_down_to(control, (await clock(control)) - seconds);
    await stay(3);
    await reload('/q0.html');
    await stay(2);
    await reload('/q0.html');
    await control.locator('#zv_forward').click();
    await wait_for_page(page, '/q1.html');
    await stay(3);
    await reload('/q1.html');
    const sat = await control.evaluate(() => {
        zv_note_time();
        const per_screen = zv.screens.map((n) => zv.times[n]);
        const recorded = zv.screens.map((n) => zv.record.filter((entry) => entry.startsWith(n + ':'))
            .reduce((sum, entry) => sum + parseInt(entry.split(':')[1], 10), 0));
        return { per_screen, recorded };
    });
    const times = sat.per_screen.map((ms) => (ms / 1000).toFixed(1));
    assert.deepStrictEqual(sat.recorded, sat.per_screen, 'the record holds the times');
    assert(sat.per_screen[0] >= 4000, 'the first screen\'s time holds the seconds before both reloads: ' + times);
    assert(sat.per_screen[1] >= 2000, 'the second screen\'s the seconds before its reload: ' + times);
    await context.close();
    return { clocks, times, problems };
}

// The seconds from a start, on the test's own monotonic clock.
function seconds_since(start) {
    return (performance.now() - start) / 1000;
}

// The timer's reading, the same test second: a reading must come down by the seconds that passed,
// give or take the rounding of two readings and a busy machine's delay.
function assert_ran(before, after, seconds, what) {
    const down = before - after;
    assert(down >= seconds - 2.5 && down <= seconds + 2.5,
        what + ': the clock went from ' + before + ' to ' + after + ' s left in ' + seconds.toFixed(1) + ' s');
}

// A timed exam with the computer's clock set an hour on, then an hour back, each while the candidate
// sits, reloads and goes on: the time left runs down as the seconds pass and no further, nothing times
// out, and every second sat is in the attempt's times and record as the server receives them.
async function sit_moved_clock(browser, server) {
    const { context, page, problems, control } = await begin(browser, server.url, 'Morning', '/q0.html',
        wall_clock_script);
    const started = performance.now();
    let bar = control;
    const readings = [];
    for (const [shift, label] of [[3600000, 'an hour on'], [-3600000, 'an hour back']]) {
        let before = await clock(bar);
        let from = performance.now();
        await page.evaluate((value) => sessionStorage.setItem('zv_test_wall_shift', String(value)), shift);
        // The player's frame sees the moved clock.
        const seen = () => bar.evaluate(() => Math.round((Date.now() - performance.timeOrigin - performance.now()) / 60000));
        assert.strictEqual(await seen(), shift / 60000, 'the control frame\'s clock is moved');
        await new Promise((done) => setTimeout(done, 2000));
        let after = await clock(bar);
        assert_ran(before, after, seconds_since(from), label);
        readings.push(before + '->' + after);
        before = after;
        from = performance.now();
        await page.goto(server.url);
        ({ control: bar } = await frames(page));
        await wait_for_page(page, '/q0.html');
        after = await clock(bar);
        assert.strictEqual(await seen(), shift / 60000, 'the reloaded control frame\'s clock is moved');
        assert_ran(before, after, seconds_since(from), label + ', reloaded');
        readings.push(before + '->' + after);
    }
    assert.strictEqual(await bar.evaluate(() => zv.finished), false, 'nothing timed out');
    await bar.locator('#zv_forward').click();
    await wait_for_page(page, '/q1.html');
    const sat = seconds_since(started);
    await finish(page, bar);
    const sent = server.posted[server.posted.length - 1];
    const times = tag(sent, 'screen_times').split(',').map(Number);
    const record = tag(sent, 't_record').split(';').map((entry) => entry.split(':').map(Number));
    assert(record.every(([, ms]) => ms >= 0), 'no time in the record is negative: ' + tag(sent, 't_record'));
    for (let n = 0; n < times.length; ++n) {
        const booked = record.filter(([screen]) => screen === n).reduce((sum, [, ms]) => sum + ms, 0);
        assert.strictEqual(booked, times[n], 'the record holds screen ' + n + '\'s time');
    }
    const total = times.reduce((sum, ms) => sum + ms, 0) / 1000;
    assert(total >= sat - 2.5 && total <= sat + 2.5, 'the times hold the ' + sat.toFixed(1) + ' s sat: ' + total);
    assert.strictEqual(tag(server.finals[server.finals.length - 1], 'timed_out'), '', 'the engine marks no time-out');
    await context.close();
    return { readings, total, problems };
}

// A reload every 100 ms for 20 s, as a held F5 does: the time between leaving a page and the next
// one running is sat, so the clock comes down by the seconds that passed.
async function sit_held_reload(browser, url) {
    const { context, page, problems, control } = await begin(browser, url, 'Evening');
    const before = await clock(control);
    const from = performance.now();
    let reloads = 0;
    while (performance.now() - from < 20000) {
        ++reloads;
        // The page goes while it is asked: the question may never be answered.
        await Promise.race([page.evaluate(() => { window.location.reload(); }).catch(() => {}),
            new Promise((done) => setTimeout(done, 1000))]);
        await new Promise((done) => setTimeout(done, 100));
    }
    await new Promise((done) => setTimeout(done, 500));
    const { control: bar } = await frames(page);
    await wait_for_page(page, '/q0.html');
    const after = await clock(bar);
    const seconds = seconds_since(from);
    assert_ran(before, after, seconds, reloads + ' reloads');
    const sat = await bar.evaluate(() => {
        zv_note_time();
        return zv.times[zv.screens[0]];
    });
    assert(sat / 1000 >= seconds - 2.5, 'the screen\'s time holds the ' + seconds.toFixed(1) + ' s: ' + sat);
    await context.close();
    return { text: before + '->' + after + ' in ' + seconds.toFixed(1) + ' s, ' + reloads + ' reloads', problems };
}

// Two exports of one content (the same name and screens), put on one web site and opened in one tab:
// the second starts an attempt of its own, and the first's attempt is still kept for it.
async function sit_two_exports(browser, first_url, second_url) {
    const { context, page, problems, control, screen } = await begin(browser, first_url, 'Evening');
    await attempts[0].first(screen, page);
    await control.locator('#zv_forward').click();
    await wait_for_page(page, '/q1.html');
    await page.goto(second_url);
    await wait_for_page(page, '/p0.html');
    const second = (await frames(page)).control;
    assert.strictEqual(await second.evaluate(() => zv.started), false, 'the second export starts afresh');
    await page.goto(first_url);
    await wait_for_page(page, '/q1.html');
    await context.close();
    return problems;
}

// An export sat from its folder on a web site, then the same content exported into that folder again
// while the candidate has it open: the next reload goes on with the attempt, its answers back.
async function sit_exported_again(browser, url, export_again) {
    const { context, page, problems, control, screen } = await begin(browser, url, 'Evening');
    await attempts[0].first(screen, page);
    await control.locator('#zv_forward').click();
    await wait_for_page(page, '/q1.html');
    const rebuilt = await export_again();
    try {
        await page.goto(url);
        const again = await frames(page);
        await wait_for_page(page, '/q1.html');
        await again.control.locator('#zv_back').click();
        const first = await wait_for_page(page, '/q0.html');
        assert.strictEqual(await first.locator('#zv1f').inputValue(), 'Paris', 'the typed answer is back');
    } finally {
        rebuilt.child.kill();
        await context.close();
    }
    return problems;
}

// Whether a file of the profile's site storage holds the text: what a crash of the browser leaves.
function stored_on_disk(folder, text) {
    const wanted = Buffer.from(text);
    const look = (where, depth) => {
        let entries = [];
        try {
            entries = fs.readdirSync(where, { withFileTypes: true });
        } catch (e) {
            return false;
        }
        return entries.some((entry) => {
            const full = path.join(where, entry.name);
            if (entry.isDirectory()) {
                return depth < 6 && look(full, depth + 1);
            }
            try {
                return fs.readFileSync(full).includes(wanted);
            } catch (e) {
                return false;
            }
        });
    };
    return ['Default/Local Storage', 'storage/default', 'webappsstore.sqlite'].some((part) => look(path.join(folder, part), 0));
}

// The browser killed mid-exam on a profile of the test's own, then started again on it and the tab's
// address opened as a restored tab does: the attempt goes on from its second screen, its answers back.
async function sit_through_a_crash(name, url) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-profile-'));
    let browser = await launch_profile(name, folder);
    const problems = [];
    try {
        let page = await browser.context.newPage();
        page.on('pageerror', (error) => problems.push('script error: ' + error.message));
        await page.goto(url + '?fresh');
        let { control } = await frames(page);
        let screen = await wait_for_page(page, '/p0.html');
        await screen.locator('#zv0m').selectOption({ label: 'Evening' });
        await screen.locator('.zv_start_button').click();
        screen = await wait_for_page(page, '/q0.html');
        await attempts[0].first(screen, page);
        await control.locator('#zv_forward').click();
        await wait_for_page(page, '/q1.html');
        // The kill comes once the browser has written the attempt as it stands (its storage writes
        // behind by a few seconds).
        for (let waited = 0; !stored_on_disk(folder, '"position":1'); waited += 200) {
            assert(waited < 60000, 'the browser never wrote the kept attempt');
            await new Promise((resolve) => setTimeout(resolve, 200));
        }
        assert(browser.kill() > 0, 'the browser process was found');
        await browser.context.close().catch(() => {});
        browser = await launch_profile(name, folder);
        page = await browser.context.newPage();
        page.on('pageerror', (error) => problems.push('script error: ' + error.message));
        await page.goto(url + '?fresh');
        ({ control } = await frames(page));
        await wait_for_page(page, '/q1.html');
        await control.locator('#zv_back').click();
        const first = await wait_for_page(page, '/q0.html');
        assert.strictEqual(await first.locator('#zv1f').inputValue(), 'Paris', 'the typed answer is back');
        await control.locator('#zv_forward').click();
        const second = await wait_for_page(page, '/q1.html');
        await control.locator('#zv_finish').click();
        await control.locator('#zv_finish_yes').click();
        await second.locator('.zv_local_result').waitFor();
        return { text: await second.locator('.zv_local_result').innerText(), problems };
    } finally {
        await browser.context.close().catch(() => {});
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// A finger's swipe over a screen on a phone (360x640, touch): the view pans on the drag screen as on
// the others, the card itself keeps the touch for dragging. Gives the pixels each swipe moved.
async function swipe_on_a_phone(browser, url) {
    const context = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true,
        deviceScaleFactor: 2 });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push('script error: ' + error.message));
    const session = await context.newCDPSession(page);
    // At scale 1 (as a candidate zooms in to read), a finger put down on the screen away from any
    // card and moved 250 px to the left.
    const swipe = async () => {
        await session.send('Emulation.setPageScaleFactor', { pageScaleFactor: 1 });
        await page.evaluate(() => window.scrollTo(0, 0));
        const from = await page.evaluate(() => [visualViewport.pageLeft, visualViewport.scale]);
        assert(Math.abs(from[1] - 1) < 0.01, 'the page is at scale 1: ' + from[1]);
        const box = await page.evaluate(() => {
            const r = document.getElementsByName('zv_screen_frame')[0].getBoundingClientRect();
            return { x: r.left + 300, y: r.top + 440 };
        });
        const at = (dx) => [{ x: Math.round(box.x - dx), y: Math.round(box.y) }];
        await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
        for (let step = 1; step <= 10; ++step) {
            await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(25 * step) });
        }
        await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        let moved = 0;
        for (let waited = 0; waited < 2000 && moved < 100; waited += 100) {
            await new Promise((resolve) => setTimeout(resolve, 100));
            moved = (await page.evaluate(() => visualViewport.pageLeft)) - from[0];
        }
        return Math.round(moved);
    };
    try {
        await page.goto(url + '?fresh');
        const { control } = await frames(page);
        let screen = await wait_for_page(page, '/p0.html');
        await screen.locator('#zv0m').selectOption({ label: 'Evening' });
        await screen.locator('.zv_start_button').click();
        await wait_for_page(page, '/q0.html');
        const text = await swipe();
        await control.locator('#zv_forward').click();
        screen = await wait_for_page(page, '/q1.html');
        const drag = await swipe();
        const card = await screen.evaluate(() => getComputedStyle(document.getElementById('zv2d')).touchAction);
        return { text, drag, card, problems };
    } finally {
        await context.close();
    }
}

// Where the browser keeps nothing for the page, leaving an unfinished attempt asks first.
async function sit_export_unkept(browser, url) {
    const blocked = () => ['localStorage', 'sessionStorage'].forEach((name) => Object.defineProperty(window, name, {
        get() { throw new DOMException('blocked', 'SecurityError'); } }));
    const { context, page, problems, control, screen } = await begin(browser, url, 'Evening', '/q0.html', blocked);
    await attempts[0].first(screen, page);
    await control.locator('#zv_forward').click();
    await wait_for_page(page, '/q1.html');
    const asked = [];
    page.on('dialog', (dialog) => {
        asked.push(dialog.type());
        dialog.dismiss();
    });
    await page.goto(url).catch(() => {});
    await until(() => asked.length > 0, 'the leave question');
    const kept = await control.evaluate(() => zv.position);
    await context.close();
    return { asked, kept, problems };
}

// An export whose name holds double quotes, whose only pass rule is a category's (the drag screen's at
// least 50 %) and whose first level's description is typed markup, stored as the editor stores it.
const typed_description = '<b>bold</b> &amp;';
const quoted_name = '"dq" check';
const export_texts_changes = [
    ['<name>Browser check</name>', '<name>' + quoted_name + '</name>'],
    ['<rule_list>r1</rule_list><r1><cat>0</cat>', '<rule_list>r1</rule_list><r1><cat>k1</cat>'],
    ['<result_description>Not yet passed</result_description>', '<result_description>' +
        typed_description.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;') + '</result_description>'],
];

// The first screen allows one selection and the drag screen one placed card: as the editor's preview
// does, a new selection takes back the oldest one.
const limits_changes = [
    ['<zvid>q1</zvid>', '<zvid>q1</zvid><max_selections>1</max_selections>'],
    ['<zvid>q2</zvid>', '<zvid>q2</zvid><max_selections>1</max_selections>'],
    ['<zv2d_drag_adjustment>', '<zv2e_drag_image>' + drag_picture() + '</zv2e_drag_image><zv2e_width>100</zv2e_width>' +
        '<zv2e_height>36</zv2e_height><zv2d_drag_adjustment>'],
    ['<zv_object-2-h1>', '<zv_object-2-e><otype>9</otype><zvml>0<zvs>0<zvs>Madrid</zvml><marks_array><sid>zv_object-2-h1' +
        '</sid><mk>100</mk><tg>2</tg></marks_array><position><left>40</left><top>300</top><width>100</width>' +
        '<height>36</height></position></zv_object-2-e><zv_object-2-h1>'],
];

function drag_picture() {
    return /<zv2d_drag_image>([^<]*)</.exec(fs.readFileSync(path.join(fixture, 'start.txt'), 'utf8'))[1];
}

async function sit_limits(browser, url) {
    const { context, page, problems, control } = await begin(browser, url, 'Morning');
    let screen = await wait_for_page(page, '/q0.html');
    await screen.locator('#zv1b').click();
    await screen.locator('.zv_hotspot').click();
    assert.strictEqual(await screen.locator('#zv1b').getAttribute('aria-checked'), 'false', 'the oldest selection is taken back');
    assert.strictEqual(await screen.locator('.zv_hotspot').getAttribute('aria-checked'), 'true', 'the new one stands');
    // Marked with the true/false, the menu and the fields unanswered.
    await control.locator('#zv_mark').click();
    await screen.locator('#zv1tf_cross').waitFor({ state: 'visible' });
    assert.deepStrictEqual(await screen.evaluate(marks_off_answers), [], 'the marks stand by their answers');
    await control.locator('#zv_forward').click();
    screen = await wait_for_page(page, '/q1.html');
    await drag_to(page, screen, 'zv2d', 510, 315);
    await drag_to(page, screen, 'zv2e', 510, 135);
    assert.strictEqual(await screen.locator('#zv2d').getAttribute('aria-label'), 'Paris', 'the first card goes home');
    assert.strictEqual(await screen.locator('#zv2e').getAttribute('aria-label'), 'Madrid: Spain', 'the second stays');
    // Show answer places the cards that gain the most, no more than the limit.
    await control.locator('#zv_show_answer').click();
    screen = await wait_for_page(page, '/q1.html');
    await screen.locator('#zv2d_tick').waitFor({ state: 'visible' });
    const placed = await screen.evaluate(() => ['zv2d', 'zv2e'].map((id) => document.getElementById(id).getAttribute('aria-label')));
    assert.deepStrictEqual(placed, ['Paris: France', 'Madrid'], 'one card placed by show answer');
    assert.deepStrictEqual(await screen.evaluate(marks_off_answers), [], 'its marks stand by it where it lies');
    await control.locator('#zv_finish').click();
    await control.locator('#zv_finish_yes').click();
    await page.waitForSelector('#zv_overall_score', { timeout: 30000 });
    await context.close();
    return problems;
}

// Runs one check of the list, counting a failure without stopping the others.
// ZV_CHECK=<words>[|<words>...] runs only the checks whose label holds one of them (a developer's
// narrowing).
async function check(label, body) {
    if (process.env.ZV_CHECK && !process.env.ZV_CHECK.split('|').some((words) => label.includes(words))) {
        return 0;
    }
    try {
        const said = await body();
        console.log('ok - ' + label + (said ? ': ' + said : ''));
        return 0;
    } catch (error) {
        console.log('not ok - ' + label + ': ' + (error.stack || error));
        return 1;
    }
}

async function sit_attempt(browser, server, attempt) {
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
    assert.strictEqual(server.finals.length, before + 1, 'the attempt was marked once');
    const final = server.finals[server.finals.length - 1];
    assert.strictEqual(tag(final, 'total'), e.score);
    assert.strictEqual(tag(final, 'timed_out'), attempt.timed_out ? '1' : '');
    const sent = server.posted[server.posted.length - 1];
    if (attempt.timed_out) {
        // The tick that sees the end comes a minute late (as a hidden tab's timers do), and the clock moves
        // on while it runs: the time booked is the limit's, 30 minutes to the millisecond.
        const booked = tag(sent, 'screen_times').split(',').reduce((sum, time) => sum + Number(time), 0);
        assert.strictEqual(booked, 30 * 60000, 'the time booked is the limit: ' + booked + ' ms');
    }
    assert.strictEqual(tag(sent, 'screen_confidence'), attempt.confidence ? '3,-1' : '-1,-1');
    assert(result.text.includes(attempt.confidence ? 'Confidence 3' : 'Confidence not rated'),
        'the result page shows the confidence');
    const screens = tag(final, 'screen_scores').split('],[');
    assert.strictEqual(screens.length, 2, 'one score entry per question screen');
    if (attempt.label.startsWith('mixed')) {
        const answers = tag(final, 'qalist').split('],[')[0].split(',');
        assert.strictEqual(answers.length, 6, 'the typed answer keeps the entries apart: ' + answers);
        assert(answers[4].includes('&lt;b>x&lt;/b>__zv_comma____zv_space____zv_d_quote__q'), answers[4]);
        assert(result.text.includes(hostile), 'the typed answer is shown exactly as typed');
        assert(result.text.includes(hostile_choice), 'the chosen menu answer is shown exactly as written');
        assert(!result.text.includes('&lt;') && !result.text.includes('&amp;'), 'and escaped once only');
        assert(!result.bold.includes('x'), 'the typed markup made no element');
    }
    return result.score + ' of ' + result.max + ', ' + result.percent + ', ' + result.description;
}

// Every exam of the list in one browser; gives the number of failed checks.
async function sit_all(name, servers, sites) {
    let browser;
    try {
        browser = await launch(name);
    } catch (error) {
        console.log('not ok - ' + name + ' starts: ' + (error.stack || error));
        return 1;
    }
    let failures = 0;
    try {
        for (const attempt of attempts) {
            failures += await check(name + ', ' + attempt.label, () => sit_attempt(browser, servers.exam, attempt));
        }
        failures += await check(name + ', the selection limit takes back the oldest selection and card', async () => {
            const problems = await sit_limits(browser, servers.limited.url);
            assert.deepStrictEqual(problems, [], 'no script errors');
            const qalist = tag(servers.limited.posted[servers.limited.posted.length - 1], 'qalist');
            assert(qalist.startsWith('[0,1,') && qalist.endsWith('[1,-1]'), qalist);
        });
        for (const [label, , sitting] of options) {
            if (process.env.ZV_ONLY && !label.includes(process.env.ZV_ONLY)) {
                continue;
            }
            failures += await check(name + ', ' + label, async () => {
                const problems = await sitting(browser, servers[label]);
                assert.deepStrictEqual(problems, [], 'no script errors and no missing files');
            });
        }
        if (name === 'chromium') {
            failures += await check(name + ', every answer has a name a screen reader can say', async () => {
                const { problems, placed } = await sit_named(browser, servers.exam.url);
                assert.deepStrictEqual(problems, [], 'no script errors');
                assert.deepStrictEqual(placed, ['button Paris: France'], 'the card on its target');
            });
        }
        if (name === 'firefox') {
            failures += await check(name + ', the start button is named as a start', async () => {
                const problems = await start_button_named(browser, servers.exam.url);
                assert.deepStrictEqual(problems, [], 'no script errors');
            });
        }
        // Served, and opened from its folder on the disk, where each page is an origin of its own.
        const exported = servers.exported;
        const opened = pathToFileURL(path.join(exported.folder, 'index.html')).href;
        for (const [how, url, grab] of [['served', exported.url, ''], ['opened from its folder', opened, 'export_opened_' + name + '.png']]) {
            failures += await check(name + ', export ' + how + ' marks itself', async () => {
                const before = exported.finals.length;
                const { text, problems, lit } = await sit_export(browser, url, grab);
                assert.deepStrictEqual(problems, [], 'no script errors');
                assert(text.includes('4.50 out of 6.50'), text);
                assert(text.includes('69%') && text.includes('Passed'), 'the pass rule describes 69%: ' + text);
                assert.strictEqual(exported.finals.length, before, 'nothing was posted');
                assert.deepStrictEqual(lit, [], 'after the result no control acts on the attempt');
                return text.replace(/\n+/g, ' | ');
            });
        }
        for (const [how, url] of [['served', exported.url], ['opened from its folder', opened]]) {
            failures += await check(name + ', export ' + how + ' reloaded on its second screen goes on', async () => {
                const { text, problems } = await sit_export_reloaded(browser, url);
                assert.deepStrictEqual(problems, [], 'no script errors');
                assert(text.includes('4.50 out of 6.50'), 'the answers before the reload count: ' + text);
                return text.replace(/\n+/g, ' | ');
            });
        }
        for (const [how, url] of [['served', exported.url], ['opened from its folder', opened]]) {
            failures += await check(name + ', export ' + how + ' reloaded keeps the time sat', async () => {
                const { clocks, times, problems } = await sit_timed_reloads(browser, url);
                assert.deepStrictEqual(problems, [], 'no script errors');
                return clocks.join(' ') + '; seconds on the screens ' + times.join(', ');
            });
        }
        failures += await check(name + ', a moved computer clock changes neither the time left nor the times sat',
            async () => {
                const { readings, total, problems } = await sit_moved_clock(browser, servers.exam);
                assert.deepStrictEqual(problems, [], 'no script errors');
                return readings.join(' ') + '; ' + total.toFixed(1) + ' s in the times';
            });
        failures += await check(name + ', export served and reloaded every 100 ms for 20 s keeps its clock running',
            async () => {
                const { text, problems } = await sit_held_reload(browser, exported.url);
                // A reload that cuts a picture's download short is Firefox's page error, not the page's.
                const own = problems.filter((problem) => !problem.endsWith('Image corrupt or truncated.'));
                assert.deepStrictEqual(own, [], 'no script errors');
                return text;
            });
        failures += await check(name + ', another export of the same content in the same tab starts its own attempt',
            async () => {
                const problems = await sit_two_exports(browser, sites.url + '/first/index.html',
                    sites.url + '/second/index.html');
                assert.deepStrictEqual(problems, [], 'no script errors');
            });
        failures += await check(name + ', export of unchanged content into the folder a candidate has open goes on',
            async () => {
                const problems = await sit_exported_again(browser, sites.url + '/first/index.html',
                    () => start_server(7, [['__export_to__', servers.exported.folder]]));
                assert.deepStrictEqual(problems, [], 'no script errors');
            });
        failures += await check(name + ', export served, the browser killed mid-exam and started again', async () => {
            const { text, problems } = await sit_through_a_crash(name, exported.url);
            assert.deepStrictEqual(problems, [], 'no script errors');
            assert(text.includes('4.50 out of 6.50'), 'the answers before the crash count: ' + text);
            return text.replace(/\n+/g, ' | ');
        });
        if (name === 'chromium') {
            failures += await check(name + ', a swipe on a phone pans the drag screen as the others', async () => {
                const { text, drag, card, problems } = await swipe_on_a_phone(browser, exported.url);
                assert.deepStrictEqual(problems, [], 'no script errors');
                assert(text > 100, 'the swipe pans a screen without cards: ' + text + ' px');
                assert(drag > 100, 'and the drag screen: ' + drag + ' px');
                assert.strictEqual(card, 'none', 'the card takes the touch itself');
                return text + ' px and ' + drag + ' px';
            });
            failures += await check(name + ', export without storage asks before a reload loses the attempt', async () => {
                const { asked, kept, problems } = await sit_export_unkept(browser, exported.url);
                assert.deepStrictEqual(problems, [], 'no script errors');
                assert.deepStrictEqual(asked, ['beforeunload'], 'the page\'s leave question');
                assert.strictEqual(kept, 1, 'staying keeps the attempt where it was');
            });
        }
        // The pages' own pass text is the marking engine's: the first level when no rule holds, a
        // category's rule over that category's screens; typed texts shown as typed.
        const texts = servers.exported_texts;
        const texts_opened = pathToFileURL(path.join(texts.folder, 'index.html')).href;
        for (const [how, url] of [['served', texts.url], ['opened from its folder', texts_opened]]) {
            failures += await check(name + ', export ' + how + ' gives the pass text and title as typed', async () => {
                const missed = await sit_export(browser, url);
                assert.deepStrictEqual(missed.problems, [], 'no script errors');
                assert(missed.text.split('\n').includes(typed_description),
                    'no rule holds: the first level, as typed: ' + missed.text);
                assert.strictEqual(missed.title, quoted_name, 'the page title keeps the name\'s quotes');
                const placed = await sit_export(browser, url, '', true);
                assert.deepStrictEqual(placed.problems, [], 'no script errors');
                assert(placed.text.includes('Passed'), 'the category\'s rule holds: ' + placed.text);
                return missed.text.replace(/\n+/g, ' | ') + ' then ' + placed.text.replace(/\n+/g, ' | ');
            });
        }
    } finally {
        await browser.close();
    }
    return failures;
}

// Serves the fixture's video clip (VP8 in WebM, 32 x 24, five seconds), the address a video object
// links to. Made with GStreamer: videotestsrc num-buffers=40 pattern=ball !
// video/x-raw,width=32,height=24,framerate=8/1 ! videoconvert ! vp8enc ! webmmux.
function serve_clip() {
    const clip = fs.readFileSync(path.join(fixture, 'clip.webm'));
    const server = http.createServer((request, response) => {
        if (request.url !== '/clip.webm') {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': 'video/webm', 'Content-Length': clip.length });
        response.end(request.method === 'HEAD' ? undefined : clip);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
        resolve({ server, url: 'http://127.0.0.1:' + server.address().port + '/clip.webm' });
    }));
}

// Serves export folders on one origin, each under its own name, as a web site holding both would.
function serve_folders(folders) {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
        '.ico': 'image/x-icon' };
    const server = http.createServer((request, response) => {
        // The site's own icon is the first export's.
        const asked = request.url === '/favicon.ico' ? '/' + Object.keys(folders)[0] + request.url : request.url;
        const [, name, rest] = /^\/([a-z]+)(\/[^?]*)/.exec(asked) || [];
        const root = folders[name];
        const file = root && path.join(root, path.normalize(decodeURIComponent(rest)));
        if (!file || !file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
        resolve({ server, url: 'http://127.0.0.1:' + server.address().port });
    }));
}

async function main() {
    require_browsers(browser_names);
    fs.mkdirSync(out, { recursive: true });
    const exported_folder = path.join(out, 'exported');
    fs.rmSync(exported_folder, { recursive: true, force: true });
    fs.rmSync(path.join(out, 'exported_texts'), { recursive: true, force: true });
    fs.rmSync(path.join(out, 'exported_again'), { recursive: true, force: true });
    const clip = await serve_clip();
    const servers = {
        exported: await start_server(7, [['__export_to__', exported_folder]]),
        exported_again: await start_server(7, [['__export_to__', path.join(out, 'exported_again')]]),
        exported_texts: await start_server(7, [['__export_to__', path.join(out, 'exported_texts')]].concat(export_texts_changes)),
        exam: await start_server(3),
        limited: await start_server(3, limits_changes),
    };
    for (const [label, listed] of options) {
        const changes = listed.map((change) => change.replace('__clip_url__', clip.url));
        const kind = changes[0] === '__kind__' ? changes[1] : 3;
        servers[label] = await start_server(kind, changes[0] === '__kind__' ? changes.slice(2) : changes);
    }
    const sites = await serve_folders({ first: servers.exported.folder, second: servers.exported_again.folder });
    let failures = 0;
    try {
        failures += await check('the server answers only for built files', async () => {
            for (const [request_path, status] of [['/no_such_page.html', 404], ['/../../../etc/passwd', 404],
                ['/%2e%2e/%2e%2e/etc/passwd', 404], ['/screens_info', 404], ['/index.html', 200]]) {
                assert.strictEqual((await raw_get(servers.exam.url, request_path)).status, status, request_path);
            }
            const icon = await raw_get(servers.exam.url, '/favicon.ico');
            assert.strictEqual(icon.status, 200, 'the page icon is served');
            assert.deepStrictEqual([...icon.body.subarray(0, 4)], [0, 0, 1, 0], 'as an icon file');
        });
        for (const name of browser_names) {
            failures += await sit_all(name, servers, sites);
        }
    } finally {
        for (const server of Object.values(servers)) {
            server.child.kill();
        }
        clip.server.close();
        sites.server.close();
    }
    if (failures) {
        console.log(failures + ' check(s) failed; pictures in ' + out);
        process.exit(1);
    }
    console.log('screenshots: ' + path.join(out, 'screen_marked.png') + ', ' + path.join(out, 'result_page.png') +
        ', ' + path.join(out, 'export_opened_<browser>.png'));
}

// The editor's own preview server is sat with the same attempts (tests/publish).
module.exports = { sit, watched_page, attempts, tag, raw_get, check, wait_for_page, read_result, drag_to };

if (require.main === module) {
    main().catch((error) => {
        console.error(error.stack || error);
        process.exit(1);
    });
}
