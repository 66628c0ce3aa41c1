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
async function openEditor(caseDir, pads) {
  const context = await browser.newContext({offline: true, acceptDownloads: true, viewport: {width: 1280, height: 1000}});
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
  page.on("pageerror", e => errors.push(e.message));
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
    // one axis (-1 forward, in steps of 2/7 clockwise; above 1 centred).
    await page.evaluate(() => { window.__pads[0].buttons[4].pressed = true; window.__pads[0].axes[1] = -1 + 2 / 7; });
    await page.waitForFunction(() => /buttons held: 5(?![0-9])/.test(document.getElementById("gamepads").textContent));
    expect(/may be a hat: axis 2: fwd-right/.test(await page.locator("#gamepads").textContent()), "the stick's hat, live");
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
      await page.fill("#section-name", "Throttle");
      await page.click("#add-section");
      await page.fill("#joystick", "044F:B687");
      await page.press("#joystick", "Tab");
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
