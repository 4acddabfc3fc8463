// The page around the game: URL parameters, the data folder kept in IndexedDB, sound after the first
// touch, the tab's visibility, and `window.plumtangle` for whoever drives the page (the browser test).
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("canvas");
  const notice = document.getElementById("notice");
  const DATA = "/data";
  const LEVEL_FILE = DATA + "/DataFile/MapData.dat";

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
  if (params.has("autoplay") && params.get("autoplay") !== "0") args.push("--autoplay");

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
  const settings = [];
  if (siteUrl) settings.push("webSiteURL = " + JSON.stringify(siteUrl));
  if (reducedMotion) settings.push("reducedMotion = true");
  if (settings.length) args.push("--settings", "/settings.toml");

  const storage = { loaded: false, syncing: false, again: false, syncs: 0, error: "" };

  function tellGame(error) {
    if (Module.calledRun) Module.ccall("plumtangle_storage_synced", null, ["string"], [error]);
  }

  // One copy back to IndexedDB at a time; saves made meanwhile are taken by one more copy after it.
  function copyBack() {
    storage.again = false;
    FS.syncfs(false, (err) => {
      storage.syncs++;
      storage.error = err ? String((err && (err.name || err.message)) || err) : "";
      tellGame(storage.error);
      if (storage.again) copyBack();
      else storage.syncing = false;
    });
  }

  function mountData() {
    FS.mkdir(DATA);
    if (settings.length) FS.writeFile("/settings.toml", settings.join("\n") + "\n");
    try {
      FS.mount(IDBFS, {}, DATA);
    } catch (e) {
      storage.error = String(e);
      console.warn("Progress stays in memory: " + storage.error);
      storage.loaded = true;
      return;
    }
    addRunDependency("plumtangle-data");
    FS.syncfs(true, (err) => {
      if (err) {
        storage.error = String((err && (err.name || err.message)) || err);
        console.warn("Saved progress could not be read: " + storage.error);
      }
      storage.loaded = true;
      removeRunDependency("plumtangle-data");
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountData],
    // The game's debug log goes to standard error; it is a log, not a page error.
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      notice.hidden = !text;
      notice.textContent = text;
    },
    onRuntimeInitialized: () => {
      notice.hidden = true;
    },
    plumtanglePersist: () => {
      if (storage.syncing) {
        storage.again = true;
        return;
      }
      storage.syncing = true;
      // After the frame that saved: all of its writes go in one copy.
      setTimeout(copyBack, 0);
    },
    plumtangleEnded: (status) => {
      notice.textContent = status === 0 ? "Tap to play again" : "The game stopped (" + status + "). Tap to reload";
      notice.hidden = false;
      document.addEventListener("pointerup", () => location.reload(), { once: true });
    },
  };

  // Browsers start sound only after a gesture; the first touch, click or key resumes it.
  function startSound() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
    if (ctx && ctx.state !== "suspended") {
      for (const type of ["pointerdown", "touchend", "keydown"]) window.removeEventListener(type, startSound, true);
    }
  }
  for (const type of ["pointerdown", "touchend", "keydown"]) window.addEventListener(type, startSound, true);

  // A hidden tab pauses the level in play.
  document.addEventListener("visibilitychange", () => {
    if (Module.calledRun) Module._plumtangle_visibility(document.hidden ? 1 : 0);
  });

  // No scrolling, zooming, text selection or context menu while playing.
  const stop = (e) => e.preventDefault();
  document.addEventListener("contextmenu", stop);
  document.addEventListener("touchmove", stop, { passive: false });
  document.addEventListener("gesturestart", stop);
  document.addEventListener("dblclick", stop);
  document.addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  function levelFile() {
    try {
      return FS.readFile(LEVEL_FILE);
    } catch (e) {
      return null;
    }
  }

  window.plumtangle = {
    storage: storage,
    // The run report (frames, wall time, every level played), as on the desktop's --report.
    report: () => JSON.parse(UTF8ToString(Module._plumtangle_report())),
    // The play scene's tiles and flags; only with ?test in the address.
    board: params.has("test") ? () => JSON.parse(UTF8ToString(Module._plumtangle_board())) : undefined,
    // Frames run so far and the time spent in them; the page's time of the first drawn frame.
    frames: () => JSON.parse(UTF8ToString(Module._plumtangle_frames())),
    firstFrameAt: () => Module.plumtangleFirstFrame,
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
