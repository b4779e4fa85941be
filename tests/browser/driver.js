// The browsers the published pages are sat in, behind the part of playwright's interface the exam test
// uses: Debian's chromium through playwright-core, and Debian's firefox-esr through puppeteer-core over
// WebDriver BiDi (no browser is ever downloaded). The Firefox side wraps puppeteer's pages, frames and
// elements so that one test drives both.
'use strict';

const fs = require('fs');
const { spawn } = require('child_process');

const timeout = 30000;

// The test's own child processes still running. They share ctest's output pipe, so every way out of the
// test (a skip, a failure, a signal) ends them first; otherwise ctest waits on the pipe until its
// time-out and the next run finds their ports taken. Those of ours also end with node when it is killed
// (zv_end_with_parent).
const owned = new Set();
process.on('exit', () => {
    for (const child of owned) {
        child.kill('SIGKILL');
    }
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => process.exit(1));
}

// spawn for a child that ends with the test.
function spawn_owned(program, args, options) {
    const child = spawn(program, args, options);
    owned.add(child);
    child.on('exit', () => owned.delete(child));
    return child;
}

// Skipped (ctest's skip code) where a developer runs ctest without the node modules; the test command
// installs them and sets ZV_REQUIRE_BROWSER, so there a missing module fails the test instead.
function require_package(name) {
    try {
        return require(name);
    } catch (e) {
        const required = process.env.ZV_REQUIRE_BROWSER === '1';
        console.error(name + ' is not installed, so the browser test ' + (required ? 'fails' : 'is skipped') +
                      '. Install it at the repository root with: PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 ' +
                      'PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund');
        process.exit(required ? 1 : 77);
    }
}

// A frame of the page found by its name at each call, as playwright's frames stay valid across loads.
class firefox_frame {
    constructor(page, name) {
        this.page = page;
        this.name = name;
    }

    async frame() {
        const handle = await this.page.waitForSelector('iframe[name="' + this.name + '"]', { timeout });
        return handle.contentFrame();
    }

    locator(selector, options = {}) {
        return new firefox_locator(this, selector, options.hasText);
    }

    async evaluate(fn, arg) {
        return (await this.frame()).evaluate(fn, arg);
    }
}

class firefox_locator {
    constructor(frame, selector, text) {
        this.owner = frame;
        this.selector = selector;
        this.text = text;
    }

    async element(visible = false) {
        const frame = await this.owner.frame();
        if (this.text !== undefined) {
            await frame.waitForFunction((selector, text) => {
                const node = document.querySelector(selector);
                return node && node.textContent.includes(text);
            }, { timeout }, this.selector, this.text);
        }
        return frame.waitForSelector(this.selector, { timeout, visible });
    }

    // Every lookup here takes the first match already.
    first() {
        return this;
    }

    async waitFor(options = {}) {
        await this.element(options.state === 'visible');
    }

    async click() {
        await (await this.element(true)).click();
    }

    async focus() {
        await (await this.element()).focus();
    }

    async fill(value) {
        const node = await this.element(true);
        await node.evaluate((input) => { input.value = ''; });
        await node.type(value);
    }

    // Chooses the option as a user does and lets the page hear its change event.
    async selectOption(choice) {
        const node = await this.element(true);
        const value = await node.evaluate((select, wanted) => {
            const options = Array.from(select.options);
            const option = wanted.label !== undefined ?
                options.find((o) => o.textContent.trim() === wanted.label) : options[wanted.index];
            return option ? option.value : null;
        }, choice);
        if (value === null) {
            throw new Error('no option ' + JSON.stringify(choice) + ' in ' + this.selector);
        }
        await node.select(value);
    }

    async inputValue() {
        return (await this.element()).evaluate((input) => input.value);
    }

    async isDisabled() {
        return (await this.element()).evaluate((input) => input.disabled);
    }

    async getAttribute(name) {
        return (await this.element()).evaluate((node, wanted) => node.getAttribute(wanted), name);
    }

    async innerText() {
        return (await this.element()).evaluate((node) => node.innerText);
    }

    async boundingBox() {
        return (await this.element()).boundingBox();
    }

    // Visible as playwright means it: in the page, laid out with a size, and not hidden by style.
    async isVisible() {
        const frame = await this.owner.frame();
        return frame.evaluate((selector) => {
            const node = document.querySelector(selector);
            if (!node) {
                return false;
            }
            const style = getComputedStyle(node);
            const box = node.getBoundingClientRect();
            return style.visibility !== 'hidden' && style.display !== 'none' && box.width > 0 && box.height > 0;
        }, this.selector);
    }
}

class firefox_page {
    constructor(page) {
        this.page = page;
        this.mouse = page.mouse;
        // BiDi names the space bar by its character.
        this.keyboard = {
            press: (key) => page.keyboard.press(key === 'Space' ? ' ' : key),
            down: (key) => page.keyboard.down(key),
            up: (key) => page.keyboard.up(key),
            type: (text) => page.keyboard.type(text),
        };
    }

    on(event, handler) {
        this.page.on(event, handler);
    }

    // Run in every frame of the page's browser context, as playwright does: a page's own preload script
    // reaches only its top frame in Firefox.
    async addInitScript(script) {
        const context = this.page.mainFrame().browsingContext;
        const body = typeof script === 'function' ? '(' + script + ')();' : script;
        await context.userContext.browser.session.send('script.addPreloadScript', {
            functionDeclaration: '() => {\n' + body + '\n}', userContexts: [context.userContext.id] });
    }

    async goto(url) {
        await this.page.goto(url);
    }

    async reload() {
        await this.page.reload();
    }

    async close(options) {
        await this.page.close(options);
    }

    frame(selector) {
        return new firefox_frame(this.page, selector.name);
    }

    async waitForFunction(fn, arg) {
        return this.page.waitForFunction(fn, { timeout }, arg);
    }

    async waitForSelector(selector, options = {}) {
        return this.page.waitForSelector(selector, { timeout: options.timeout || timeout });
    }

    async evaluate(fn, arg) {
        return this.page.evaluate(fn, arg);
    }

    async screenshot(options) {
        return this.page.screenshot(options);
    }
}

class firefox_context {
    constructor(context, viewport, locale) {
        this.context = context;
        this.viewport = viewport;
        this.locale = locale;
    }

    async newPage() {
        const page = await this.context.newPage();
        await page.setViewport(this.viewport);
        if (this.locale) {
            // Puppeteer has no call for it: WebDriver BiDi's own, for every page of the context.
            const user = page.mainFrame().browsingContext.userContext;
            await user.browser.session.send('emulation.setLocaleOverride',
                { locale: this.locale, userContexts: [user.id] });
        }
        return new firefox_page(page);
    }

    async close() {
        await this.context.close();
    }
}

class firefox_browser {
    constructor(browser) {
        this.browser = browser;
    }

    async newContext(options) {
        return new firefox_context(await this.browser.createBrowserContext(), options.viewport, options.locale);
    }

    async close() {
        await this.browser.close();
    }
}

const packages = { chromium: 'playwright-core', firefox: 'puppeteer-core' };

// Skips (or fails) before anything is started when a named browser's package is missing.
function require_browsers(names) {
    for (const name of names) {
        require_package(packages[name] || packages.firefox);
    }
}

// Starts the named browser ("chromium" or "firefox") headless.
async function launch(name) {
    if (name === 'chromium') {
        const { chromium } = require_package(packages.chromium);
        return chromium.launch({
            executablePath: process.env.ZV_CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-dev-shm-usage'],
        });
    }
    const program = process.env.ZV_FIREFOX || '/usr/bin/firefox-esr';
    if (!fs.existsSync(program)) {
        throw new Error(program + ' is missing: scripts/deps.sh installs firefox-esr');
    }
    const puppeteer = require_package(packages.firefox);
    return new firefox_browser(await puppeteer.launch({
        browser: 'firefox',
        executablePath: program,
        headless: true,
        protocolTimeout: 60000,
    }));
}

// The process ids whose command line names the profile folder: the browser started on it.
function profile_processes(folder) {
    const ids = [];
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) {
            continue;
        }
        try {
            const line = fs.readFileSync('/proc/' + entry + '/cmdline', 'utf8').split('\0');
            if (line.includes('--user-data-dir=' + folder) || line.includes(folder)) {
                ids.push(Number(entry));
            }
        } catch (e) {
            // Gone meanwhile.
        }
    }
    return ids;
}

// Starts the named browser headless on a profile folder of the test's own, which outlives it: one
// context, whose storage is the profile's. kill() ends the browser as a crash does (SIGKILL).
async function launch_profile(name, folder, viewport = { width: 1280, height: 800 }) {
    let context;
    if (name === 'chromium') {
        const { chromium } = require_package(packages.chromium);
        context = await chromium.launchPersistentContext(folder, {
            executablePath: process.env.ZV_CHROMIUM || '/usr/bin/chromium',
            headless: true,
            viewport,
            args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-dev-shm-usage'],
        });
    } else {
        const puppeteer = require_package(packages.firefox);
        const browser = await puppeteer.launch({
            browser: 'firefox',
            executablePath: process.env.ZV_FIREFOX || '/usr/bin/firefox-esr',
            headless: true,
            protocolTimeout: 60000,
            userDataDir: folder,
        });
        context = new firefox_context(browser.defaultBrowserContext(), viewport);
        context.browser_process = browser.process();
        context.close = () => browser.close();
    }
    const kill = () => {
        const ids = context.browser_process ? [context.browser_process.pid] : profile_processes(folder);
        for (const id of ids) {
            try {
                process.kill(id, 'SIGKILL');
            } catch (e) {
                // Ended already.
            }
        }
        return ids.length;
    };
    return { context, kill };
}

module.exports = { launch, launch_profile, require_browsers, spawn_owned };
