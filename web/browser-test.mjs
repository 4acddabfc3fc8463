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

const board = (page) => page.evaluate(() => window.plumtangle.board());
const report = (page) => page.evaluate(() => window.plumtangle.report());

async function started(page) {
  await until("the game to start", () => page.evaluate(() => !!(window.Module && Module.calledRun && Module.plumtangleFirstFrame)), 20000);
}

async function shoot(page, name) {
  const file = path.join(shots, name + ".png");
  await page.screenshot({ path: file });
  return file;
}

// Distinct colours of a screenshot, counted by the page itself.
async function colours(page, file) {
  const data = "data:image/png;base64," + fs.readFileSync(file).toString("base64");
  return page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, data);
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

async function transferSizes(base) {
  let raw = 0,
    gz = 0;
  for (const f of ["index.html", "page.js", "plumtangle.js", "plumtangle.wasm", "plumtangle.data"]) {
    const bytes = fs.readFileSync(path.join(site, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { raw, gz };
}

const { server, base } = await startServer();
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--autoplay-policy=user-gesture-required"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

try {
  const sizes = await transferSizes(base);
  figures.transferMB = (sizes.raw / 1e6).toFixed(2);
  figures.gzipMB = (sizes.gz / 1e6).toFixed(2);
  check(sizes.raw <= 10e6 && sizes.gz <= 4e6, `transfer ${figures.transferMB} MB, ${figures.gzipMB} MB gzip-compressed`);

  // 1. The page loads without a console error and reaches the menu.
  {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
    await page.goto(base + "?test&seed=7", { waitUntil: "load" });
    await started(page);
    figures.firstFrameMs = Math.round(await page.evaluate(() => Module.plumtangleFirstFrame));
    const menu = await until("the menu", async () => {
      const b = await board(page);
      return b.scene === "welcome" && b.buttons.some((x) => x.name === "PlayButton") ? b : null;
    }, 30000);
    await sleep(6000);  // the loading screen fades out over the menu
    const file = await shoot(page, "1-menu");
    const n = await colours(page, file);
    check(n >= 1000, `menu reached, screenshot has ${n} colours`);
    const dpr = await page.evaluate(() => [document.getElementById("canvas").width, window.innerWidth, devicePixelRatio]);
    check(dpr[0] === dpr[1] * dpr[2], `canvas is ${dpr[0]} pixels wide for ${dpr[1]} CSS pixels at ratio ${dpr[2]}`);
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

  // 2. A touch drag through three tiles of one kind clears them and the score rises.
  {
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
      for (let i = 0; i < 12 && (await board(page)).paused; i++) {
        const b = await board(page);
        const button = b.buttons.find((x) => x.name === "PlayButton") || b.buttons.find((x) => x.name === "NextButton");
        if (button) {
          const p = await toPage(page, button);
          await page.touchscreen.tap(p.x, p.y);
        }
        await sleep(800);
      }
      check(!(await board(page)).paused, "the how-to-play panel closes with its buttons");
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
    check(
      await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === "running"),
      "sound runs after the first touch",
    );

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
  {
    const errors = [];
    const { context, page } = await openPage(browser, errors);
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
    const ended = await until("the run to end", () => page.evaluate(() => document.getElementById("notice").hidden === false), 120000).catch(() => false);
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
  {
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
  {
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

  // 6. A device that asks for less motion starts the game with reduced motion; the address can say otherwise.
  for (const [query, wish, expected] of [["", "reduce", true], ["", "no-preference", false], ["&reducedMotion=0", "reduce", false]]) {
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
} catch (e) {
  check(false, String(e && e.stack ? e.stack : e));
} finally {
  await browser.close();
  server.kill();
}

console.log("figures: " + JSON.stringify(figures));
console.log("screenshots in " + shots);
process.exit(failures.length ? 1 : 0);
