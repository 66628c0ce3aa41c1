#!/usr/bin/env node
// The profile editor (editor.html) in a real browser: Debian's Chromium,
// headless, driven by playwright-core. The page is opened from file:// with
// the network off; what it saves is read back by the program itself
// (print_profile, the reader's view of a file, and hatkeys --check).
//
//   editor_test.js --page editor.html --hatkeys hatkeys --print-profile print_profile
//                  --sources SOURCE_DIR --modules node_modules --out OUTPUT_DIR [CASE...]
//
// Each case leaves a screenshot of the page at each step in OUTPUT_DIR/CASE/.
"use strict";
const fs = require("fs");
const path = require("path");
const {execFileSync, spawnSync} = require("child_process");

const args = {};
const only = [];
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a.startsWith("--")) args[a.slice(2)] = process.argv[++i];
  else only.push(a);
}
for (const need of ["page", "hatkeys", "print-profile", "sources", "modules", "out"]) {
  if (!args[need]) { console.error(`editor_test: --${need} is missing`); process.exit(2); }
}
const browserPath = process.env.HATKEYS_CHROMIUM || "/usr/bin/chromium";
let chromium;
try {
  ({chromium} = require(path.resolve(args.modules, "playwright-core")));
} catch (e) {
  console.error(`editor_test: no playwright-core in ${args.modules}: run scripts/install-deps.sh editor`);
  process.exit(1);
}
if (!fs.existsSync(browserPath)) {
  console.error(`editor_test: no browser at ${browserPath}: run scripts/install-deps.sh editor`);
  process.exit(1);
}
const pageUrl = "file://" + path.resolve(args.page);

// ---- The program's view of a file ------------------------------------------
function reading(file, encoding) {
  const r = spawnSync(args["print-profile"], [file], {encoding: encoding || "utf8"});
  return {status: r.status, text: r.stdout};
}
function check(file) {
  const r = spawnSync(args.hatkeys, ["--check", file], {encoding: "utf8"});
  return {status: r.status, text: r.stdout + r.stderr};
}
// The reader's message for a text (one character a byte), from the program,
// in the same form: "" when it takes the text.
function readerMessage(dir, text) {
  const file = path.join(dir, "probe.ini");
  fs.writeFileSync(file, Buffer.from(text, "latin1"));
  const r = reading(file, "latin1");
  if (r.status === 0) return {line: 0, message: ""};
  const m = /^refused (\d+): (.*)\n$/s.exec(r.text);
  if (!m) throw new Error(`print_profile said ${JSON.stringify(r.text)}`);
  return {line: +m[1], message: m[2]};
}

// ---- The browser -------------------------------------------------------------
let browser;
const requests = [];

// A page of the editor from file://, offline. `pads` stands in for the
// sticks that the browser would show (a headless browser has none): a list
// of {id, buttons: count}, pressed by pressButtons().
async function openEditor(caseDir, pads, viewport) {
  const context = await browser.newContext({offline: true, acceptDownloads: true, viewport: viewport || {width: 1280, height: 1000}});
  await context.route("**/*", route => {
    requests.push(route.request().url());
    return route.request().url().startsWith("file://") ? route.continue() : route.abort();
  });
  // No save dialog can be answered here: the page takes the download path.
  await context.addInitScript(() => { delete window.showSaveFilePicker; });
  if (pads) {
    await context.addInitScript(list => {
      window.__pads = list.map((p, index) => ({id: p.id, index, connected: true, axes: [0, 0],
        buttons: Array.from({length: p.buttons}, () => ({pressed: false, value: 0}))}));
      navigator.getGamepads = () => window.__pads;
    }, pads);
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", e => errors.push(e.message + (process.env.EDITOR_STACKS ? e.stack : "")));
  await page.goto(pageUrl);
  let step = 0;
  const shot = async name => {
    fs.mkdirSync(caseDir, {recursive: true});
    await page.screenshot({path: path.join(caseDir, `${String(++step).padStart(2, "0")}-${name}.png`), fullPage: true});
  };
  return {context, page, errors, shot};
}

async function openFile(page, file) {
  await page.setInputFiles("#open-file", file);
  await page.waitForFunction(name => document.getElementById("file-name").value === name, path.basename(file));
}

async function save(page, file) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  await download.saveAs(file);
  return fs.readFileSync(file);
}

async function clickSector(page, key) {
  await page.click(`[data-key="${key}"]`);
}

// What the page would save, as it shows it.
const shownText = page => page.locator("#preview").textContent();

// The answers to the page's questions (confirm, the question of leaving):
// each question's text, answered yes or no in turn.
function answerDialogs(page, answers) {
  const asked = [];
  const handler = async d => {
    asked.push({type: d.type(), message: d.message()});
    if (answers.length ? answers.shift() : false) await d.accept();
    else await d.dismiss();
  };
  page.on("dialog", handler);
  return {asked, stop: () => page.off("dialog", handler)};
}

// Holds the keys down in order, then lets them go in reverse.
async function pressChord(page, keys) {
  for (const k of keys) await page.keyboard.down(k);
  for (const k of [...keys].reverse()) await page.keyboard.up(k);
}

async function pressButtons(page, pad, numbers) {
  for (const n of numbers) {
    await page.evaluate(([p, b]) => { window.__pads[p].buttons[b - 1].pressed = true; }, [pad, n]);
    await page.waitForTimeout(60);
    await page.evaluate(([p, b]) => { window.__pads[p].buttons[b - 1].pressed = false; }, [pad, n]);
    await page.waitForTimeout(60);
  }
}

const pageTables = page => page.evaluate(() => tables);

// ---- The cases ------------------------------------------------------------------
let failures = 0, passes = 0, failedCases = 0;
function expect(ok, what) {
  if (ok) return true;
  failures++;
  console.log(`  FAIL: ${what}`);
  return false;
}
function equal(got, want, what) {
  return expect(got === want, `${what}\n    got:  ${JSON.stringify(got)}\n    want: ${JSON.stringify(want)}`);
}

// The profiles of the sources: every file of examples/ and profiles/, and
// each ini example of docs/profile.md, written out.
function sourceProfiles(outDir) {
  const files = [];
  for (const dir of ["examples", "profiles"]) {
    for (const name of fs.readdirSync(path.join(args.sources, dir)).sort())
      if (name.endsWith(".ini")) files.push({name: `${dir}/${name}`, file: path.join(args.sources, dir, name)});
  }
  const doc = fs.readFileSync(path.join(args.sources, "docs", "profile.md"), "utf8");
  const blocks = [...doc.matchAll(/^```ini\n([\s\S]*?)^```$/gm)].map(m => m[1]);
  fs.mkdirSync(outDir, {recursive: true});
  blocks.forEach((text, i) => {
    const file = path.join(outDir, `profile-md-example-${i + 1}.ini`);
    fs.writeFileSync(file, text);
    files.push({name: `docs/profile.md example ${i + 1}`, file});
  });
  return files;
}

const cases = {
  // Opened from the file itself with the network off: it draws both hats and
  // asks for nothing but its own file.
  async "opens-offline-from-file"(dir) {
    const before = requests.length;
    const {context, page, errors, shot} = await openEditor(dir);
    await shot("new-page");
    const sectors = await page.locator("path.sector").count();
    const tables = await pageTables(page);
    equal(sectors, 2 * tables.sectors.length, "sectors drawn, both layers");
    equal(await page.locator("#problems").textContent(), "", "problems shown on a new page (keys of the profile it cannot edit)");
    const asked = requests.slice(before);
    expect(asked.length > 0 && asked.every(u => u === pageUrl), `requests other than the page itself: ${asked.join(", ")}`);
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // Every profile of the sources, opened and saved unchanged, is the same
  // file, and hatkeys reads the same profile from it; a refused one is shown
  // with the reader's message and cannot be saved.
  async "opened-and-saved-unchanged"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    for (const [i, profile] of sourceProfiles(dir).entries()) {
      await openFile(page, profile.file);
      await shot(`opened-${i + 1}`);
      const original = reading(profile.file);
      if (original.status !== 0) {
        const shown = await page.locator("#refused-line .message").textContent().catch(() => "");
        equal(`refused ${original.text.split(": ")[0].split(" ")[1]}: ${shown}\n`, original.text, `${profile.name}: the refused line shown`);
        expect(await page.isDisabled("#save"), `${profile.name}: Save is off while a line is refused`);
        continue;
      }
      const out = path.join(dir, `saved-${i + 1}-${path.basename(profile.file)}`);
      const saved = await save(page, out);
      expect(saved.equals(fs.readFileSync(profile.file)), `${profile.name}: saved unchanged, byte for byte`);
      equal(reading(out).text, original.text, `${profile.name}: what the reader makes of the saved file`);
      equal(check(out).status, 0, `${profile.name}: hatkeys --check of the saved file`);
    }
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // An edit changes its line alone and keeps the line's layout and remark;
  // a profile dropped on the page opens as one chosen does; a CR LF file
  // keeps its line ends, also on a new line.
  async "edits-in-place"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    const file = path.join(args.sources, "profiles", "default.ini");
    const text = fs.readFileSync(file, "latin1");
    await page.evaluate(([t, name]) => {
      const bytes = Uint8Array.from(t, c => c.charCodeAt(0));
      const dt = new DataTransfer();
      dt.items.add(new File([bytes], name));
      document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true}));
    }, [text, "dropped.ini"]);
    await page.waitForFunction(() => document.getElementById("file-name").value === "dropped.ini");
    await shot("dropped");
    await clickSector(page, "fwd");
    await pressChord(page, ["KeyW"]);
    await shot("fwd-set-to-KeyW");
    const out = path.join(dir, "edited.ini");
    const saved = (await save(page, out)).toString("latin1").split("\n");
    const lines = text.split("\n");
    equal(saved.length, lines.length, "lines after one edit");
    const changed = lines.map((l, i) => [l, saved[i]]).filter(([a, b]) => a !== b);
    equal(JSON.stringify(changed.map(([, b]) => b)), JSON.stringify(["fwd        KeyW"]), "the one changed line, in its layout");
    const want = reading(file).text.replace(/^fwd F$/m, "fwd KeyW").replace("centre home", "centre none");
    equal(reading(out).text, want, "the saved file as the reader makes it");

    // In mode numpad the letters send the keypad's keys: those keys are
    // written as letters there.
    const numpad = path.join(args.sources, "examples", "numpad.ini");
    await openFile(page, numpad);
    await clickSector(page, "fwd");
    await pressChord(page, ["Numpad8", "Numpad9"]);
    await shot("numpad-fwd-set-to-FU");
    const numpadOut = path.join(dir, "numpad-edited.ini");
    await save(page, numpadOut);
    equal(reading(numpadOut).text, reading(numpad).text.replace(/^fwd F$/m, "fwd UF"), "Numpad8+Numpad9 in mode numpad");

    // CR LF: the edited line and a new one end in CR LF as the others.
    const crlf = path.join(dir, "crlf.ini");
    fs.writeFileSync(crlf, "# a remark\r\nfwd F\r\nbutton 2   # the up button\r\n");
    await openFile(page, crlf);
    await clickSector(page, "bck");
    await pressChord(page, ["ArrowDown"]);
    await page.fill("#button", "3");
    await page.press("#button", "Tab");
    // The up button on another joystick: a line of the hat's own.
    await page.fill("#button-joystick", "Stick");
    await page.press("#button-joystick", "Tab");
    await shot("crlf-edited");
    const crlfOut = path.join(dir, "crlf-saved.ini");
    equal((await save(page, crlfOut)).toString("latin1"),
          "# a remark\r\nfwd F\r\nbutton 3   # the up button\r\nbck B\r\nbutton-joystick Stick\r\n", "a CR LF profile edited");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // A profile made from nothing by clicks and key presses: a stick's hat of
  // letters, the up button, a program; and a throttle's section whose hat is
  // four buttons, pressed on the stick, with a chord. hatkeys takes it and
  // reads the tables that the clicks meant.
  async "made-by-clicks"(dir) {
    const {context, page, errors, shot} = await openEditor(dir, [{id: "Stick (Vendor: 044f Product: b10a)", buttons: 16},
                                                                 {id: "Throttle (Vendor: 044f Product: b687)", buttons: 40}]);
    const tables = await pageTables(page);
    const arrows = {F: "ArrowUp", B: "ArrowDown", L: "ArrowLeft", R: "ArrowRight", U: "PageUp", D: "PageDown"};
    const stick = [["fwd", "F"], ["fwd-right", "FR"], ["right", "R"], ["bck-right", "BR"], ["bck", "B"],
                   ["bck-left", "BL"], ["left", "L"], ["fwd-left", "FL"], ["up-fwd", "U"], ["up-bck", "D"], ["up", "U"]];
    for (const [key, letters] of stick) {
      await clickSector(page, key);
      await pressChord(page, [...letters].map(l => arrows[l]));
    }
    await shot("stick-hat-of-letters");
    // The sticks, live: a button held, and a hat that the browser shows as
    // one axis (-1 forward, in steps of 2/7 clockwise; above 1 centred),
    // seen centred first; an axis at full travel (-1) is no hat.
    await page.evaluate(() => { window.__pads[0].axes[1] = 9 / 7; });
    await page.waitForFunction(() => /axes: 0.00 1.29/.test(document.getElementById("gamepads").textContent));
    await page.evaluate(() => { window.__pads[0].buttons[4].pressed = true; window.__pads[0].axes = [-1, -1 + 2 / 7]; });
    await page.waitForFunction(() => /buttons held: 5(?![0-9])/.test(document.getElementById("gamepads").textContent));
    const live = await page.locator("#gamepads").textContent();
    expect(/may be a hat: axis 2: fwd-right(?!,)/.test(live), `the stick's hat, live, and no axis at full travel: ${live}`);
    await shot("sticks-live");
    await page.evaluate(() => { window.__pads[0].buttons[4].pressed = false; window.__pads[0].axes[1] = 9 / 7; });
    await page.waitForFunction(() => /buttons held: none/.test(document.getElementById("gamepads").textContent));
    await page.click("#set-button");
    await pressButtons(page, 0, [2]);
    await page.waitForFunction(() => document.getElementById("button").value === "2");
    page.once("dialog", d => d.accept("DCS.exe"));
    await page.click("#add-program");
    await shot("up-button-and-program");
    const out = path.join(dir, "made.ini");
    let expected = "mode normal\ndebug no\npoll (not set)\nprogram DCS.exe\njoystick (first with a hat)\nhat 1\nbutton 2\ncentre home\n";
    const order = (v) => [...tables.letters.map(l => l.letter)].filter(c => v.includes(c)).join("");
    for (const row of ["", "up-"])
      for (const s of tables.sectors) {
        const got = stick.find(([k]) => k === row + s.word);
        if (got) expected += `${row}${s.word} ${order(got[1])}\n`;
      }
    expected += "up U\n";
    {
      // A section of the first hat's stick and hat is refused: its stick
      // is chosen for it.
      await page.fill("#section-name", "Throttle");
      equal(await page.getAttribute("#section-joystick", "placeholder"), "the first hat's: the first with a hat",
            "the new section's joystick, from the lines above");
      await page.click("#add-section");
      equal(await page.locator("#refused-value .message").textContent(),
            readerMessage(dir, "fwd F\n[Throttle]\n").message + ": choose its joystick or its hat", "a new section on the first hat's hat");
      await page.fill("#section-joystick", "044F:B687");
      await page.click("#add-section");
      equal(await page.getAttribute("#tabs [aria-selected=true]", "title"), "[Throttle]", "the new section's tab, chosen");
      expect((await shownText(page)).endsWith("\n\n[Throttle]\njoystick 044F:B687\n"), "the new section's lines: its header and its joystick, no hat line");
      await page.selectOption("#hat-kind", "buttons");
      await page.click("#set-hat-buttons");
      await pressButtons(page, 1, [33, 34, 35, 36]);
      await page.waitForFunction(() => document.getElementById("hat-button-3").value === "36");
      await clickSector(page, "fwd");
      await pressChord(page, ["ControlLeft", "F1"]);
      await clickSector(page, "bck");
      await pressChord(page, ["ShiftLeft", "KeyA"]);
      await shot("throttle-section");
      await save(page, out);
      equal(check(out).status, 0, "hatkeys --check of the profile made by clicks");
      const throttle = "[Throttle]\njoystick 044F:B687\nhat buttons 33 34 35 36\nbutton none\ncentre none\n" +
                       "fwd ControlLeft+F1\nbck ShiftLeft+KeyA\n";
      equal(reading(out).text, expected + throttle, "the profile made by clicks, as the reader makes it");
    }
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // Press modes by clicks: a sector's keys pressed, then its mode and its
  // long press chosen around them (the keys stay), a mode kept when other
  // keys are pressed, the three times; hatkeys takes the profile saved.
  async "press-modes-by-clicks"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    await clickSector(page, "fwd");
    await pressChord(page, ["F1"]);
    await page.selectOption("#press-mode", "tap");
    await clickSector(page, "left");
    await pressChord(page, ["KeyA"]);
    await page.fill("#long-keys", "toggle KeyB");
    await page.press("#long-keys", "Tab");
    await clickSector(page, "right");
    await pressChord(page, ["KeyC"]);
    await page.selectOption("#press-mode", "repeat");
    await pressChord(page, ["KeyD"]);
    await page.click("#press-times summary");
    for (const [id, value] of [["tap-time", "60"], ["repeat-time", "300 80"], ["long-time", "250"]]) {
      await page.fill("#" + id, value);
      await page.press("#" + id, "Tab");
    }
    await clickSector(page, "fwd");
    equal(await page.inputValue("#press-mode"), "tap", "the selected sector's mode shown");
    await shot("press-modes");
    // A mode word with nothing to press is refused with the reader's words.
    await clickSector(page, "bck");
    await page.fill("#value", "toggle");
    await page.click("#set-value");
    equal(await page.locator("#refused-value .message").textContent(), "Invalid value toggle of a key bck: toggle needs the keys after it",
          "a mode word alone refused");
    const out = path.join(dir, "modes.ini");
    const saved = (await save(page, out)).toString("latin1");
    equal(check(out).status, 0, "hatkeys --check of the profile of press modes");
    for (const line of ["fwd tap F1", "left KeyA long toggle KeyB", "right repeat KeyD", "tap-time 60", "repeat-time 300 80",
                        "long-time 250"])
      expect(saved.split("\n").includes(line), `the line ${line} saved`);
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // What hatkeys refuses is shown, with the program's own message, and never
  // saved: a pair of letters, a key the profile cannot send, a hat button
  // that is the up button.
  async "refused-is-shown-not-saved"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    await clickSector(page, "fwd");
    await pressChord(page, ["ArrowUp"]);
    const refusals = [
      {what: "both of a pair", key: "fwd", press: ["ArrowUp", "ArrowDown"], line: "fwd FB"},
      {what: "a key that cannot be sent", key: "right", code: "Lang1", line: "right Lang1"},
      {what: "nine keys at once", key: "left",
       press: ["ControlLeft", "ShiftLeft", "AltLeft", "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF"],
       line: "left ControlLeft+ShiftLeft+AltLeft+KeyA+KeyB+KeyC+KeyD+KeyE+KeyF"},
    ];
    for (const r of refusals) {
      await clickSector(page, r.key);
      if (r.press) await pressChord(page, r.press);
      else await page.evaluate(code => {
        for (const type of ["keydown", "keyup"]) document.dispatchEvent(new KeyboardEvent(type, {code, bubbles: true}));
      }, r.code);
      await shot(`refused-${r.key}`);
      const want = readerMessage(dir, "fwd F\n" + r.line + "\n").message;
      expect(want !== "", `hatkeys refuses ${r.line}`);
      equal(await page.locator("#refused-value .message").textContent(), want, `${r.what}: the message shown`);
    }
    await page.fill("#button", "2");
    await page.press("#button", "Tab");
    await page.selectOption("#hat-kind", "buttons");
    for (const [i, n] of ["1", "2", "3", "4"].entries()) await page.fill(`#hat-button-${i}`, n);
    await page.press("#hat-button-3", "Tab");
    await shot("refused-hat-buttons");
    equal(await page.locator("#refused-value .message").textContent(),
          readerMessage(dir, "button 2\nhat buttons 1 2 3 4\n").message, "a hat button that is the up button: the message shown");
    const out = path.join(dir, "saved.ini");
    equal((await save(page, out)).toString(), "fwd F\nbutton 2\n", "only what hatkeys takes is saved");
    equal(check(out).status, 0, "hatkeys --check of the saved file");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // Taking keys is a state the page shows: a click starts it, Escape ends
  // it without a change, Tab moves on to the next sector, a click elsewhere
  // ends it. With the keyboard alone: Tab reaches the sectors, the arrows
  // choose one, Enter takes its keys. Each change is undone in turn, by
  // Ctrl+Z and by the Undo button.
  async "keys-taken-and-undone"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    const taking = () => page.evaluate(() => document.getElementById("capture").classList.contains("taking") &&
                                             document.querySelector("svg.taking") !== null);
    equal(await taking(), false, "no keys taken on a new page");
    await clickSector(page, "fwd");
    equal(await taking(), true, "a click on fwd: its keys are taken, and the page shows it");
    await pressChord(page, ["ArrowUp"]);
    await shot("taking-fwd");
    await page.keyboard.down("ShiftLeft");
    await page.keyboard.press("Escape");
    await page.keyboard.up("ShiftLeft");
    equal(await taking(), false, "Escape ends the taking");
    equal(await shownText(page), "fwd F\n", "Escape in a chord: no change");
    await page.keyboard.press("KeyQ");
    equal(await shownText(page), "fwd F\n", "a key after Escape goes nowhere");
    await shot("escape-ended-it");

    await clickSector(page, "fwd");
    await page.keyboard.press("Tab");
    equal(await taking(), false, "Tab ends the taking");
    equal(await page.evaluate(() => document.activeElement.dataset.key), "fwd-right", "Tab moves on to the next sector");
    equal(await page.getAttribute('[data-key="fwd-right"]', "aria-pressed"), "true", "the sector reached by Tab is chosen");
    equal(await page.inputValue("#value"), "", "the value field shows the chosen sector's value");
    await page.keyboard.press("ArrowRight");
    equal(await page.evaluate(() => document.activeElement.dataset.key), "right", "the right arrow: the next sector clockwise");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowUp");
    equal(await page.evaluate(() => document.activeElement.dataset.key), "fwd", "the up arrow: the sector before");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    equal(await taking(), true, "Enter takes the chosen sector's keys");
    await pressChord(page, ["ArrowUp", "ArrowRight"]);
    await page.keyboard.press("Escape");
    equal(await shownText(page), "fwd F\nfwd-right FR\n", "keys set with the keyboard alone");
    await shot("set-with-the-keyboard");

    await clickSector(page, "bck");
    await page.click("h2");
    equal(await taking(), false, "a click elsewhere ends the taking");
    await page.keyboard.press("KeyQ");
    equal(await shownText(page), "fwd F\nfwd-right FR\n", "a key after a click elsewhere goes nowhere");

    // From the first field of the hat's row, Tab reaches the sectors too.
    await page.focus("#clear-value");
    await page.keyboard.press("Tab");
    equal(await page.evaluate(() => document.activeElement.dataset.key), "fwd", "Tab from the value's buttons: the first sector");

    await page.keyboard.press("Control+KeyZ");
    equal(await shownText(page), "fwd F\n", "Ctrl+Z undoes the last change");
    expect(/^Undone: fwd-right set to FR\.$/.test(await page.locator("#status").textContent()), "the undo says what it undid");
    await page.click("#undo");
    equal(await shownText(page), "", "Undo undoes the change before");
    expect(await page.isDisabled("#undo"), "nothing left to undo: Undo is off");
    await shot("undone");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // The centre says what it taps and why, and a change that turns the Home
  // tap on or off says so; what it says is what hatkeys reads.
  async "centre-says-what-it-taps"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    const saved = async name => { const out = path.join(dir, name); await save(page, out); return reading(out).text; };
    await clickSector(page, "fwd");
    await pressChord(page, ["ArrowUp"]);
    expect(/^At centre this hat taps Home: every value of this hat is direction letters/.test(await page.locator("#centre-note").textContent()),
           "a hat of letters taps Home, and says why");
    expect((await page.locator('[data-key="centre"]').getAttribute("aria-label")) === "centre: Home", "the centre shows Home");
    expect(/centre home/.test(await saved("letters.ini")), "hatkeys: centre home");
    await clickSector(page, "bck");
    await pressChord(page, ["ControlLeft", "F1"]);
    await shot("home-tap-turned-off");
    equal(await page.locator("#status").textContent(),
          "This change turns the Home tap at centre off: bck names keys (ControlLeft+F1), and a hat with a value of key names " +
          "taps nothing at centre without a centre line; \"centre Home\" gives the tap back.", "the change says it turns the tap off");
    expect(/^At centre this hat taps nothing: bck names keys/.test(await page.locator("#centre-note").textContent()), "the centre note after it");
    expect(/centre none/.test(await saved("named.ini")), "hatkeys: centre none");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Control+KeyZ");
    expect(/^Undone: bck set to ControlLeft\+F1\./.test(await page.locator("#status").textContent()), "undone");
    expect(/^At centre this hat taps Home/.test(await page.locator("#centre-note").textContent()), "Home again after the undo");
    // A centre line of its own: no word of a turn.
    await clickSector(page, "centre");
    await pressChord(page, ["Numpad5"]);
    await clickSector(page, "bck");
    await pressChord(page, ["ControlLeft", "F1"]);
    equal(await page.isHidden("#status"), true, "a change beside a centre line: nothing turned");
    equal(await page.locator("#centre-note").textContent(), "At centre this hat taps Numpad5: its centre line says so.", "the centre line's tap");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // Nothing is lost or spoilt without asking: New, Open, a drop and closing
  // the tab ask before unsaved edits go; a refused section header goes with
  // its section, after asking; a byte-order mark is named and can be
  // dropped; a refused line leaves the rest of the profile shown.
  async "work-is-not-lost"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    await clickSector(page, "fwd");
    await pressChord(page, ["ArrowUp"]);
    await page.keyboard.press("Escape");
    let dialogs = answerDialogs(page, [false]);
    await page.click("#new-profile");
    equal(await shownText(page), "fwd F\n", "New, answered no: the edits stay");
    equal(dialogs.asked.length, 1, "New with unsaved edits asks");
    dialogs.stop();
    dialogs = answerDialogs(page, [false]);
    let chooser = false;
    page.once("filechooser", () => { chooser = true; });
    await page.click("#open");
    await page.waitForTimeout(200);
    equal(chooser, false, "Open, answered no: no file is chosen");
    dialogs.stop();
    dialogs = answerDialogs(page, [true]);
    const [fileChooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
    const file = path.join(dir, "sections.ini");
    fs.writeFileSync(file, "fwd F\n[Throttle]\njoystick 2\nfwd B\n[Grip]\njoystick 3\nbck B\n[Throttle]\nleft L\n\n[Coolie]\njoystick 4\nright R\n");
    await fileChooser.setFiles(file);
    await page.waitForFunction(() => document.getElementById("file-name").value === "sections.ini");
    equal(dialogs.asked.map(d => d.type).join(" "), "confirm", "Open with unsaved edits asks, once");
    dialogs.stop();
    await shot("refused-header");

    // The second [Throttle] is refused; the rest is shown.
    equal(await page.locator("#tabs button").evaluateAll(b => b.map(x => x.textContent).join(" ")), "First hat [Throttle] [Grip] [Coolie]",
          "a refused section header: the other sections are shown");
    await page.click('#tabs button:has-text("[Coolie]")');
    equal(await page.locator('[data-key="right"]').getAttribute("aria-label"), "right: R", "the section after the refused one, shown");
    equal(await page.locator("#remove-refused-line").textContent(), "Remove this section", "a refused header: its section is offered for removal");
    dialogs = answerDialogs(page, [false, true]);
    await page.click("#remove-refused-line");
    equal(await shownText(page), fs.readFileSync(file, "utf8"), "the header's removal, answered no: nothing changes");
    await page.click("#remove-refused-line");
    expect(/header of the section \[Throttle\].*lines 8 to 10/.test(dialogs.asked.map(d => d.message).join(" | ")),
           `the question names the section and its lines: ${dialogs.asked.map(d => d.message).join(" | ")}`);
    dialogs.stop();
    const out = path.join(dir, "sections-saved.ini");
    await save(page, out);
    equal(fs.readFileSync(out, "utf8"), "fwd F\n[Throttle]\njoystick 2\nfwd B\n[Grip]\njoystick 3\nbck B\n[Coolie]\njoystick 4\nright R\n",
          "the refused section removed with its lines, nothing of it left in [Grip]");
    equal(check(out).status, 0, "hatkeys --check of it");

    // Saved: closing asks nothing; after an edit, it asks.
    equal(await page.locator("#unsaved").textContent(), "", "saved: no unsaved edits shown");
    await clickSector(page, "left");
    await pressChord(page, ["ArrowLeft"]);
    equal(await page.locator("#unsaved").textContent(), "unsaved edits", "an edit: unsaved edits shown");
    const edited = await shownText(page);
    dialogs = answerDialogs(page, [false]);
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(["fwd B\n"], "dropped.ini"));
      document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true}));
    });
    await page.waitForTimeout(200);
    dialogs.stop();
    equal(dialogs.asked.length, 1, "a profile dropped on unsaved edits: asked");
    equal(await shownText(page), edited, "a drop, answered no: the edits stay");
    // The removal of a section is undone as any change is.
    dialogs = answerDialogs(page, [true]);
    await page.click('#tabs button:has-text("[Grip]")');
    await page.click("#remove-section");
    dialogs.stop();
    expect(!(await shownText(page)).includes("[Grip]"), "the section [Grip] removed");
    await page.click("#undo");
    equal(await shownText(page), edited, "its removal undone");

    // A byte-order mark, and a refused line in the middle: the rest shown.
    const bom = path.join(dir, "bom.ini");
    const bomText = "\xEF\xBB\xBF# my stick\nfwd F\nbck Q\nleft L\n[Throttle]\njoystick 2\nright R\n";
    fs.writeFileSync(bom, Buffer.from(bomText, "latin1"));
    dialogs = answerDialogs(page, [true]);
    await openFile(page, bom);
    dialogs.stop();
    await shot("byte-order-mark");
    expect(/byte-order mark.*UTF-8 with BOM/.test(await page.locator("#byte-order-mark").textContent()), "the mark is named");
    const inUtf8 = text => Buffer.from(text, "latin1").toString("utf8");
    equal(await page.locator("#refused-line .message").textContent(), inUtf8(readerMessage(dir, bomText).message), "line 1 refused as hatkeys refuses it");
    equal(await page.locator("#remove-refused-line").count(), 0, "the line of the mark is not offered for removal");
    equal(await page.locator('[data-key="left"]').getAttribute("aria-label"), "left: L", "the rest of the profile shown");
    await page.click("#drop-byte-order-mark");
    equal(await page.locator("#byte-order-mark").count(), 0, "the mark dropped");
    equal(await page.locator("#refused-line .message").textContent(), readerMessage(dir, bomText.slice(3)).message, "then line 3 is refused");
    expect(/^Line 3 /.test(await page.locator("#refused-line").textContent()), "line 3 named");
    equal(await page.locator('[data-key="fwd"]').getAttribute("aria-label"), "fwd: F", "a refused line in the middle: the line above shown");
    equal(await page.locator('[data-key="left"]').getAttribute("aria-label"), "left: L", "and the line below");
    equal(await page.locator("#tabs button").count(), 2, "and the section after it");
    await page.click("#remove-refused-line");
    await shot("mark-dropped-line-removed");
    const bomOut = path.join(dir, "bom-saved.ini");
    equal((await save(page, bomOut)).toString("latin1"), "# my stick\nfwd F\nleft L\n[Throttle]\njoystick 2\nright R\n", "saved without the mark and the line");

    // Closing the tab with unsaved edits: the browser asks.
    await clickSector(page, "bck");
    await pressChord(page, ["ArrowDown"]);
    dialogs = answerDialogs(page, [false]);
    await page.close({runBeforeUnload: true});
    await new Promise(r => setTimeout(r, 300));
    equal(dialogs.asked.map(d => d.type).join(" "), "beforeunload", "closing with unsaved edits asks");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // In a window of 800 by 600 the hat is in view; long values fit their
  // sector; a long section name does not widen the page; every field has a
  // label, messages reach a screen reader.
  async "fits-a-small-window"(dir) {
    const {context, page, errors, shot} = await openEditor(dir, null, {width: 800, height: 600});
    const file = path.join(dir, "long.ini");
    const longName = "Throttle of a long name that goes on and on, for a cockpit of many sticks";
    const eight = "ControlRight+ShiftRight+AltRight+MetaRight+BracketLeft+BracketRight+Backslash+Semicolon";
    fs.writeFileSync(file, "fwd ShiftLeft+NumpadMultiply\nright ControlLeft+ShiftLeft+AltLeft+KeyA+KeyB+KeyC+KeyD+KeyE\n" +
                           `bck-left ${eight}\nup-fwd ${eight}\nup-right ${eight}\nup-bck ${eight}\n` +
                           "up-fwd-right ShiftLeft+NumpadMultiply\ncentre ControlLeft+ShiftLeft+Home\n" +
                           `joystick T.16000M\n[${longName}]\nhat 2\nfwd F\n`);
    await openFile(page, file);
    await shot("new-page-800x600");
    const box = await page.locator("#picture-0").boundingBox();
    expect(box.y >= 0 && box.y + box.height <= 600 && box.x + box.width <= 800, `the hat in view at 800x600: ${JSON.stringify(box)}`);
    // Each line of each value lies within its sector: the corners of its
    // box are points of the sector's shape.
    const outside = await page.evaluate(() => {
      const bad = [];
      for (const svg of document.querySelectorAll("svg.hat-picture")) {
        for (const sector of svg.querySelectorAll("[data-key]")) {
          for (const t of svg.querySelectorAll(`[data-value-of="${sector.dataset.key}"]`)) {
            if (t.textContent === "") continue;
            const r = t.getBBox();
            const corners = [[r.x, r.y], [r.x + r.width, r.y], [r.x, r.y + r.height], [r.x + r.width, r.y + r.height]];
            if (!corners.every(([x, y]) => sector.isPointInFill(new DOMPoint(x, y))))
              bad.push(`${sector.dataset.key}: ${t.textContent} ${JSON.stringify(r)}`);
          }
        }
      }
      return bad;
    });
    equal(outside.join(", "), "", "values beyond their sector");
    await page.click("#tabs button:nth-child(2)");
    await shot("long-section-name");
    equal(await page.evaluate(() => document.documentElement.scrollWidth), 800, "a long section name: the page no wider than the window");
    equal(await page.inputValue("#joystick"), "", "a section without a joystick line");
    equal(await page.getAttribute("#joystick", "placeholder"), "the first hat's: T.16000M", "shows the stick it takes from above");
    equal(await page.getAttribute("#tabs button:nth-child(2)", "aria-selected"), "true", "the chosen tab: aria-selected");
    equal(await page.getAttribute("#tabs button:nth-child(1)", "aria-selected"), "false", "the other tab");
    await page.focus("#tabs button:nth-child(2)");
    await page.keyboard.press("ArrowLeft");
    equal(await page.getAttribute("#tabs button:nth-child(1)", "aria-selected"), "true", "the left arrow chooses the tab before");
    equal(await page.evaluate(() => document.activeElement.textContent), "First hat", "and gives it the focus");
    await page.keyboard.press("ArrowLeft");
    equal(await page.getAttribute("#tabs button:nth-child(2)", "aria-selected"), "true", "round to the last tab");
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll("input, select, button")]
      .filter(e => !(e.labels && e.labels.length) && !e.getAttribute("aria-label") && !e.textContent.trim())
      .map(e => e.id || e.outerHTML));
    equal(unlabelled.join(", "), "", "fields without a label");
    for (const id of ["problems", "status", "capture", "press-status"])
      expect(["polite", "assertive"].includes(await page.getAttribute("#" + id, "aria-live")) ||
             (await page.getAttribute("#" + id, "role")) === "status", `#${id} reaches a screen reader`);
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // "Set by pressing" can be cancelled, by its button and by Escape, ends
  // after a time with nothing set, and says when no stick is seen.
  async "set-by-pressing-ends"(dir) {
    {
      const {context, page, errors, shot} = await openEditor(path.join(dir, "no-stick"));
      expect(/no stick seen/.test(await page.locator("#press-status").textContent()), "no stick: said beside Set by pressing");
      await shot("no-stick-seen");
      equal(errors.join("; "), "", "errors of the page");
      await context.close();
    }
    const {context, page, errors, shot} = await openEditor(dir, [{id: "Stick", buttons: 16}]);
    await page.waitForFunction(() => !/no stick seen/.test(document.getElementById("press-status").textContent));
    await page.click("#set-button");
    equal(await page.locator("#set-button").textContent(), "Cancel", "waiting: the button cancels");
    expect(/Press the up button on the stick \(within 20 s/.test(await page.locator("#press-status").textContent()), "waiting: what to do, and how long");
    await shot("waiting-for-the-button");
    await page.click("#set-button");
    equal(await page.locator("#press-status").textContent(), "Cancelled: nothing set", "cancelled by its button");
    await pressButtons(page, 0, [3]);
    equal(await page.inputValue("#button"), "", "a button after Cancel sets nothing");
    await page.click("#set-button");
    await page.keyboard.press("Escape");
    equal(await page.locator("#press-status").textContent(), "Cancelled: nothing set", "cancelled by Escape");
    await page.selectOption("#hat-kind", "buttons");
    await page.click("#set-hat-buttons");
    await pressButtons(page, 0, [5, 6]);
    expect(/Now push the hat back/.test(await page.locator("#press-status").textContent()), "two of the hat's buttons: the third asked");
    await page.clock.install();
    await page.click("#set-button");  // another wait, under the test's clock
    await page.clock.runFor(20500);
    equal(await page.locator("#press-status").textContent(), "Nothing pressed in 20 s: nothing set", "the time limit");
    equal(await page.locator("#set-button").textContent(), "Set by pressing", "the button back");
    equal(await shownText(page), "", "nothing set by the waits");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // Edits, Undo, Save and New in random order, against a small model of
  // what the page holds: a list of the texts before each change, the text
  // saved last. Undo gives back the text before the last change, the page
  // shows unsaved edits exactly while its text is not the saved one, New
  // asks exactly then, and a save writes the text shown.
  async "undo-and-save-against-a-model"(dir) {
    const failed = failures;
    const sectors = ["fwd", "fwd-right", "right", "bck", "left", "up-fwd", "up-bck", "centre"];
    const keys = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "KeyQ", "F1"];
    let steps = 0;
    for (const seed of [1, 2, 3]) {
      let state = seed;
      const random = n => { state = (state * 1103515245 + 12345) % 2147483648; return state % n; };
      // A page of its own for each seed.
      const {context, page, errors} = await openEditor(dir);
      const model = {before: [], text: "", saved: ""};
      for (let step = 1; step <= 40; ++step, ++steps) {
        const action = ["edit", "edit", "edit", "undo", "undo-button", "save", "new"][random(7)];
        const where = `seed ${seed}, step ${step}, ${action}`;
        if (action === "edit") {
          const before = await shownText(page);
          await clickSector(page, sectors[random(sectors.length)]);
          await pressChord(page, [keys[random(keys.length)]]);
          await page.keyboard.press("Escape");
          const after = await shownText(page);
          if (after !== before) { model.before.push(before); model.text = after; }
        } else if (action === "undo" || action === "undo-button") {
          if (action === "undo") await page.keyboard.press("Control+KeyZ");
          else if (model.before.length) await page.click("#undo");
          if (model.before.length) model.text = model.before.pop();
        } else if (action === "save") {
          const out = path.join(dir, "saved.ini");
          equal((await save(page, out)).toString("latin1"), model.text, `${where}: the file saved`);
          model.saved = model.text;
        } else {
          const accept = random(2) === 1;
          const dialogs = answerDialogs(page, [accept]);
          await page.click("#new-profile");
          dialogs.stop();
          equal(dialogs.asked.length, model.text !== model.saved ? 1 : 0, `${where}: New asks while edits are unsaved`);
          if (accept || model.text === model.saved) model.before = [], model.text = "", model.saved = "";
        }
        equal(await shownText(page), model.text, `${where}: the text`);
        equal(await page.locator("#unsaved").textContent(), model.text !== model.saved ? "unsaved edits" : "", `${where}: unsaved edits shown`);
        equal(await page.isDisabled("#undo"), model.before.length === 0, `${where}: Undo off with nothing to undo`);
        if (failures > failed) break;
      }
      equal(errors.join("; "), "", `seed ${seed}: errors of the page`);
      await context.close();
      if (failures > failed) break;
    }
    console.log(`  ${steps} steps against the model`);
  },

  // The page's reading of a profile gives the program's verdict and message
  // for each of these, line number included.
  async "reads-as-hatkeys-reads"(dir) {
    const {context, page, errors} = await openEditor(dir);
    const tables = await pageTables(page);
    const probes = [
      "fwd F\n", "fwd FR\n", "fwd FB\n", "up-bck LR\n", "up UD\n", "fwd f\n", "fwd F=\n", "a45 FR\n", "up-a315 UL\n",
      "fwd Numpad8\n", "fwd Numpad88\n", "fwd ControlLeft+F1\n", "fwd Ctrl+F1\n", "fwd ControlLeft+\n", "fwd +F1\n",
      "fwd A1+B2\n", "fwd ControlLeft+ShiftLeft+AltLeft+KeyA+KeyB+KeyC+KeyD+KeyE+KeyF\n",
      "fwd KeyA+KeyA+KeyA+KeyA+KeyA+KeyA+KeyA+KeyA+KeyA\n",
      "fwd\n", "   \n", "fwd=F\n", "Fwd F\n", "up- F\n", "upfwd F\n", " # remark\n", "# remark\nfwd F\n",
      "\xEF\xBB\xBFfwd F\n", "fwd F\r\nbck B\r\n", "fwd F\r\nbck\r\n", "fwd F   # remark\n", "fwd F trailing words\n",
      "mode numpad\n", "mode Numpad\n", "debug yes\n", "debug 1\n", "poll 1\n", "poll 1000\n", "poll 0\n", "poll 1001\n",
      "poll 01\n", "poll 01000\n", "poll 000000000007\n", "poll 10000\n", "poll +5\n", "poll 10ms\n", "button 2\n", "button -1\n", "button x\n", "button 99999999999\n",
      "hat 1\n", "hat 4\n", "hat 0\n", "hat 5\n", "hat +2\n", "hat 02\n", "hat x\n",
      "hat buttons 1 2 3 4\n", "hat buttons 1 2 3\n", "hat buttons\n", "hat buttons 1 2 3 4 5\n", "hat buttons 1 2 3 4 # r\n",
      "hat buttons 1 2 3 129\n", "hat buttons 0 1 2 3\n", "hat buttons 1 2 2 3\n", "hat buttons 1 2 3 x\n",
      "hat buttons 01 2 3 4\nbutton 1\n", "button 3\nhat buttons 1 2 3 4\n", "hat buttons 1 2 3 4\nhat 2\nbutton 3\n",
      "joystick 0\n", "joystick 044F:B10A\n", "joystick t.16000m#2\n", "joystick x#0\n", "joystick x#100\n", "joystick x#\n",
      "joystick /dev/input/event3\n", "program DCS.exe\n", "program *\n",
      "centre none\n", "centre Home\n", "centre ControlLeft+F1\n", "centre F\n", "centre Homee\n",
      "fwd F\nbck B\nfwd FB\n", "fwd F\n\n\nleft L\nright RL\n",
    ];
    // Press modes: each word, the long press, the times, and their refusals.
    probes.push("fwd tap F1\n", "fwd hold FL\n", "up repeat ControlLeft+KeyB\n", "up-bck toggle KeyC # lights\n",
                  "left KeyA long KeyB\n", "left F long tap B\n", "left toggle KeyA long repeat KeyB\n",
                  "fwd tap\n", "fwd tap long KeyB\n", "up tap hold KeyA\n", "bck tapp F1\n", "fwd tapp\n",
                  "left KeyA long\n", "left KeyA long tap\n", "left KeyA long toogle KeyB\n", "a90 long KeyB\n",
                  "left KeyA long KeyB long KeyC\n", "left tap KeyA long KeyB KeyC\n", "fwd tap Kay\n", "fwd tap FB\n",
                  "fwd F long X\n", "fwd F extra words\n", "fwd tap F1 extra\n",
                  "tap-time 10\n", "tap-time 1000\n", "tap-time 9\n", "tap-time 1001\n", "tap-time 5O\n",
                  "tap-time 50 60\n", "tap-time 50 # remark\n", "repeat-time 400 100\n", "repeat-time 400\n",
                  "repeat-time 400 19\n", "repeat-time 5001 100\n", "repeat-time +400 100\n", "repeat-time 1 2 3\n",
                  "long-time 100\n", "long-time 99\n", "long-time 99999999999\n", "long-time\n",
                  "fwd F\n[Coolie]\nlong-time 400\n", "tap-time 40\n[A]\nfwd tap F1\n", "[A]\nhat buttons 1 2 3 4\nfwd toggle F1\n");
    probes.push("fwd F\n[Throttle]\nfwd B\n", "[ Throttle ]\nhat 2\n", "fwd F\n[Throttle]\nmode numpad\n",
                  "fwd F\n[Throttle]\nprogram x.exe\n", "fwd F\n[Throttle]\npoll 10\n", "fwd F\n[Throttle]\ndebug yes\n",
                  "[A]\njoystick 1\nhat buttons 1 2 3 4\nbutton 2\n[B]\nbutton 2\n", "[]\nfwd F\n", "[A] x\n",
                  "fwd F\n[A]\nbutton 1\nhat buttons 1 2 3 4\n[B]\nfwd F\n", "[A]\n[A]\n", "[A]\nhat 2\n[ A ]\n",
                  "  [A]\n", "[A]]\nhat 2\n", "[A] # remark\n", "[A\n", "[\n", "[]]\nhat 3\n", "fwd F\n[B]\nfwd F\n",
                  "joystick 1\n[A]\nfwd F\n[B]\nfwd F\n", "joystick 1\nfwd F\n[B]\njoystick 2\nfwd F\n",
                  "[A]\nhat buttons 1 2 3 4\n[B]\nhat buttons 5 6 7 1\n", "[A]\nhat buttons 1 2 3 4\n[B]\nhat buttons 5 6 7 8\n",
                  "fwd F\n[A]\nhat 2\n[B]\nhat 2\nbutton 3\nfwd-left FB\n", "centre none\n[A]\nfwd F\n[B]\nhat 2\n",
                  "mode numpad\n[A]\nfwd F\n[B]\njoystick 3\n",
                  "button 4\nbutton-joystick Stick\nfwd F\n", "button-joystick Stick\nfwd F\n", "button 0\nbutton-joystick 1\n",
                  "fwd F\n[A]\njoystick 1\nbutton-joystick 0\nhat 2\n", "[A]\nbutton-joystick 0\nbutton 3\n",
                  "button 2\nbutton-joystick x#0\n", "button 2\nbutton-joystik x\n", "button 2\nbutton-joystick\n",
                  "[A]\njoystick 1\nhat buttons 5 6 7 8\nbutton 7\nbutton-joystick 0\n",
                  "[A]\njoystick 1\nhat buttons 5 6 7 8\nbutton 7\nbutton-joystick 1\n",
                  "button-joystick 0\n[A]\nhat 2\n",
                  Array.from({length: 15}, (_, i) => `[S${i}]\nhat ${i % 4 + 1}\njoystick ${Math.floor(i / 4)}\n`).join(""),
                  Array.from({length: 16}, (_, i) => `[S${i}]\nhat ${i % 4 + 1}\njoystick ${Math.floor(i / 4)}\n`).join(""),
                  Array.from({length: 17}, (_, i) => `[S${i}]\nhat ${i % 4 + 1}\njoystick ${Math.floor(i / 4)}\n`).join(""),
                  "fwd F\n" + Array.from({length: 16}, (_, i) => `[S${i}]\nhat ${i % 4 + 1}\njoystick ${Math.floor(i / 4) + 1}\n`).join(""),
                  "mode numpad\n" + Array.from({length: 16}, (_, i) => `[S${i}]\nhat ${i % 4 + 1}\njoystick ${Math.floor(i / 4) + 1}\n`).join(""));
    // Long lines, keys, values and names: the messages quote 80 characters
    // of each, never half of a UTF-8 sequence.
    const long = n => "k".repeat(n), e = "\xC3\xA9", clef = "\xF0\x9D\x84\x9E";
    probes.push(long(79) + "\n", long(80) + "\n", long(81) + "\n", long(5000) + " F\n", "\t" + long(300) + "\n",
                "fwd " + "F".repeat(79) + "x\n", "mode " + long(200) + "\n", long(79) + e + e + " F\n",
                long(78) + clef + " F\n", "\x80".repeat(200) + " F\n", "\xC3" + "\xA9".repeat(200) + " F\n",
                "fwd KeyA+" + long(100) + "\n", "hat buttons 1 2 3 " + "9".repeat(120) + "\n",
                `[${long(100)}]\nhat 2\n[${long(100)}]\n`, `[${long(90)}]\nmode numpad\n`,
                `[${long(90)}A]\nhat 2\n[${long(90)}B]\nhat 2\n`, `[${" ".repeat(100)}]\n`);
    for (const text of probes) {
      const want = readerMessage(dir, text);
      const got = await page.evaluate(t => {
        const r = readProfile(parseText(t));
        return r.error ? {line: r.error.line + 1, message: r.error.message} : {line: 0, message: ""};
      }, text);
      equal(`${got.line}: ${got.message}`, `${want.line}: ${want.message}`, `the reading of ${JSON.stringify(text)}`);
    }
    console.log(`  ${probes.length} profiles read as hatkeys reads them`);
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },

  // The page runs its own script and no other: one put into the page is
  // refused by its policy; a profile's text with markup and quotes in it is
  // shown as text.
  async "runs-its-own-script-alone"(dir) {
    const {context, page, errors, shot} = await openEditor(dir);
    expect(await page.evaluate(() => typeof readProfile === "function"), "the page's own script runs");
    const refused = await page.evaluate(() => new Promise(resolve => {
      document.addEventListener("securitypolicyviolation", e => resolve(e.violatedDirective), {once: true});
      const script = document.createElement("script");
      script.textContent = "window.__smuggled = true;";
      document.body.appendChild(script);
      setTimeout(() => resolve("none"), 2000);
    }));
    expect(refused.startsWith("script-src"), `a script put into the page: refused by ${refused}`);
    equal(await page.evaluate(() => window.__smuggled === true), false, "a script put into the page ran");
    const file = path.join(dir, "markup.ini");
    const line = "fwd=<img/src=x/onerror=window.__smuggled=true>'<b>x</b>";  // quoted whole
    fs.writeFileSync(file, `${line}\n`);
    await openFile(page, file);
    await shot("markup-refused");
    const want = reading(file).text.replace(/^[^:]*: /, "").replace(/\n$/, "");
    equal(await page.locator("#refused-line .message").textContent(), want, "the refused line's message, as text");
    equal(await page.locator("#refused-line img, #refused-line b").count(), 0, "markup of the profile made into elements");
    equal(await page.evaluate(() => window.__smuggled === true), false, "the profile's markup ran");
    equal(errors.join("; "), "", "errors of the page");
    await context.close();
  },
};

(async () => {
  const launchArgs = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                      "--disable-sync"];
  if (process.getuid && process.getuid() === 0) launchArgs.push("--no-sandbox");
  browser = await chromium.launch({executablePath: browserPath, args: launchArgs});
  for (const [name, run] of Object.entries(cases)) {
    if (only.length && !only.includes(name)) continue;
    const dir = path.join(args.out, name);
    fs.rmSync(dir, {recursive: true, force: true});
    fs.mkdirSync(dir, {recursive: true});
    const before = failures;
    const started = Date.now();
    try {
      await run(dir);
    } catch (e) {
      failures++;
      console.log(`  FAIL: ${e.stack || e}`);
    }
    const ok = failures === before;
    if (ok) passes++;
    else failedCases++;
    console.log(`${ok ? "ok  " : "FAIL"} ${name} (${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${dir})`);
  }
  await browser.close();
  console.log(`${passes} passed, ${failedCases} failed`);
  process.exit(failures ? 1 : 0);
})();
