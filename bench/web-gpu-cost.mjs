// What the browser build costs the browser's processes, set beside a floor page that only clears and draws one
// full-screen texture each frame (bench/web-floor.html), in one headless Chromium on the same GPU back end the
// browser test uses, all on one phone-sized viewport at one device pixel ratio. For each state: the GPU
// process's and the renderers' cores (from /proc over the span), the frames the page put on screen, and the
// game's ratio to each floor. The floor is measured twice: with a drawing buffer at the screen's full density
// (what a plain page makes) and at the size of the game's own buffer (the same pixels as the game).
// Then cold loads in fresh profiles: times from navigation to the page's first paint, the game's first
// picture and the menu's first picture.
// Usage: NODE_PATH=build-web/node/node_modules node bench/web-gpu-cost.mjs [--site DIR] [--seconds N]
//          [--ratio R] [--loads N] [--only floor,menu,play,still]
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
const here = path.dirname(new URL(import.meta.url).pathname);

const opts = { site: path.join(here, "..", "build-web", "site"), seconds: 20, ratio: 3, loads: 3, only: "" };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in opts) || process.argv[i + 1] === undefined) {
    console.error("usage: web-gpu-cost.mjs [--site DIR] [--seconds N] [--ratio R] [--loads N] [--only floor,menu,play,still]");
    process.exit(2);
  }
  opts[key] = typeof opts[key] === "number" ? +process.argv[i + 1] : process.argv[i + 1];
}
const only = opts.only.split(",").filter(Boolean);
const wanted = (s) => only.length === 0 || only.includes(s);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TICKS = +execFileSync("getconf", ["CLK_TCK"]).toString().trim() || 100;

function serve(folder) {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", [path.join(here, "..", "web", "serve.py"), folder, "0"], { stdio: ["ignore", "pipe", "inherit"] });
    p.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
      if (m) resolve({ p, base: m[0] });
    });
    p.on("exit", (code) => reject(new Error("server exited with " + code)));
  });
}

// ---- the browser's processes, from /proc ----

function readStat(pid) {
  try {
    const s = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const f = s.slice(s.lastIndexOf(")") + 2).split(" ");
    // After the name: state ppid ... utime (14th field of the line) stime (15th).
    return { ppid: +f[1], ticks: +f[11] + +f[12] };
  } catch {
    return null;
  }
}

function processType(pid) {
  try {
    // Chromium rewrites its command line into one string with spaces.
    const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
    const t = cmd.find((a) => a.startsWith("--type="));
    return t ? t.slice(7) : "browser";
  } catch {
    return null;
  }
}

// Every process under the browser's, with its type and CPU ticks so far.
function snapshot(rootPid) {
  const all = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const st = readStat(+name);
    if (st) all.set(+name, st);
  }
  const mine = new Map();
  const add = (pid) => {
    const st = all.get(pid);
    if (!st || mine.has(pid)) return;
    mine.set(pid, { type: processType(pid), ticks: st.ticks });
    for (const [child, cst] of all) if (cst.ppid === pid) add(child);
  };
  add(rootPid);
  return mine;
}

// Cores of each kind of process over `seconds`: only processes alive at both ends are counted.
async function cores(rootPid, seconds) {
  const a = snapshot(rootPid);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const b = snapshot(rootPid);
  const span = Number(process.hrtime.bigint() - t0) / 1e9;
  const out = { "gpu-process": 0, renderer: 0, browser: 0 };
  for (const [pid, p] of b) {
    const before = a.get(pid);
    if (!before || before.type !== p.type) continue;
    const type = p.type in out ? p.type : "other";
    out[type] = (out[type] || 0) + (p.ticks - before.ticks) / TICKS / span;
  }
  return out;
}

async function until(what, fn, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await fn().catch(() => false)) return;
    await sleep(100);
  }
  throw new Error("timed out waiting for " + what);
}

// ---- the run ----

const game = await serve(opts.site);
const bench = await serve(here);
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
// The browser test's flags: WebGL on SwiftShader through ANGLE.
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
const root = browser.process().pid;
const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: opts.ratio, isMobile: true, hasTouch: true },
  userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36",
};

async function freshPage() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate(phone);
  return { context, page };
}

const r3 = (v) => +v.toFixed(3);
const results = {};
function report(name, c, extra) {
  const row = { state: name, gpuCores: r3(c["gpu-process"]), rendererCores: r3(c.renderer), browserCores: r3(c.browser), ...extra };
  results[name] = row;
  console.log(JSON.stringify(row));
}

// The frames a page put on screen over the span, counted by the page itself.
async function measure(page, name, framesNow, extra = {}) {
  const f0 = await page.evaluate(framesNow);
  const c = await cores(root, opts.seconds);
  const f1 = await page.evaluate(framesNow);
  const fps = (f1 - f0) / opts.seconds;
  // The GPU process's time for each picture put on screen: a page that shows fewer pictures is not cheaper per picture.
  const perPicture = fps > 0 ? +((1000 * c["gpu-process"]) / fps).toFixed(1) : null;
  report(name, c, { fps: +fps.toFixed(1), gpuMsPerPicture: perPicture, ...extra });
}

const gameShown = () => window.plumtangle.frames().shown;
const gameBuffer = () => document.getElementById("canvas").width + "x" + document.getElementById("canvas").height;
let gameDensity = 0;

try {
  // The game first: its buffer's size sets the second floor's.
  if (wanted("menu")) {
    const { context, page } = await freshPage();
    await page.goto(game.base + "?test&seed=7", { waitUntil: "load" });
    await until("the menu", () => page.evaluate(() => window.plumtangle.board().buttons.some((b) => b.name === "PlayButton")), 60000);
    await sleep(3000);
    const buffer = await page.evaluate(gameBuffer);
    gameDensity = +buffer.split("x")[0] / 390;
    await measure(page, "menu", gameShown, { buffer });
    await context.close();
  }
  if (wanted("play")) {
    const { context, page } = await freshPage();
    await page.goto(game.base + "?test&seed=3&scene=Play&level=1&autoplay", { waitUntil: "load" });
    await until("the level to play", () => page.evaluate(() => window.plumtangle.board().playing), 60000);
    await sleep(3000);
    const buffer = await page.evaluate(gameBuffer);
    gameDensity = +buffer.split("x")[0] / 390;
    await measure(page, "play", gameShown, { buffer });
    await context.close();
  }
  if (wanted("still")) {
    // A level paused by its own button: the pause panel over a board that does not move.
    const { context, page } = await freshPage();
    await page.goto(game.base + "?test&seed=3&scene=Play&level=1", { waitUntil: "load" });
    await until("the level", () => page.evaluate(() => window.plumtangle.board().buttons.length > 0), 60000);
    // The how-to-play panel a new player sees over the level is the still screen here.
    await sleep(4000);
    await measure(page, "still", gameShown, { buffer: await page.evaluate(gameBuffer) });
    await context.close();
  }
  if (wanted("floor")) {
    const densities = [opts.ratio];
    if (gameDensity && Math.abs(gameDensity - opts.ratio) > 0.01) densities.push(gameDensity);
    for (const d of densities) {
      const { context, page } = await freshPage();
      await page.goto(bench.base + "web-floor.html?density=" + d, { waitUntil: "load" });
      await until("the floor page", () => page.evaluate(() => window.floorFrames > 10), 20000);
      await sleep(2000);
      await measure(page, "floor@" + +d.toFixed(2), () => window.floorFrames, { buffer: await page.evaluate(() => window.floorBuffer) });
      await context.close();
    }
  }
  // The game's states against each floor.
  const floors = Object.keys(results).filter((k) => k.startsWith("floor@"));
  for (const s of ["menu", "play", "still"]) {
    if (!results[s]) continue;
    const ratios = {};
    for (const f of floors) ratios["gpuX_" + f] = +(results[s].gpuCores / results[f].gpuCores).toFixed(2);
    for (const f of floors) ratios["rendererX_" + f] = +(results[s].rendererCores / results[f].rendererCores).toFixed(2);
    if (results[s].gpuMsPerPicture)
      for (const f of floors) ratios["perPictureX_" + f] = +(results[s].gpuMsPerPicture / results[f].gpuMsPerPicture).toFixed(2);
    console.log(JSON.stringify({ state: s, ...ratios }));
  }

  // Cold loads, each in a fresh profile (nothing cached).
  const loads = [];
  for (let i = 0; i < opts.loads; i++) {
    const { context, page } = await freshPage();
    await page.goto(game.base + "?test&seed=7", { waitUntil: "load" });
    await until("the menu's picture", () => page.evaluate(() => !!(Module.plumtangleShown && Module.plumtangleShown.welcome)), 60000);
    const t = await page.evaluate(() => {
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      const shown = Module.plumtangleShown;
      const first = Math.min(...Object.values(shown));
      return { pagePaintMs: paint ? Math.round(paint.startTime) : null, firstGamePictureMs: Math.round(first), menuPictureMs: Math.round(shown.welcome), steps: window.plumtangle.state.times };
    });
    loads.push(t);
    console.log(JSON.stringify({ load: i + 1, ...t }));
    await context.close();
  }
  if (loads.length) {
    const median = (k) => loads.map((l) => l[k]).sort((a, b) => a - b)[Math.floor(loads.length / 2)];
    console.log(JSON.stringify({ loads: loads.length, pagePaintMs: median("pagePaintMs"), firstGamePictureMs: median("firstGamePictureMs"), menuPictureMs: median("menuPictureMs") }));
  }
} finally {
  await browser.close();
  game.p.kill();
  bench.p.kill();
}
