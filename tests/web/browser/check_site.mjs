// SPDX-License-Identifier: MIT
// Every page of a written site as a real browser shows it: Debian's headless Chromium, driven by
// puppeteer-core, at 360 and 1280 CSS pixels, light and dark, and on paper.
//   node check_site.mjs SITE_FOLDER OUT_FOLDER
// For each page it checks, and says what it measured:
// - no console message, no failed load, no script error;
// - at 360 px: nothing wider than the screen but what scrolls inside its own box; the first
//   screen (360 x 640) shows the board's name, tonight's date and a link to each list; the page,
//   its lists folded, no longer than 8 screens; each chart's text at least 12 CSS px, each text
//   of a chart inside its drawing and clear of every other;
// - axe-core finds no violation, with every fold open, at both widths and in both colours;
// - the screenshots (OUT/<page>-<width>-<scheme>.png) and the printed PDF (OUT/<page>.pdf) are
//   left for check_site_in_browser.sh, which judges them; OUT/<page>-tables.json lists each
//   table's caption and last row, to find on the PDF's pages.
// Exit code 1 when a check fails.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import puppeteer from "puppeteer-core";

const require = createRequire(import.meta.url);
const axeSource = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

const [site, out] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const phoneScreen = { width: 360, height: 640 };
const mostScreens = 8;
const smallestChartText = 12;

let failed = false;
function fail(message) {
  failed = true;
  console.log("FAIL: " + message);
}

const pages = fs.readdirSync(site).filter((name) => name.endsWith(".html")).sort();
if (pages.length === 0) fail("no page in " + site);

// Chromium as root needs its sandbox off; as anyone else it keeps it.
const args = ["--disable-gpu", "--hide-scrollbars", "--font-render-hinting=none"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

async function open(name, width, scheme, media = "screen") {
  const page = await browser.newPage();
  const messages = [];
  page.on("console", (message) => messages.push(`console ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => messages.push("script error: " + error.message));
  page.on("requestfailed", (request) => messages.push("failed to load " + request.url()));
  page.on("response", (response) => {
    if (response.status() >= 400) messages.push(`${response.status()} for ${response.url()}`);
  });
  await page.setViewport({ width, height: phoneScreen.height });
  await emulate(page, scheme, media);
  await page.goto("file://" + path.resolve(site, name), { waitUntil: "load" });
  // The colours the viewer prefers must be the page's: a dark background in dark, a light one
  // in light.
  const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const [r, g, b] = background.match(/\d+/g).map(Number);
  const dark = 0.2126 * r + 0.7152 * g + 0.0722 * b < 128;
  if (media === "screen" && dark !== (scheme === "dark")) {
    messages.push(`the background is ${background} for a viewer who prefers ${scheme}`);
  }
  return { page, messages };
}

// The media type and the colour scheme in one call: a second call of either would undo the
// first's.
async function emulate(page, scheme, media = "screen") {
  const session = await page.createCDPSession();
  await session.send("Emulation.setEmulatedMedia", {
    media,
    features: [{ name: "prefers-color-scheme", value: scheme }],
  });
}

function report(name, label, messages) {
  for (const message of messages) fail(`${name} ${label}: ${message}`);
}

// What the phone's first screen shows, the page's length, and what sticks out.
async function checkPhone(name, page) {
  const found = await page.evaluate((screen) => {
    const seen = (element) => {
      if (!element) return false;
      const box = element.getBoundingClientRect();
      return box.height > 0 && box.top >= 0 && box.bottom <= screen.height;
    };
    const lists = [...document.querySelectorAll("section[id^='list-']")].map((section) => {
      const link = document.querySelector(`nav a[href='#${section.id}']`);
      return { id: section.id, linked: seen(link) };
    });
    const wide = [];
    for (const element of document.body.querySelectorAll("*")) {
      if (element.closest(".scroll, .ansi")) continue;
      const box = element.getBoundingClientRect();
      if (box.width > 0 && (box.right > screen.width + 0.5 || box.left < -0.5)) {
        wide.push(element.tagName.toLowerCase() + (element.className ? "." + element.className : ""));
      }
    }
    return {
      heading: seen(document.querySelector("h1")),
      date: seen(document.querySelector("header p")),
      lists,
      height: document.documentElement.scrollHeight,
      scrollWidth: document.documentElement.scrollWidth,
      wide: wide.slice(0, 5),
    };
  }, phoneScreen);
  if (!found.heading) fail(`${name} at 360 px: the board's name is not on the first screen`);
  if (!found.date) fail(`${name} at 360 px: tonight's date is not on the first screen`);
  for (const list of found.lists) {
    if (!list.linked) fail(`${name} at 360 px: no link to ${list.id} on the first screen`);
  }
  const screens = found.height / phoneScreen.height;
  console.log(`${name} at 360 px: ${found.height} px tall, ${screens.toFixed(1)} screens`);
  if (screens > mostScreens) fail(`${name} at 360 px is ${screens.toFixed(1)} screens long`);
  if (found.scrollWidth > phoneScreen.width || found.wide.length > 0) {
    fail(`${name} at 360 px is ${found.scrollWidth} px wide: ${found.wide.join(", ")}`);
  }
}

// Each chart as the page shows it: the drawing it chose, how wide it is shown, and each of its
// texts' size there, measured in the drawing's own DOM.
async function checkCharts(name, page, width, scheme) {
  const images = await page.evaluate(() =>
    [...document.querySelectorAll("figure img")].map((image) => ({
      source: image.currentSrc,
      shown: image.getBoundingClientRect().width,
    })),
  );
  if (images.length === 0) fail(`${name}: no chart`);
  for (const image of images) {
    const drawing = await browser.newPage();
    await emulate(drawing, scheme);
    await drawing.goto(image.source, { waitUntil: "load" });
    const measured = await drawing.evaluate(() => {
      const svg = document.documentElement;
      const box = svg.viewBox.baseVal;
      const texts = [...svg.querySelectorAll("text")].map((text) => {
        const r = text.getBoundingClientRect();
        return {
          text: text.textContent,
          size: parseFloat(getComputedStyle(text).fontSize),
          box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
        };
      });
      return { width: box.width, height: box.height, texts };
    });
    await drawing.close();
    const scale = image.shown / measured.width;
    const file = path.basename(new URL(image.source).pathname);
    const smallest = Math.min(...measured.texts.map((text) => text.size * scale));
    console.log(`${name} at ${width} px: ${file} shown ${image.shown.toFixed(0)} px wide, ` +
                `its smallest text ${smallest.toFixed(1)} CSS px`);
    if (width === 360 && smallest < smallestChartText) {
      fail(`${name} at 360 px: ${file}'s text is ${smallest.toFixed(1)} CSS px`);
    }
    const texts = measured.texts;
    for (const text of texts) {
      const b = text.box;
      if (b.left < -0.5 || b.top < -0.5 || b.right > measured.width + 0.5 ||
          b.bottom > measured.height + 0.5) {
        fail(`${file}: "${text.text}" is cut off at the drawing's edge`);
      }
    }
    for (let i = 0; i < texts.length; ++i) {
      for (let j = i + 1; j < texts.length; ++j) {
        const a = texts[i].box;
        const b = texts[j].box;
        const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 &&
                        Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
        if (overlap) fail(`${file}: "${texts[i].text}" and "${texts[j].text}" overlap`);
      }
    }
  }
}

async function checkAxe(name, page, label) {
  await page.evaluate(() => {
    for (const details of document.querySelectorAll("details")) details.open = true;
  });
  await page.evaluate(axeSource);
  const result = await page.evaluate(async () => {
    const found = await window.axe.run(document, { resultTypes: ["violations"] });
    return found.violations.map((v) => ({
      id: v.id,
      help: v.help,
      nodes: v.nodes.slice(0, 3).map((node) => node.target.join(" ")),
    }));
  });
  console.log(`${name} ${label}: axe-core finds ${result.length} violations`);
  for (const violation of result) {
    fail(`${name} ${label}: axe ${violation.id}: ${violation.help} (${violation.nodes.join("; ")})`);
  }
}

async function tablesOnPaper(name) {
  const { page, messages } = await open(name, 1280, "light", "print");
  const tables = await page.evaluate(() =>
    [...document.querySelectorAll("table")].map((table) => {
      const rows = table.querySelectorAll("tr");
      const squash = (text) => text.replace(/\s+/g, " ").trim();
      // The last row's first two cells, as they read on paper.
      const cells = [...rows[rows.length - 1].cells].slice(0, 2);
      return {
        caption: squash(table.caption ? table.caption.textContent : ""),
        last: squash(cells.map((cell) => cell.innerText).join(" ")),
      };
    }),
  );
  fs.writeFileSync(path.join(out, name + "-tables.json"), JSON.stringify(tables, null, 1));
  await page.pdf({ path: path.join(out, name + ".pdf"), format: "A4", printBackground: true });
  report(name, "in print", messages);
  await page.close();
}

for (const name of pages) {
  for (const width of [360, 1280]) {
    for (const scheme of ["light", "dark"]) {
      const label = `at ${width} px, ${scheme}`;
      const { page, messages } = await open(name, width, scheme);
      if (width === 360 && scheme === "light") await checkPhone(name, page);
      await checkCharts(name, page, width, scheme);
      await page.screenshot({ path: path.join(out, `${name}-${width}-${scheme}.png`) });
      await checkAxe(name, page, label);
      report(name, label, messages);
      await page.close();
    }
  }
  await tablesOnPaper(name);
}
await browser.close();
process.exit(failed ? 1 : 0);
