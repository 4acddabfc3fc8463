// The browser build's cost on a phone-sized page in headless Chromium: main-thread milliseconds per play frame
// at device pixel ratios 1, 2 and 3 (an autoplayed level 1), and the times to the first picture and to the
// menu on loopback. Prints one JSON line per ratio.
// Usage: NODE_PATH=build-web/node/node_modules node bench/web-cost.mjs [SITE_FOLDER] [SECONDS]
//   (scripts/web --build-only builds the site; scripts/web-test installs the node modules)
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");
const here = path.dirname(new URL(import.meta.url).pathname);
const site = process.argv[2] || path.join(here, "..", "build-web", "site");
const seconds = +(process.argv[3] || 10);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = spawn("python3", [path.join(here, "..", "web", "serve.py"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const base = await new Promise((resolve) =>
  server.stdout.on("data", (d) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
    if (m) resolve(m[0]);
  }),
);
const chromium = execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

async function until(fn, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await fn().catch(() => false)) return true;
    await sleep(100);
  }
  throw new Error("timed out");
}

try {
  for (const ratio of [1, 2, 3]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({
      viewport: { width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true, hasTouch: true },
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile",
    });
    await page.goto(base + "?test&seed=7", { waitUntil: "load" });
    await until(() => page.evaluate(() => !!Module.plumtangleFirstFrame), 30000);
    const first = await page.evaluate(() => Math.round(Module.plumtangleFirstFrame));
    await until(() => page.evaluate(() => window.plumtangle.board().buttons.some((b) => b.name === "PlayButton")), 30000);
    const menu = await page.evaluate(() => Math.round(performance.now()));
    const times = await page.evaluate(() => window.plumtangle.state.times);
    await page.goto(base + "?test&seed=3&scene=Play&level=1&autoplay", { waitUntil: "load" });
    await until(() => page.evaluate(() => !!(Module.plumtangleFirstFrame && window.plumtangle.board().playing)), 60000);
    await sleep(3000);
    const a = await page.evaluate(() => window.plumtangle.frames());
    await sleep(seconds * 1000);
    const b = await page.evaluate(() => window.plumtangle.frames());
    const canvas = await page.evaluate(() => document.getElementById("canvas").width + "x" + document.getElementById("canvas").height);
    console.log(
      JSON.stringify({
        ratio,
        canvas,
        playFrameMs: +((b.playBusyMs - a.playBusyMs) / Math.max(1, b.playFrames - a.playFrames)).toFixed(2),
        fps: +((b.frames - a.frames) / seconds).toFixed(1),
        firstPictureMs: first,
        menuMs: menu,
        startSteps: times,
      }),
    );
    await context.close();
  }
} finally {
  await browser.close();
  server.kill();
}
