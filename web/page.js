// The page around the game: URL parameters, the download with its loading bar, one playing tab at a time,
// the data folder kept in IndexedDB, sound after the first touch, the tab's visibility, the Back button,
// the phone turned sideways, full screen, and `window.plumtangle` for whoever drives the page (the browser test).
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("canvas");
  const shade = document.getElementById("shade");
  const titleEl = document.getElementById("title");
  const textEl = document.getElementById("text");
  const bar = document.getElementById("bar");
  const fill = document.getElementById("fill");
  const buttonsEl = document.getElementById("buttons");
  const turn = document.getElementById("turn");
  const fullscreenButton = document.getElementById("fullscreen");
  const DATA = "/data";
  const LEVEL_FILE = DATA + "/DataFile/MapData.dat";
  // Sizes of the game's files as built (scripts/web writes them in), for a loading bar that is right even
  // when the files come compressed and the browser's byte counts are of the unpacked stream.
  const BUILD = /*PLUMTANGLE_BUILD*/ null;
  const FILES = { js: "plumtangle.js", wasm: "plumtangle.wasm", data: "plumtangle.data" };
  const verbose = params.get("verbose") === "1";

  // URL parameters become the desktop's options; a value that is not one of the option's values is dropped.
  const args = ["--data-dir", DATA];
  const option = (name, pattern, flag, check) => {
    const v = params.get(name);
    if (v === null) return;
    if (pattern.test(v) && (!check || check(v))) args.push(flag, v);
    else console.warn("Ignoring the URL parameter " + name + "=" + v);
  };
  option("seed", /^[0-9]{1,19}$/, "--seed");
  option("scene", /^[A-Za-z0-9_]{1,40}$/, "--scene");
  option("level", /^[0-9]{1,3}$/, "--level", (v) => +v >= 1 && +v <= 300);
  const autoplay = params.has("autoplay") && params.get("autoplay") !== "0";
  if (autoplay) args.push("--autoplay");
  if (verbose) args.push("--verbose");

  // The consent look-up address: the build's, unless the page's address names another web address.
  let siteUrl = "@WEB_SITE_URL@";
  if (params.has("webSiteURL")) {
    const v = params.get("webSiteURL");
    if (v === "" || /^https?:\/\/[^\s"\\]+$/i.test(v)) siteUrl = v;
    else console.warn("Ignoring the URL parameter webSiteURL=" + v);
  }
  // The device's wish for less motion is where the game starts; the switch in its sound settings,
  // once used, is what it keeps to. `?reducedMotion=1` or `=0` stands in for the device's wish.
  let reducedMotion = !!(window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches);
  if (params.has("reducedMotion")) {
    const v = params.get("reducedMotion");
    if (v === "0" || v === "1") reducedMotion = v === "1";
    else console.warn("Ignoring the URL parameter reducedMotion=" + v);
  }
  // The settings file the game reads (the renderer is added below, once WebGL has been looked for).
  const settings = [];
  if (siteUrl) settings.push("webSiteURL = " + JSON.stringify(siteUrl));
  if (reducedMotion) settings.push("reducedMotion = true");

  // ---- the panel: loading bar, errors, the other tab, the end of a run ----

  function panel(title, text, buttons, showBar) {
    shade.hidden = false;
    shade.classList.remove("clear");
    titleEl.hidden = !title;
    titleEl.textContent = title || "";
    textEl.textContent = text || "";
    bar.hidden = !showBar;
    buttonsEl.replaceChildren();
    for (const [label, action] of buttons || []) {
      const b = document.createElement("button");
      b.type = "button";
      b.className = "button";
      b.textContent = label;
      b.addEventListener("click", action, { once: true });
      buttonsEl.append(b);
    }
  }
  const hidePanel = () => {
    shade.hidden = true;
  };
  const reload = () => location.reload();

  // The page's times (ms since it opened) of each step of the start, for whoever measures it.
  const state = { phase: "loading", failure: "", handedOver: false, running: false, times: {} };
  const mark = (what) => (state.times[what] = Math.round(performance.now()));

  // A load that cannot finish says what went wrong and what the player can do, and stops there.
  function fail(title, detail, hint) {
    if (state.phase === "failed") return;
    state.phase = "failed";
    state.failure = title + (detail ? ": " + detail : "");
    console.error("Plumtangle could not start: " + state.failure);
    panel(title, (detail ? detail + ". " : "") + (hint || "Check the connection and reload."), [["Reload", reload]]);
  }
  const ANOTHER_BROWSER = "Reload, or open the game in another, up-to-date browser.";

  // ---- what this browser must have ----

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser cannot run Plumtangle", "It has no WebAssembly", ANOTHER_BROWSER);
    return;
  }
  function hasWebGL() {
    try {
      const c = document.createElement("canvas");
      return !!(c.getContext("webgl2") || c.getContext("webgl"));
    } catch (e) {
      return false;
    }
  }
  // Without WebGL the game draws with its software renderer into a 2D canvas.
  const webgl = hasWebGL();
  if (!webgl) settings.push('renderer = "software"');
  if (settings.length) args.push("--settings", "/settings.toml");

  // The game's drawing buffer has at most two pixels per CSS pixel: on denser screens a third costs the GPU
  // more than twice the work for a picture the eye does not tell apart. The game reads the ratio from here.
  const screenRatio = window.devicePixelRatio || 1;
  if (screenRatio > 2) {
    try {
      Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: () => 2 });
    } catch (e) {
      // A browser that keeps the ratio read-only draws at its full density.
    }
  }

  // ---- the download: every file counted on one bar; the code compiled while it streams ----

  const received = { js: 0, wasm: 0, data: 0 };
  const expected = { js: 0, wasm: 0, data: 0 };
  if (BUILD && BUILD.sizes) for (const k in FILES) expected[k] = BUILD.sizes[FILES[k]] || 0;
  function showProgress() {
    let got = 0, total = 0;
    for (const k in FILES) {
      got += received[k];
      total += Math.max(expected[k], received[k]);
    }
    const share = total ? Math.min(1, got / total) : 0;
    fill.style.width = (100 * share).toFixed(1) + "%";
    state.progress = share;
  }
  panel("", "Loading…", [], true);

  function download(key) {
    const name = FILES[key];
    return fetch(name).then(
      (r) => {
        if (!r.ok) throw new Error(name + ": " + r.status + (r.statusText ? " " + r.statusText : ""));
        // Without compression the header tells the size even for a build this page was not stamped with.
        const length = +r.headers.get("Content-Length");
        if (!expected[key] && length && !r.headers.get("Content-Encoding")) expected[key] = length;
        if (!r.body || typeof TransformStream !== "function") return r;
        const counted = r.body.pipeThrough(
          new TransformStream({
            transform(chunk, out) {
              received[key] += chunk.byteLength;
              showProgress();
              out.enqueue(chunk);
            },
          }),
        );
        return new Response(counted, { headers: { "Content-Type": r.headers.get("Content-Type") || "" } });
      },
      () => {
        throw new Error(name + ": " + (navigator.onLine === false ? "no connection" : "the download failed"));
      },
    );
  }
  const asDownloadFailure = (e) => {
    fail("The game could not be downloaded", e && e.message ? e.message : String(e));
    throw e;
  };

  const wasmModule = download("wasm")
    .then((r) => {
      const wasm = new Response(r.body, { headers: { "Content-Type": "application/wasm" } });
      return typeof WebAssembly.compileStreaming === "function"
        ? WebAssembly.compileStreaming(wasm)
        : wasm.arrayBuffer().then((b) => WebAssembly.compile(b));
    }, asDownloadFailure)
    .then((m) => {
      mark("compiled");
      return m;
    })
    .catch((e) => {
      if (state.phase !== "failed") fail("The game could not be started", String((e && e.message) || e), ANOTHER_BROWSER);
      throw e;
    });
  const dataFile = download("data").then((r) => r.arrayBuffer(), asDownloadFailure).then((b) => (mark("data"), b));
  const script = download("js").then((r) => r.text(), asDownloadFailure).then((t) => (mark("script"), t));
  // Read failures are shown by fail(); these only keep the console free of a second, unhandled report.
  wasmModule.catch(() => {});

  // ---- the data folder in IndexedDB ----

  const storage = { loaded: false, syncing: false, again: false, syncs: 0, error: "", unread: "", closed: false };
  let endSync = null;  // ends the copy in progress, with its error

  function describe(err) {
    if (!err) return "the browser's storage failed";
    if (err.name && err.name !== "Error") return err.name + (err.message ? " (" + err.message + ")" : "");
    return String(err.message || err);
  }

  function tellGame(error) {
    if (Module.calledRun && state.running) Module.ccall("plumtangle_storage_synced", null, ["string"], [error]);
  }

  // IndexedDB reports a full or failing store by aborting the transaction (or by a request's error): both
  // end the copy as failed, so it can never wait for a completion that will not come.
  function watchTransactions(db) {
    if (db.plumtangleWatched) return;
    db.plumtangleWatched = true;
    const open = db.transaction;
    db.transaction = function () {
      const t = open.apply(this, arguments);
      const failed = (e) => {
        if (!endSync) return;
        // An aborted transaction never calls back into the file system's own copy, which then counts it
        // as running for good: it is counted off here.
        if (e.type === "abort" && FS.syncFSRequests > 0) FS.syncFSRequests--;
        endSync((e.target && e.target.error) || t.error || new DOMException("The save was cut off", "AbortError"));
      };
      t.addEventListener("error", failed);
      t.addEventListener("abort", failed);
      return t;
    };
  }

  function sync(populate, done) {
    let over = false;
    const end = (err) => {
      if (over) return;
      over = true;
      endSync = null;
      done(err);
    };
    endSync = end;
    try {
      FS.syncfs(populate, end);
    } catch (e) {
      end(e);
    }
  }

  // One copy back to IndexedDB at a time; saves made meanwhile are taken by one more copy after it.
  // A failed copy leaves the progress in memory; the next save copies everything that is newer again.
  function copyBack() {
    storage.again = false;
    if (storage.closed) {
      // This tab handed the game to another one and may no longer write what it read before.
      storage.syncing = false;
      return;
    }
    if (storage.unread) {
      // What is stored could not be read: writing now would replace it with this run's fresh start.
      storage.syncs++;
      storage.error = storage.unread;
      tellGame(storage.error);
      storage.syncing = false;
      return;
    }
    sync(false, (err) => {
      storage.syncs++;
      storage.error = err ? describe(err) : "";
      if (err) console.warn("Progress not saved in the browser's storage: " + storage.error);
      tellGame(storage.error);
      if (storage.again) copyBack();
      else storage.syncing = false;
    });
  }

  function persist() {
    if (storage.syncing) {
      storage.again = true;
      return;
    }
    storage.syncing = true;
    // After the frame that saved: all of its writes go in one copy.
    setTimeout(copyBack, 0);
  }

  // Every copy has ended (the one running and the one asked for after it).
  function storageSettled() {
    return new Promise((resolve) => {
      const check = () => (storage.syncing ? setTimeout(check, 20) : resolve());
      setTimeout(check, 0);
    });
  }

  function mountData() {
    FS.mkdir(DATA);
    if (settings.length) FS.writeFile("/settings.toml", settings.join("\n") + "\n");
    try {
      const getDB = IDBFS.getDB;
      IDBFS.getDB = (name, callback) =>
        getDB(name, (err, db) => {
          if (db) watchTransactions(db);
          callback(err, db);
        });
      FS.mount(IDBFS, {}, DATA);
    } catch (e) {
      storage.unread = describe(e);
      console.warn("Progress stays in memory: " + storage.unread);
      storage.loaded = true;
      return;
    }
    addRunDependency("plumtangle-data");
    // Read only once this tab is the one that plays: another tab may be saving until then.
    tabTurn.then(() => {
      sync(true, (err) => {
        if (err) {
          storage.unread = describe(err);
          console.warn("Saved progress could not be read: " + storage.unread);
        }
        storage.loaded = true;
        mark("storage");
        removeRunDependency("plumtangle-data");
      });
    });
  }

  // ---- one playing tab: the others wait, and one may ask to take over ----

  const LOCK = "plumtangle-play";
  const TAKE_OVER = "plumtangle-take-over";
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("plumtangle") : null;
  let releaseLock = null;
  const holdLock = () =>
    new Promise((resolve) => {
      releaseLock = resolve;
    });

  const tabTurn = new Promise((resolve) => {
    if (!navigator.locks || !channel) {
      resolve();  // a browser without them plays as one tab
      return;
    }
    const takeOver = () => {
      panel("", "Plumtangle is saving in the other tab…", [], false);
      channel.postMessage({ type: "take-over" });
      navigator.locks.request(LOCK, () => {
        state.tab = "playing";
        if (state.phase === "loading") panel("", "Loading…", [], true);
        resolve();
        return holdLock();
      });
    };
    let asked = false;
    try {
      asked = sessionStorage.getItem(TAKE_OVER) === "1";
      sessionStorage.removeItem(TAKE_OVER);
    } catch (e) {
      // Without session storage, the page asks again.
    }
    if (asked) {
      takeOver();
      return;
    }
    navigator.locks.request(LOCK, { ifAvailable: true }, (lock) => {
      if (lock) {
        state.tab = "playing";
        resolve();
        return holdLock();
      }
      state.tab = "waiting";
      panel("Plumtangle is open in another tab", "It plays in one tab at a time, so that progress is never lost.", [
        ["Play here", takeOver],
      ]);
      return null;
    });
  });

  // Another tab asks to play: stop, let the last save reach the storage, then let go of it.
  async function handOver() {
    if (!releaseLock || state.handedOver) return;
    state.handedOver = true;
    if (state.running) {
      state.running = false;
      Module.ccall("plumtangle_stop", null, [], []);
    }
    if (storage.loaded && !storage.syncing) persist();
    await storageSettled();
    storage.closed = true;
    const release = releaseLock;
    releaseLock = null;
    release();
    canvas.classList.add("waiting");
    panel("Plumtangle is playing in another tab", "Your progress went with it.", [
      [
        "Play here",
        () => {
          try {
            sessionStorage.setItem(TAKE_OVER, "1");
          } catch (e) {
            // The reloaded page will ask once more.
          }
          location.reload();
        },
      ],
    ]);
  }
  if (channel) channel.onmessage = (e) => e.data && e.data.type === "take-over" && handOver();

  // ---- the game module ----

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountData],
    locateFile: (path) => new URL(path, location.href).href,
    instantiateWasm: (imports, receive) => {
      wasmModule
        .then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)))
        .catch((e) => fail("The game could not be started", String((e && e.message) || e), ANOTHER_BROWSER));
      return {};
    },
    // The log's warnings and errors arrive on standard error; its other lines (with ?verbose=1) on standard output.
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: () => {},
    onAbort: (what) => {
      if (!state.running) fail("The game could not be started", String(what || "it stopped while loading"), ANOTHER_BROWSER);
    },
    onRuntimeInitialized: () => {
      if (state.phase === "failed") return;
      mark("runtime");
      if (state.handedOver) {
        // Another tab took over while this one was starting: its game stops as soon as it has begun.
        setTimeout(() => Module.ccall("plumtangle_stop", null, [], []), 0);
        return;
      }
      state.phase = "running";
      state.running = true;
      canvas.classList.remove("waiting");
      hidePanel();
      checkOrientation();
    },
    plumtanglePersist: persist,
    plumtangleEnded: (status) => {
      state.running = false;
      state.ended = true;
      if (state.handedOver) return;
      panel("", status === 0 ? "Thanks for playing!" : "The game stopped (" + status + ").", [["Play again", reload]]);
    },
  };

  Promise.all([script, dataFile, tabTurn])
    .then(([code, data]) => {
      if (state.phase === "failed" || state.handedOver) return;
      Module.getPreloadedPackage = (name) => (name.endsWith(FILES.data) ? data : null);
      const s = document.createElement("script");
      s.src = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
      s.onerror = () => fail("The game could not be started", FILES.js + " did not run", ANOTHER_BROWSER);
      document.body.append(s);
    })
    .catch(() => {});

  // A script error before the game runs is a failed load; after, the game reports its own end.
  window.addEventListener("error", (e) => {
    if (state.phase === "loading") fail("The game could not be started", String(e.message || e.error || "a script failed"), ANOTHER_BROWSER);
  });

  // ---- sound, visibility, Back, turning and full screen ----

  // Browsers start sound only after a gesture; the first touch, click or key resumes it.
  function startSound() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
    if (ctx && ctx.state !== "suspended") {
      for (const type of ["pointerdown", "touchend", "keydown"]) window.removeEventListener(type, startSound, true);
    }
  }
  for (const type of ["pointerdown", "touchend", "keydown"]) window.addEventListener(type, startSound, true);

  const pauseLevel = () => {
    if (state.running) Module._plumtangle_visibility(1);
  };
  // A hidden tab pauses the level in play.
  document.addEventListener("visibilitychange", () => {
    if (state.running) Module._plumtangle_visibility(document.hidden ? 1 : 0);
  });

  // The browser's Back does what the back key does in the game (close the top panel, pause the level,
  // the quit question on the menu): one history entry of the page's own takes each press.
  if (history.pushState) {
    history.replaceState({ plumtangle: "page" }, "");
    history.pushState({ plumtangle: "game" }, "");
    window.addEventListener("popstate", () => {
      if (!state.running) return;
      Module._plumtangle_back();
      history.pushState({ plumtangle: "game" }, "");
    });
  }

  // A phone held sideways shows the picture too small to play: the level pauses until it is upright.
  const coarse = window.matchMedia ? window.matchMedia("(pointer: coarse)") : null;
  let turnTimer = 0;
  function checkOrientation() {
    const sideways = !!(coarse && coarse.matches) && window.innerWidth > window.innerHeight;
    turn.hidden = !sideways;
    if (sideways) {
      pauseLevel();
      // A level that starts meanwhile pauses too.
      if (!turnTimer) turnTimer = setInterval(pauseLevel, 500);
    } else if (turnTimer) {
      clearInterval(turnTimer);
      turnTimer = 0;
    }
    placeFullscreenButton();
  }
  window.addEventListener("resize", checkOrientation);
  window.addEventListener("orientationchange", checkOrientation);

  // Full screen, where the browser has it and the game is not already on its own: the button sits in the
  // widest band beside the 9:16 picture, inside the screen's safe area, clear of the game's buttons.
  const standalone = () =>
    !!window.matchMedia &&
    (matchMedia("(display-mode: fullscreen)").matches || matchMedia("(display-mode: standalone)").matches);
  function placeFullscreenButton() {
    const can = document.fullscreenEnabled && !document.fullscreenElement && !standalone() && turn.hidden;
    // The bands are measured inside the canvas, which keeps to the safe area.
    const area = canvas.getBoundingClientRect();
    const w = area.width, h = area.height;
    const picH = Math.min(h, (w * 16) / 9), picW = Math.min(w, (h * 9) / 16);
    const bandV = (h - picH) / 2, bandH = (w - picW) / 2;
    fullscreenButton.hidden = !can || Math.max(bandV, bandH) < 44;
    if (fullscreenButton.hidden) return;
    const s = fullscreenButton.style;
    if (bandV >= bandH) {
      s.left = "";
      s.right = window.innerWidth - area.right + 8 + "px";
      s.top = area.top + Math.max(2, (bandV - 40) / 2) + "px";
    } else {
      s.left = "";
      s.right = window.innerWidth - area.right + Math.max(2, (bandH - 40) / 2) + "px";
      s.top = area.top + 8 + "px";
    }
  }
  fullscreenButton.addEventListener("click", () => {
    const el = document.documentElement;
    const p = el.requestFullscreen ? el.requestFullscreen({ navigationUI: "hide" }) : null;
    if (p && p.catch) p.catch(() => {});
  });
  document.addEventListener("fullscreenchange", placeFullscreenButton);
  checkOrientation();

  // No scrolling, zooming, text selection or context menu while playing.
  const stop = (e) => e.preventDefault();
  document.addEventListener("contextmenu", stop);
  document.addEventListener("touchmove", stop, { passive: false });
  document.addEventListener("gesturestart", stop);
  document.addEventListener("dblclick", stop);
  document.addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  // A second visit plays from the cached build, with the network gone; a new build takes over at the next start.
  if ("serviceWorker" in navigator && window.isSecureContext) {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("No offline copy: " + describe(e)));
    });
  }

  function levelFile() {
    try {
      return FS.readFile(LEVEL_FILE);
    } catch (e) {
      return null;
    }
  }

  window.plumtangle = {
    storage: storage,
    state: state,
    // The run report (frames, wall time, every level played), as on the desktop's --report.
    report: () => JSON.parse(UTF8ToString(Module._plumtangle_report())),
    // The play scene's tiles and flags; only with ?test in the address.
    board: params.has("test") ? () => JSON.parse(UTF8ToString(Module._plumtangle_board())) : undefined,
    // Only with ?test: {differing, box}, the canvas's pixels that differ from the same picture drawn whole
    // (0 when pictures drawn only where they changed add up to the whole one) and the box around them; the
    // whole picture then stands on the canvas.
    checkKeptPicture: params.has("test") ? () => JSON.parse(UTF8ToString(Module._plumtangle_check_kept())) : undefined,
    // Frames run so far and the time spent in them; the page's time of the first drawn frame.
    frames: () => JSON.parse(UTF8ToString(Module._plumtangle_frames())),
    firstFrameAt: () => Module.plumtangleFirstFrame,
    webgl: webgl,
    screenRatio: screenRatio,
    // The level file, byte for byte as the desktop keeps it.
    levelFile: levelFile,
    downloadLevelFile: () => {
      const bytes = levelFile();
      if (!bytes) return false;
      const a = document.createElement("a");
      a.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      a.download = "MapData.dat";
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
      return true;
    },
  };
})();
