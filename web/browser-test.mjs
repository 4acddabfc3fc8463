// The browser build played in headless Chromium at phone size through the DevTools protocol.
// Usage: node web/browser-test.mjs SITE_FOLDER DESKTOP_BINARY [SCREENSHOT_FOLDER]
//   NODE_PATH must reach puppeteer-core (scripts/web-test sets it up).
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

const [site, desktop, shotsArg] = process.argv.slice(2);
if (!site || !desktop) {
  console.error("usage: node web/browser-test.mjs SITE_FOLDER DESKTOP_BINARY [SCREENSHOT_FOLDER]");
  process.exit(2);
}
const shots = shotsArg || fs.mkdtempSync(path.join(os.tmpdir(), "plumtangle-shots-"));
fs.mkdirSync(shots, { recursive: true });
const here = path.dirname(new URL(import.meta.url).pathname);

// PLUMTANGLE_WEB_CASES=3,9 runs only those cases (while working on them); all run by default.
const only = (process.env.PLUMTANGLE_WEB_CASES || "").split(",").filter(Boolean);
const wanted = (n) => only.length === 0 || only.includes(n);
const failures = [];
const figures = {};
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, fn, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn().catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(100);
  }
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(here, "serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    server.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
      if (m) resolve({ server, base: m[0] });
    });
    server.on("exit", (code) => reject(new Error("server exited with " + code)));
  });
}

const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent:
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36",
};

// A fresh profile (empty IndexedDB) with its console watched for errors.
async function openPage(browser, errors) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate(phone);
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("requestfailed", (r) => errors.push("request failed: " + r.url()));
  return { context, page };
}

// The console's warnings that are not the browser's own notices (its deprecation of the audio node SDL uses).
const BROWSER_NOTICE = /ScriptProcessorNode is deprecated/;
function watchWarnings(page) {
  const warnings = [];
  page.on("console", (m) => {
    if (m.type() === "warn" || m.type() === "warning") if (!BROWSER_NOTICE.test(m.text())) warnings.push(m.text());
  });
  return warnings;
}

const board = (page) => page.evaluate(() => window.plumtangle.board());
const audioState = (page) => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
const gameState = (page) => page.evaluate(() => window.plumtangle.state);
const panelText = (page) =>
  page.evaluate(() => (document.getElementById("shade").hidden ? "" : document.getElementById("panel").innerText));
const report = (page) => page.evaluate(() => window.plumtangle.report());

async function started(page, timeoutMs = 20000) {
  await until("the game to start", () => page.evaluate(() => !!(window.Module && Module.calledRun && Module.plumtangleFirstFrame)), timeoutMs);
}

// Milliseconds from the page's start to its first game frame and to the menu's play button.
async function loadTimes(page, timeoutMs) {
  await started(page, timeoutMs);
  const first = await page.evaluate(() => Module.plumtangleFirstFrame);
  await until("the menu", async () => (await board(page)).buttons.some((x) => x.name === "PlayButton"), timeoutMs);
  const menu = await page.evaluate(() => performance.now());
  return { first: Math.round(first), menu: Math.round(menu) };
}

// The first level's how-to-play panel, shown to a new player, closed with its own buttons.
async function closeTutorial(page) {
  for (let i = 0; i < 12 && (await board(page)).paused; i++) {
    const b = await board(page);
    const button = b.buttons.find((x) => x.name === "PlayButton") || b.buttons.find((x) => x.name === "NextButton");
    if (button) {
      const p = await toPage(page, button);
      await page.touchscreen.tap(p.x, p.y);
    }
    await sleep(800);
  }
  return !(await board(page)).paused;
}

async function tapButton(page, name) {
  const b = (await board(page)).buttons.find((x) => x.name === name);
  if (!b) return false;
  const p = await toPage(page, b);
  await page.touchscreen.tap(p.x, p.y);
  return true;
}

async function shoot(page, name) {
  const file = path.join(shots, name + ".png");
  await page.screenshot({ path: file });
  return file;
}

// Distinct colours of a screenshot (or of its rows from top to bottom), counted by the page itself.
async function colours(page, file, rows) {
  const data = "data:image/png;base64," + fs.readFileSync(file).toString("base64");
  return page.evaluate(async (src, rows) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const [top, bottom] = rows ? [Math.round(rows[0] * c.height), Math.round(rows[1] * c.height)] : [0, c.height];
    const px = g.getImageData(0, top, c.width, Math.max(1, bottom - top)).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, data, rows);
}

// Canvas pixels (what the board reports) to the page's CSS pixels (what a finger touches).
async function toPage(page, p) {
  return page.evaluate(
    (x, y) => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return { x: r.left + (x * r.width) / c.width, y: r.top + (y * r.height) / c.height };
    },
    p.x,
    p.y,
  );
}

// Three plain tiles of one kind, each a neighbour (across, up, down or diagonal) of the one before.
function findChain(tiles) {
  const at = new Map(tiles.map((t) => [t.col + "," + t.row, t]));
  const near = (t) => {
    const out = [];
    for (let dc = -1; dc <= 1; dc++)
      for (let dr = -1; dr <= 1; dr++) {
        const n = at.get(t.col + dc + "," + (t.row + dr));
        if ((dc || dr) && n && n.kind === t.kind && n.power === 0) out.push(n);
      }
    return out;
  };
  for (const a of tiles) {
    if (a.power !== 0) continue;
    for (const b of near(a)) for (const c of near(b)) if (c !== a) return [a, b, c];
  }
  return null;
}

// What the first visit downloads: plain, and as served compressed (the .br and .gz files the build wrote).
const PAGE_FILES = ["index.html", "page.js", "plumtangle.js", "plumtangle.wasm", "plumtangle.data"];
function transferSizes() {
  const out = { raw: 0, gz: 0, br: 0 };
  for (const f of PAGE_FILES) {
    const file = path.join(site, f);
    const raw = fs.statSync(file).size;
    out.raw += raw;
    out.gz += fs.existsSync(file + ".gz") ? fs.statSync(file + ".gz").size : raw;
    out.br += fs.existsSync(file + ".br") ? fs.statSync(file + ".br").size : raw;
  }
  return out;
}

// One GET through node's own client, which leaves the body as sent.
async function rawGet(url, headers) {
  const http = await import("node:http");
  return new Promise((resolve, reject) => {
    http
      .get(url, { headers }, (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      })
      .on("error", reject);
  });
}

const { server, base } = await startServer();
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
// The browser's own autoplay rule: sound may start only after the player's first touch.
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

try {
  const sizes = transferSizes();
  figures.transferMB = (sizes.raw / 1e6).toFixed(2);
  figures.gzipMB = (sizes.gz / 1e6).toFixed(2);
  figures.brotliMB = (sizes.br / 1e6).toFixed(2);
  check(sizes.raw <= 10e6 && sizes.br <= 2.4e6, `transfer ${figures.transferMB} MB, ${figures.gzipMB} MB gzip, ${figures.brotliMB} MB brotli`);

  // 0. Compressed files go to a browser that takes them, with the type of the plain file; others get it plain.
  if (wanted("0")) {
    const wasm = fs.readFileSync(path.join(site, "plumtangle.wasm"));
    const cases = [
      { accept: "gzip, deflate, br", coding: "br", unpack: zlib.brotliDecompressSync },
      { accept: "gzip", coding: "gzip", unpack: zlib.gunzipSync },
      { accept: "br;q=0, gzip;q=1", coding: "gzip", unpack: zlib.gunzipSync },
      { accept: "identity", coding: undefined, unpack: (b) => b },
      { accept: undefined, coding: undefined, unpack: (b) => b },
    ];
    for (const c of cases) {
      const r = await rawGet(base + "plumtangle.wasm", c.accept === undefined ? {} : { "Accept-Encoding": c.accept });
      const same = r.status === 200 && Buffer.compare(c.unpack(r.body), wasm) === 0;
      check(
        same && r.headers["content-encoding"] === c.coding && r.headers["content-type"] === "application/wasm" && /Accept-Encoding/.test(r.headers.vary || ""),
        `Accept-Encoding ${c.accept}: sent ${r.headers["content-encoding"] || "plain"} as ${r.headers["content-type"]}, ${r.body.length} bytes`,
      );
    }
    const icon = await rawGet(base + "favicon.ico", {});
    check(icon.status === 200 && icon.headers["content-type"] === "image/x-icon" && icon.body.readUInt16LE(2) === 1, "the favicon is served");
  }

  // 1. The page loads without a console error and reaches the menu.
  if (wanted("1")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.goto(base + "?test&seed=7", { waitUntil: "load" });
    const times = await loadTimes(page, 30000);
    figures.firstFrameMs = times.first;
    figures.menuMs = times.menu;
    // Generous bounds: the target is a second to the first picture on loopback.
    check(times.first <= 5000, `loopback: first picture after ${times.first} ms, menu after ${times.menu} ms`);
    const bar = await page.evaluate(() => ({ share: window.plumtangle.state.progress, panel: document.getElementById("shade").hidden }));
    check(bar.share === 1 && bar.panel, `the loading bar filled over every file (${bar.share}) and went`);
    const menu = await until("the menu", async () => {
      const b = await board(page);
      return b.scene === "welcome" && b.buttons.some((x) => x.name === "PlayButton") ? b : null;
    }, 30000);
    await sleep(6000);  // the loading screen fades out over the menu
    const file = await shoot(page, "1-menu");
    const n = await colours(page, file);
    check(n >= 1000, `menu reached, screenshot has ${n} colours`);
    // A tall phone: the bands above and below the 9:16 picture show the game's art, not bare black.
    const band = await page.evaluate(() => (innerHeight - Math.min(innerHeight, (innerWidth * 16) / 9)) / 2 / innerHeight);
    const bandColours = await colours(page, file, [0, band * 0.9]);
    check(band > 0.05 && bandColours >= 50, `the band above the picture (${(band * 100).toFixed(0)} % of the height) shows the sky: ${bandColours} colours`);
    const fullscreen = await page.evaluate(() => [document.fullscreenEnabled, !document.getElementById("fullscreen").hidden]);
    check(!fullscreen[0] || fullscreen[1], `a full-screen button where the browser has full screen (${fullscreen})`);
    const dpr = await page.evaluate(() => [document.getElementById("canvas").width, window.innerWidth, window.plumtangle.screenRatio]);
    check(dpr[0] === dpr[1] * Math.min(2, dpr[2]), `canvas is ${dpr[0]} pixels wide for ${dpr[1]} CSS pixels at ratio ${dpr[2]} (drawn at ratio 2 at most)`);
    const scroll = await page.evaluate(() => [document.documentElement.scrollHeight, window.innerHeight]);
    check(scroll[0] <= scroll[1], "the page has nothing to scroll");
    check(errors.length === 0, "no console error while loading: " + errors.join(" | "));
    // The level list, for whoever looks at the screenshots.
    const play = await toPage(page, menu.buttons.find((x) => x.name === "PlayButton"));
    await page.touchscreen.tap(play.x, play.y);
    await sleep(3000);
    await shoot(page, "1-levels");
    await context.close();
  }

  // 1b. Sound waits for the player's first touch. The page is read through the protocol without the user
  //     gesture that puppeteer's evaluate() lends every call (which alone would let the sound start).
  if (wanted("1b")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const cdp = await page.createCDPSession();
    const quiet = async (expression) =>
      (await cdp.send("Runtime.evaluate", { expression, returnByValue: true, userGesture: false })).result.value;
    const state = () => quiet("(window.Module && Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state) || ''");
    await page.goto(base + "?seed=8", { waitUntil: "load" });
    await until("the sound device", state, 20000).catch(() => {});
    await sleep(2000);
    const before = await state();
    const box = await quiet("JSON.stringify([innerWidth, innerHeight])").then(JSON.parse);
    await page.touchscreen.tap(box[0] / 2, box[1] / 2);
    const after = await until("the sound to start", async () => ((await state()) === "running" ? "running" : null), 5000).catch(state);
    check(before === "suspended" && after === "running", `sound is ${before} before the first touch and ${after} after it`);
    await context.close();
  }

  // 2. A touch drag through three tiles of one kind clears them and the score rises.
  if (wanted("2")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.goto(base + "?test&seed=11&scene=Play&level=1", { waitUntil: "load" });
    await started(page);
    const before = await until("a settled board", async () => {
      const b = await board(page);
      return b.playing && b.settled && b.tiles.length >= 40 ? b : null;
    }, 30000);
    // The first level of a new player opens the how-to-play panel over the board.
    // Its pages are turned with the next button until the play button takes the player to the board.
    if (before.paused) {
      await shoot(page, "2-tutorial");
      check(await closeTutorial(page), "the how-to-play panel closes with its buttons");
      await sleep(500);
    }
    const chain = findChain(before.tiles);
    check(!!chain, "the board has a chain of three");
    if (chain) {
      const pts = [];
      for (const t of chain) pts.push(await toPage(page, t));
      await page.touchscreen.touchStart(pts[0].x, pts[0].y);
      await sleep(120);
      for (const p of pts.slice(1)) {
        // Through the middle first, as a finger slides.
        const prev = pts[pts.indexOf(p) - 1];
        await page.touchscreen.touchMove((prev.x + p.x) / 2, (prev.y + p.y) / 2);
        await sleep(60);
        await page.touchscreen.touchMove(p.x, p.y);
        await sleep(120);
      }
      await shoot(page, "2-chain");
      await page.touchscreen.touchEnd();
      const after = await until("the score to rise", async () => {
        const b = await board(page);
        return b.score > before.score ? b : null;
      }, 5000).catch(() => null);
      check(!!after, `the chain cleared: score ${before.score} -> ${after ? after.score : "unchanged"}`);
    }
    check(errors.length === 0, "no console error while playing: " + errors.join(" | "));
    check((await audioState(page)) === "running", "sound runs after the touches");

    // 4. The tab hidden during play opens the pause panel.
    const other = await context.newPage();
    await other.bringToFront();
    const hidden = await page.evaluate(() => document.visibilityState);
    if (hidden !== "hidden") {
      // Some headless builds keep every tab visible: tell the page the way a browser would.
      await page.evaluate(() => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
        document.dispatchEvent(new Event("visibilitychange"));
      });
    }
    await page.bringToFront();
    const paused = await until("the pause panel", async () => (await board(page)).pausePanel, 5000).catch(() => false);
    await sleep(1200);
    await shoot(page, "4-paused");
    check(paused, "hiding the tab during play opened the pause panel");
    await context.close();
  }

  // 3. An autoplayed level 1 is won; a reload reads level 2 unlocked back from IndexedDB, and the level
  //    file taken from the page decodes with the desktop build.
  if (wanted("3")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const warnings = watchWarnings(page);
    await page.goto(base + "?test&seed=3&scene=Play&level=1&autoplay", { waitUntil: "load" });
    await started(page);
    // The cost of a play frame: the time spent in frames over ten seconds of steady play.
    await until("the board", async () => (await board(page)).playing, 60000);
    await sleep(5000);
    const a = await page.evaluate(() => window.plumtangle.frames());
    await sleep(10000);
    const b = await page.evaluate(() => window.plumtangle.frames());
    figures.webPlayFrameMs = ((b.playBusyMs - a.playBusyMs) / Math.max(1, b.playFrames - a.playFrames)).toFixed(2);
    figures.webPlayFps = ((b.frames - a.frames) / 10).toFixed(1);
    const won = await until("the end of level 1", async () => {
      const r = await report(page);
      return r.plays.length && r.plays[0].outcome !== "unfinished" ? r.plays[0] : null;
    }, 240000);
    check(won.outcome === "won", `autoplayed level 1 ended: ${won.outcome}, score ${won.score} of ${won.target}`);
    await sleep(2500);
    await shoot(page, "3-won");
    const ended = await until("the run to end", async () => (await gameState(page)).ended, 120000).catch(() => false);
    check(warnings.length === 0, `no warning in the console over a played level (${warnings.length}): ` + warnings.slice(0, 3).join(" | "));
    check(ended, "the autoplayed run ends after the win panel: " + JSON.stringify(await board(page)).slice(0, 300));
    await until("the progress to be stored", () => page.evaluate(() => !window.plumtangle.storage.syncing && window.plumtangle.storage.syncs > 0), 10000);
    check(await page.evaluate(() => window.plumtangle.storage.error === ""), "progress stored in IndexedDB");

    await page.goto(base + "?test&seed=3", { waitUntil: "load" });
    await started(page);
    await until("the menu after the reload", async () => (await board(page)).scene === "welcome", 30000);
    const bytes = await page.evaluate(() => {
      const b = window.plumtangle.levelFile();
      return b ? Array.from(b) : null;
    });
    check(!!bytes, "the reloaded page has a level file");
    if (bytes) {
      const file = path.join(shots, "MapData.dat");
      fs.writeFileSync(file, Buffer.from(bytes));
      let lines = [];
      try {
        // One line a record (after a line naming the columns).
        lines = execFileSync(desktop, ["--print-levels", file]).toString().trim().split("\n").filter((l) => /^\d/.test(l));
      } catch (e) {
        check(false, "desktop --print-levels reads the page's level file: " + e.message);
      }
      const rec = (n) => (lines.find((l) => l.startsWith(n + " ")) || "").split(" ");
      check(lines.length === 300, `the level file holds ${lines.length} records`);
      check(rec(2)[9] === "False", "after the reload level 2 is unlocked: " + rec(2).join(" "));
      check(+rec(1)[8] >= 1, "level 1 keeps its stars: " + rec(1).join(" "));
    }
    check(errors.length === 0, "no console error in the autoplayed level: " + errors.join(" | "));
    await context.close();
  }

  // 6. The consent look-up goes through the page's fetch: a player in a consent country is asked.
  if (wanted("6")) {
    const http = await import("node:http");
    const geo = http.createServer((req, res) => {
      res.writeHead(200, { "Content-Type": "application/json", "Access-Control-Allow-Origin": "*" });
      res.end(JSON.stringify({ status: "success", countryCode: "DE" }));
    });
    await new Promise((r) => geo.listen(0, "127.0.0.1", r));
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const site = `http://127.0.0.1:${geo.address().port}/json`;
    await page.goto(base + "?test&seed=9&webSiteURL=" + encodeURIComponent(site), { waitUntil: "load" });
    await started(page);
    const asked = await until("the consent question", async () => (await board(page)).buttons.some((b) => b.name === "YesButton"), 20000).catch(() => false);
    await shoot(page, "6-consent");
    check(asked, "a look-up answering a consent country opens the consent question");
    check(errors.length === 0, "no console error in the consent look-up: " + errors.join(" | "));
    await context.close();
    geo.close();
  }

  // 5. A browser that refuses storage: the game goes on, and a save tells the player it failed.
  if (wanted("5")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, "indexedDB", { get: () => { throw new DOMException("refused", "SecurityError"); } });
    });
    await page.goto(base + "?test&seed=5&scene=Play&level=1&autoplay", { waitUntil: "load" });
    await started(page);
    // The win saves the level file; the copy to the browser's storage is refused.
    const won = await until("the end of level 1", async () => {
      const r = await report(page);
      return r.plays.length && r.plays[0].outcome !== "unfinished" ? r.plays[0] : null;
    }, 240000);
    const told = await until("the failed-save notice", async () => /not saved/i.test((await board(page)).notice), 10000).catch(() => false);
    await shoot(page, "5-refused");
    check(told, "refused storage is told like a failed save");
    check(won.outcome === "won" && (await page.evaluate(() => window.plumtangle.levelFile() !== null)), "the game goes on without storage, its level file in memory");
    check(errors.length === 0, "no console error with storage refused: " + errors.join(" | "));
    await context.close();
  }

  // 7. A load that cannot finish says so in the game's look, with a way on, instead of loading for good.
  if (wanted("7")) {
    const cases = [
      { name: "the code missing", block: "plumtangle.wasm", expect: /could not be downloaded[\s\S]*plumtangle\.wasm: 404/ },
      { name: "the data missing", block: "plumtangle.data", expect: /could not be downloaded[\s\S]*plumtangle\.data: 404/ },
      { name: "the script missing", block: "plumtangle.js", expect: /could not be downloaded[\s\S]*plumtangle\.js: 404/ },
      { name: "no WebAssembly", script: () => delete window.WebAssembly, expect: /cannot run Plumtangle[\s\S]*WebAssembly/ },
    ];
    for (const c of cases) {
      const errors = [];
      const { context, page } = await openPage(browser, errors);
      if (c.script) await page.evaluateOnNewDocument(c.script);
      if (c.block) {
        await page.setRequestInterception(true);
        page.on("request", (r) => (r.url().endsWith("/" + c.block) ? r.respond({ status: 404, body: "" }) : r.continue()));
      }
      await page.goto(base + "?test&seed=1", { waitUntil: "load" });
      const text = await until("the failure", async () => {
        const t = await panelText(page);
        return c.expect.test(t) ? t : null;
      }, 15000).catch(async () => await panelText(page));
      const reload = await page.evaluate(() => [...document.querySelectorAll("#buttons button")].map((b) => b.textContent));
      await shoot(page, "7-failed-" + c.name.replace(/ /g, "-"));
      check(c.expect.test(text) && reload.includes("Reload"), `${c.name}: "${text.replace(/\s+/g, " ")}" with ${reload.join(", ")}`);
      await context.close();
    }
  }

  // 8. Without WebGL the game draws on a 2D canvas over the whole screen, and a touch lands where it shows.
  if (wanted("8")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl/i.test(type) ? null : get.call(this, type, ...rest);
      };
    });
    await page.goto(base + "?test&seed=7", { waitUntil: "load" });
    await started(page);
    // Once the menu's first picture is drawn its buttons have their places.
    const menu = await until("the menu", async () => {
      const b = await board(page);
      const shown = await page.evaluate(() => !!(Module.plumtangleShown && Module.plumtangleShown.welcome));
      return shown && b.buttons.some((x) => x.name === "PlayButton") ? b : null;
    }, 30000).catch(() => null);
    const sizes = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { w: c.width, h: c.height, cssW: c.getBoundingClientRect().width, webgl: window.plumtangle.webgl };
    });
    const play = menu && menu.buttons.find((x) => x.name === "PlayButton");
    // The play button sits in the middle of the picture: in the middle of the canvas when the picture fills it.
    check(!sizes.webgl && play && Math.abs(play.x - sizes.w / 2) < sizes.w * 0.05, `no WebGL: play button at ${play && play.x} of a ${sizes.w}x${sizes.h} canvas`);
    await sleep(2500);
    const file = await shoot(page, "8-no-webgl");
    check((await colours(page, file)) >= 1000, "no WebGL: the menu is drawn");
    if (play) {
      const p = await toPage(page, play);
      await page.touchscreen.tap(p.x, p.y);
      const moved = await until("the level list", async () => !(await board(page)).buttons.some((x) => x.name === "PlayButton"), 5000).catch(() => false);
      check(moved, "no WebGL: a touch on the play button opens the level list");
    }
    check(errors.length === 0, "no console error without WebGL: " + errors.join(" | "));
    await context.close();
  }

  // 9. Two tabs of one browser: one plays, the other offers to take over; the first stops and saves, and
  //    never writes the storage again; what the second stored is what a third tab finds.
  if (wanted("9")) {
    const errors = [];
    const { context, page: a } = await openPage(browser, errors);
    await a.goto(base + "?test&seed=21", { waitUntil: "load" });
    await started(a);
    await until("the menu in the first tab", async () => (await board(a)).buttons.some((x) => x.name === "PlayButton"), 30000);
    const b = await context.newPage();
    await b.emulate(phone);
    b.on("pageerror", (e) => errors.push(String(e)));
    await b.goto(base + "?test&seed=22&scene=Play&level=1&autoplay", { waitUntil: "load" });
    const offer = await until("the offer to play here", async () => /another tab/.test(await panelText(b)), 15000).catch(() => false);
    await shoot(b, "9-other-tab");
    check(offer && !(await b.evaluate(() => !!(window.Module && Module.calledRun))), "a second tab waits, saying the game is open in another tab");
    await b.click("#buttons button");
    await started(b, 30000);
    const stopped = await until("the first tab to hand over", async () => {
      const s = await gameState(a);
      return s.handedOver && !s.running && /playing in another tab/.test(await panelText(a));
    }, 15000).catch(() => false);
    check(stopped, "taking over stops the first tab, which says where the game went");
    const syncsA = await a.evaluate(() => window.plumtangle.storage.syncs);
    const won = await until("level 1 won in the second tab", async () => {
      const r = await report(b);
      return r.plays.length && r.plays[0].outcome !== "unfinished" ? r.plays[0] : null;
    }, 240000);
    await until("the second tab's save", () => b.evaluate(() => !window.plumtangle.storage.syncing && window.plumtangle.storage.syncs > 0 && window.plumtangle.storage.error === ""), 20000);
    // The stopped tab is touched and hidden and shown again, as a player leaving it open would.
    await a.bringToFront();
    await a.touchscreen.tap(100, 100);
    await a.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await sleep(500);
    check((await a.evaluate(() => window.plumtangle.storage.syncs)) === syncsA, "the stopped tab writes nothing more");
    await b.close();
    const c = await context.newPage();
    await c.emulate(phone);
    await c.goto(base + "?test&seed=23", { waitUntil: "load" });
    await started(c, 30000);
    const bytes = await c.evaluate(() => Array.from(window.plumtangle.levelFile() || []));
    const file = path.join(shots, "MapData-tabs.dat");
    fs.writeFileSync(file, Buffer.from(bytes));
    const lines = bytes.length ? execFileSync(desktop, ["--print-levels", file]).toString().trim().split("\n") : [];
    const rec = (n) => (lines.find((l) => l.startsWith(n + " ")) || "").split(" ");
    check(won.outcome === "won" && rec(2)[9] === "False" && +rec(1)[8] >= 1, "a third tab finds the second tab's win: " + rec(1).join(" ") + " / " + rec(2).join(" "));
    check(errors.length === 0, "no console error with two tabs: " + errors.join(" | "));
    await context.close();
  }

  // 10. Full storage: the copy to IndexedDB fails at once as a failed save, the player is told, the progress
  //     stays in memory, and the next save point stores it once there is room again.
  if (wanted("10")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const cdp = await page.createCDPSession();
    const origin = base.replace(/\/$/, "");
    await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
    await page.goto(base + "?test&seed=31", { waitUntil: "load" });
    await started(page);
    await until("the menu", async () => (await board(page)).buttons.some((x) => x.name === "SoundOnButton"), 30000);
    await until("the first copy", () => page.evaluate(() => !window.plumtangle.storage.syncing), 10000).catch(() => {});
    await sleep(4500);  // the menu's own loading bar
    await tapButton(page, "SoundOnButton");  // the sound switch is stored at once
    const failed = await until("the failed copy", () => page.evaluate(() => !window.plumtangle.storage.syncing && window.plumtangle.storage.error !== "" && window.plumtangle.storage.error), 10000).catch(() => false);
    const told = await until("the notice", async () => /Progress not saved/.test((await board(page)).notice), 5000).catch(() => false);
    await shoot(page, "10-storage-full");
    check(failed && told, `full storage ends the copy as a failed save (${failed}) and says "Progress not saved"`);
    await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1e9 });
    await until("the notice to go", async () => (await board(page)).notice === "", 10000).catch(() => {});
    const switched = async (from, to) =>
      (await tapButton(page, from)) && (await until("the sound switch", async () => (await board(page)).buttons.some((x) => x.name === to), 5000).catch(() => false));
    const tapped = (await switched("SoundOffButton", "SoundOnButton")) && (await switched("SoundOnButton", "SoundOffButton"));
    const stored = await until("the retried copy", () => page.evaluate(() => !window.plumtangle.storage.syncing && window.plumtangle.storage.error === ""), 10000).catch(() => false);
    check(tapped && stored, "with room again the next save point stores the progress: " + JSON.stringify(await page.evaluate(() => window.plumtangle.storage)) + " " + JSON.stringify((await board(page)).buttons.map((x) => x.name)));
    // Nothing reached the storage before (every copy failed): what is there now came with the retry, and it
    // is the preferences as the game holds them.
    const same = await page.evaluate(async () => {
      const local = FS.readFile("/data/prefs.db");
      const db = await new Promise((ok, no) => {
        const r = indexedDB.open("/data");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => no(r.error);
      });
      const stored = await new Promise((ok, no) => {
        const r = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/data/prefs.db");
        r.onsuccess = () => ok(r.result);
        r.onerror = () => no(r.error);
      });
      db.close();
      return !!stored && stored.contents.length === local.length && stored.contents.every((b, i) => b === local[i]);
    });
    check(same, "the stored preferences are the ones in memory");
    check(errors.length === 0, "no console error with full storage: " + errors.join(" | "));
    await context.close();
  }

  // 11. Back acts as the back key and keeps the page; a sideways phone shows a hint and keeps play paused.
  if (wanted("11")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.goto(base + "?test&seed=41", { waitUntil: "load" });
    await started(page);
    await until("the menu", async () => (await board(page)).buttons.some((x) => x.name === "PlayButton"), 30000);
    await sleep(4500);  // the menu's own loading bar closes the quit window when it ends
    const address = page.url();
    await page.goBack();
    // The quit question comes after its advert, which the player closes first.
    const names = async () => (await board(page)).buttons.map((x) => x.name);
    const asked = await until("the quit question", async () => {
      const n = await names();
      if (n.includes("AdClose")) await tapButton(page, "AdClose");
      return n.includes("YesButton");
    }, 10000).catch(() => false);
    check(asked && page.url() === address, "Back on the menu asks whether to quit and stays on the page: " + (await names()).join(" "));
    await page.goBack();
    const closed = await until("the quit question to close", async () => !(await names()).includes("YesButton"), 5000).catch(() => false);
    check(closed, "Back again closes the quit question");

    await page.goto(base + "?test&seed=42&scene=Play&level=1", { waitUntil: "load" });
    await started(page);
    const b0 = await until("a settled board", async () => {
      const b = await board(page);
      return b.playing && b.settled ? b : null;
    }, 30000);
    if (b0.paused) await closeTutorial(page);
    await sleep(500);
    await page.goBack();
    const paused = await until("the pause panel", async () => (await board(page)).pausePanel, 5000).catch(() => false);
    check(paused && page.url().includes("scene=Play"), "Back during a level opens the pause panel and keeps the level");
    await until("the resume button", async () => (await board(page)).buttons.some((x) => x.name === "ResumeButton"), 5000).catch(() => {});
    await tapButton(page, "ResumeButton");
    await until("play again", async () => !(await board(page)).paused, 5000).catch(() => {});

    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
    const hint = await until("the turn hint", () => page.evaluate(() => !document.getElementById("turn").hidden), 5000).catch(() => false);
    const pausedSideways = await until("the level to pause", async () => (await board(page)).pausePanel, 5000).catch(() => false);
    await sleep(1000);
    await shoot(page, "11-landscape");
    check(hint && pausedSideways, "a sideways phone shows the turn hint over a paused level");
    await page.setViewport(phone.viewport);
    const gone = await until("the hint to go", () => page.evaluate(() => document.getElementById("turn").hidden), 5000).catch(() => false);
    check(gone && (await board(page)).paused, "upright again, the hint goes and the level waits on its pause panel");
    check(errors.length === 0, "no console error with Back and turning: " + errors.join(" | "));
    await context.close();
  }

  // 12. Installable, and a second visit plays with the network gone. In the browser's own profile: a
  //     private one (every other case here) is never offered to install.
  if (wanted("12")) {
    const errors = [];
    const page = await browser.defaultBrowserContext().newPage();
    await page.emulate(phone);
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(base + "?test&seed=51", { waitUntil: "load" });
    await started(page);
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send("Page.getAppManifest");
    const parsed = JSON.parse(manifest.data || "{}");
    const icons = (parsed.icons || []).map((i) => i.sizes + " " + (i.purpose || "any"));
    check(manifest.errors.length === 0 && ["192x192 any", "512x512 any", "512x512 maskable"].every((i) => icons.includes(i)) && parsed.orientation === "portrait",
      `the manifest parses with the plum icons (${icons.join(", ")}): ` + JSON.stringify(manifest.errors));
    const installable = await cdp.send("Page.getInstallabilityErrors").catch((e) => ({ failed: String(e) }));
    check(installable.installabilityErrors && installable.installabilityErrors.length === 0, "Chromium finds the page installable: " + JSON.stringify(installable));
    const ready = await until("the offline copy", () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      if (!reg || !reg.active) return false;
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length > 10 ? names[0] : false;
    }), 30000).catch(() => false);
    check(!!ready, "the build is cached for offline play: " + ready);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: "load" });
    const offline = await until("the menu offline", async () => (await board(page)).buttons.some((x) => x.name === "PlayButton"), 30000).catch(() => false);
    await shoot(page, "12-offline");
    check(offline, "offline, a reload plays from the cached build");
    check(errors.length === 0, "no page error offline: " + errors.join(" | "));
    await page.setOfflineMode(false);
    await page.close();
  }

  // 13. Debug lines reach the console only when asked for.
  if (wanted("13")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const lines = [];
    page.on("console", (m) => m.type() === "log" && lines.push(m.text()));
    await page.goto(base + "?test&seed=61&verbose=1", { waitUntil: "load" });
    await started(page);
    await until("debug lines", async () => lines.length > 0, 10000).catch(() => {});
    check(lines.length > 0, `?verbose=1 logs the debug lines (${lines.length}, first "${lines[0]}")`);
    await context.close();
  }

  // 14. The first picture at a phone's slow connection (1.6 Mbps), from an empty cache.
  if (wanted("14")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    await page.goto(base + "?test&seed=71", { waitUntil: "load", timeout: 120000 });
    const times = await loadTimes(page, 90000);
    figures.throttledFirstFrameMs = times.first;
    figures.throttledMenuMs = times.menu;
    // The target is 12 s; a busy machine may compile more slowly, so the bound is generous.
    check(times.first <= 20000, `1.6 Mbps: first picture after ${times.first} ms, menu after ${times.menu} ms`);
    await context.close();
  }

  // 15. A device that asks for less motion starts the game with reduced motion; the address can say otherwise.
  if (wanted("15")) for (const [query, wish, expected] of [["", "reduce", true], ["", "no-preference", false], ["&reducedMotion=0", "reduce", false]]) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: wish }]);
    await page.goto(base + "?test&seed=7&scene=Play&level=1" + query, { waitUntil: "load" });
    await started(page);
    const b = await until("the play scene", async () => { const x = await board(page); return x.scene === "Play" ? x : null; }, 30000);
    check(b.reducedMotion === expected, `reduced motion ${expected ? "on" : "off"} for a device that says ${wish}${query}`);
    check(errors.length === 0, "no console error with reduced motion: " + errors.join(" | "));
    await context.close();
  }
  // 16. A phone with a notch and a home bar: the game keeps to the safe area, the board keeps its size.
  if (wanted("16")) {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    const cdp = await page.createCDPSession();
    const insets = { top: 59, bottom: 34, left: 0, right: 0 };
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
    await page.goto(base + "?test&seed=7", { waitUntil: "load" });
    await started(page);
    await until("the menu", async () => (await board(page)).buttons.some((x) => x.name === "PlayButton"), 30000);
    const r = await page.evaluate(() => {
      const b = document.getElementById("canvas").getBoundingClientRect();
      return { top: b.top, bottom: innerHeight - b.bottom, width: b.width, height: b.height, screen: innerHeight };
    });
    check(r.top === insets.top && r.bottom === insets.bottom,
      `the game keeps to the safe area: ${r.top} px clear at the top, ${r.bottom} px at the bottom`);
    // 390 CSS px across and 844 - 93 high: the 9:16 picture is still as wide as the screen.
    check(r.width === 390 && r.height >= (390 * 16) / 9, `the picture keeps its size inside it: ${r.width}x${r.height}`);
    // The full-screen button goes only where a band inside the safe area has room: here none has.
    const fs = await page.evaluate(() => {
      const b = [...document.querySelectorAll("button")].find((x) => /full/i.test(x.id + x.className + x.title));
      if (!b || b.hidden) return null;
      const r = b.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom };
    });
    check(!fs || fs.bottom <= r.top + (r.height - (390 * 16) / 9) / 2 + 1,
      "the full-screen button stays off the picture: " + JSON.stringify(fs));
    await shoot(page, "16-safe-area");
    check(errors.length === 0, "no console error with a notch: " + errors.join(" | "));
    await context.close();
  }
  // 17. The canvas keeps its pixels and frames draw only where the picture changed: what those frames add
  //     up to equals the same picture drawn whole, in play and on the menu; a still screen puts nothing on
  //     the canvas at all.
  if (wanted("17")) {
    for (const [what, query, ready] of [
      ["an autoplayed level", "?test&seed=3&scene=Play&level=1&autoplay", (b) => b.playing],
      ["the menu", "?test&seed=7", (b) => b.scene === "welcome" && b.buttons.some((x) => x.name === "PlayButton")],
    ]) {
      const errors = [];
      const { context, page } = await openPage(browser, errors);
      await page.goto(base + query, { waitUntil: "load" });
      await started(page);
      await until(what, async () => ready(await board(page)), 60000);
      const before = await page.evaluate(() => window.plumtangle.frames());
      const differing = [];
      for (let i = 0; i < 6; i++) {
        await sleep(700);
        differing.push(await page.evaluate(() => window.plumtangle.checkKeptPicture()));
      }
      const after = await page.evaluate(() => window.plumtangle.frames());
      const inPart = after.inPart - before.inPart;
      check(inPart > 0 && differing.every((d) => d.differing === 0),
        `${what}: ${inPart} of ${after.shown - before.shown} pictures drawn in part; pixels differing from a whole redraw: ` +
          differing.map((d) => d.differing + (d.differing ? " in " + d.box : "")).join(", "));
      check(errors.length === 0, `no console error on ${what}: ` + errors.join(" | "));
      await context.close();
    }
    const { context, page } = await openPage(browser, []);
    // A new player's first level waits behind its how-to-play panel.
    await page.goto(base + "?test&seed=3&scene=Play&level=1", { waitUntil: "load" });
    await started(page);
    await until("the how-to-play panel", async () => (await board(page)).paused, 60000);
    await sleep(3000);
    const a = await page.evaluate(() => window.plumtangle.frames());
    await sleep(3000);
    const b = await page.evaluate(() => window.plumtangle.frames());
    check(b.frames > a.frames && b.shown === a.shown,
      `a still screen puts no picture on the canvas: ${b.shown - a.shown} pictures over ${b.frames - a.frames} frames`);
    await context.close();
  }
} catch (e) {
  check(false, String(e && e.stack ? e.stack : e));
} finally {
  await browser.close();
  server.kill();
}

console.log("figures: " + JSON.stringify(figures));
console.log("screenshots in " + shots);
process.exit(failures.length ? 1 : 0);
