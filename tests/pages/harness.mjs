// Test support for the guest pages: a temporary installation holding the staged pages, the
// booth's data scripts written as the booth writes them, Debian's chromium through
// playwright-core, and the notification URLs each page produces.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.join(process.env.VELANO_NODE_MODULES, 'x.js'));
const { chromium } = require('playwright-core');

export const stage = process.env.VELANO_PAGES_STAGE;
export const outDir = process.env.VELANO_PAGES_OUT;

export const LANDSCAPE = { width: 1920, height: 1080 };
export const PORTRAIT = { width: 1080, height: 1920 };

// A program folder with a copy of the pages and an empty "patterns/tmp".
export class Home {
  constructor() {
    this.root = fs.mkdtempSync(path.join(os.tmpdir(), 'velano-pages-'));
    fs.cpSync(path.join(stage, 'patterns'), path.join(this.root, 'patterns'), { recursive: true });
    this.tmp = path.join(this.root, 'patterns', 'tmp');
    fs.mkdirSync(this.tmp);
  }

  // A data script as the booth writes it: lines ended by CR LF.
  writeData(page, lines) {
    fs.writeFileSync(path.join(this.tmp, `${page}-data.js`), lines.map((l) => l + '\r\n').join(''));
  }

  // A picture in patterns/tmp drawn by ImageMagick: a sunset-like scene.
  writePhoto(name, width, height, label = '') {
    const args = ['-size', `${width}x${height}`, 'gradient:#ffb36b-#6a3cff',
      '-fill', 'rgba(255,255,255,0.85)', '-draw', `circle ${width * 0.7},${height * 0.3} ${width * 0.7 + height * 0.12},${height * 0.3}`,
      '-fill', 'rgba(26,16,64,0.55)', '-draw', `ellipse ${width * 0.35},${height * 1.05} ${width * 0.6},${height * 0.35} 0,360`];
    if (label) args.push('-fill', 'white', '-pointsize', String(Math.round(height / 8)), '-gravity', 'north', '-annotate', '+0+30', label);
    args.push(path.join(this.tmp, name));
    execFileSync('convert', args);
  }

  url(page) {
    return 'file://' + path.join(this.root, 'patterns', `${page}.html`);
  }

  remove() {
    fs.rmSync(this.root, { recursive: true, force: true });
  }
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velano-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.VELANO_CHROMIUM,
    headless: true,
    viewport: LANDSCAPE,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--force-color-profile=srgb', '--hide-scrollbars'],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens a page and records every navigation of its main frame that carries a fragment:
// these are the notifications the booth sees. Page script errors are collected too.
export async function open(browser, home, name, { viewport = LANDSCAPE, clock = false } = {}) {
  const page = await browser.context.newPage();
  page.setDefaultTimeout(15000);
  await page.setViewportSize(viewport);
  const reports = [];
  const errors = [];
  page.on('framenavigated', (frame) => {
    if (frame === page.mainFrame() && frame.url().includes('#')) reports.push(frame.url());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  if (clock) {
    // the page's time stands still from its first moment; the test moves it on
    const start = new Date('2026-12-13T12:00:00Z').getTime();
    await page.clock.install({ time: start });
    await page.clock.pauseAt(start + 10000); // before the page exists: no timer fires
  }
  await page.goto(home.url(name));
  await page.waitForFunction(() => document.body.classList.contains('ready'));
  const base = home.url(name) + '#';
  return {
    page,
    reports,
    errors,
    // fragments of the reports so far
    fragments: () => reports.map((u) => (u.startsWith(base) ? u.slice(base.length) : 'FOREIGN:' + u)),
    async waitReports(count, timeout = 5000) {
      const until = Date.now() + timeout;
      while (reports.length < count && Date.now() < until) await page.waitForTimeout(50);
      return reports.map((u) => (u.startsWith(base) ? u.slice(base.length) : 'FOREIGN:' + u));
    },
    async close() { await page.close(); },
  };
}

// The booth's reading of a notification: UTF-8 percent-escapes decoded, then split at "-".
export function boothSplit(fragment) {
  const text = decodeURIComponent(fragment);
  const first = text.indexOf('-');
  if (first < 0) return { page: '', command: text, rest: '', arg1: '', arg2: '' };
  const page = text.slice(0, first);
  const afterPage = text.slice(first + 1);
  const second = afterPage.indexOf('-');
  const command = second < 0 ? afterPage : afterPage.slice(0, second);
  const rest = second < 0 ? '' : afterPage.slice(second + 1);
  const parts = rest.split('-');
  return { page, command, rest, arg1: parts[0] || '', arg2: parts[1] || '' };
}

export async function screenshot(session, name) {
  // let entry animations settle
  await session.page.waitForTimeout(900);
  const file = path.join(outDir, 'screenshots', `${name}.png`);
  const dir = path.dirname(file);
  fs.mkdirSync(dir, { recursive: true });
  await session.page.screenshot({ path: file, timeout: 60000 });
}

export async function clickKeys(page, text) {
  for (const ch of text) await page.click(`.keyboard .key[data-key="${ch.replace(/(["\\])/g, '\\$1')}"]`);
}

// Standard fixtures: what the booth writes for each page in a visit.
export function writeVisitData(home) {
  home.writePhoto('img1.jpg', 400, 600, '1');
  home.writePhoto('img2.jpg', 600, 400, '2');
  home.writePhoto('img3.jpg', 400, 600, '3');
  home.writePhoto('finishphoto.jpg', 1200, 1800, 'Velano');
  home.writePhoto('Img20261213140000_1.jpg', 1200, 800);
  home.writeData('SelectPattern', [
    'var patterns = [];',
    'patterns[0] = {"id":"patt0", "img":"tmp/img1.jpg"};',
    'patterns[1] = {"id":"patt1", "img":"tmp/img2.jpg"};',
    'patterns[2] = {"id":"patt2", "img":"tmp/img3.jpg"};',
  ]);
  home.writeData('PrepareToPhotos', ['var options = {};', 'options.time_ustaw =3;']);
  const finish = ['var tmp = {};', 'tmp.FinishPhoto = "tmp/finishphoto.jpg";'];
  home.writeData('AcceptFinishPhoto', finish);
  home.writeData('PrintFinishPhoto', [...finish, 'var options = {};', 'options.TimePrint = 60;']);
  home.writeData('SetCopies', [...finish, 'var options = {};', 'options.Copies_max = 3;']);
  home.writeData('SelectAction', [
    'var actions = [];',
    'actions[0] = {"id":"act0", "img":"def/action-print.png"};',
    'actions[1] = {"id":"act1", "img":"def/action-email.png"};',
    'actions[2] = {"id":"act2", "img":"def/action-facebook.png"};',
    'actions[3] = {"id":"act3", "img":"def/action-sms.png"};',
    'actions[4] = {"id":"act4", "img":"def/action-www.png"}',
  ]);
  home.writeData('SendEmail', [...finish, 'var options = {};', 'options.TimeSendEMAIL =13;']);
  home.writeData('SendFacebook', [...finish, 'var options = {};', 'options.TimeSendFACE =35;']);
  home.writeData('SendSms', [...finish, 'var options = {};', 'options.TimeSendSMS =13;']);
  home.writeData('SendWww', [...finish, 'var options = {};', 'options.TimeSendWWW =13;']);
  home.writeData('EditFinishPhoto', [
    'var tmp = {};',
    'tmp.FinishPhoto = "tmp/Img20261213140000_1.jpg";',
    'var iconcategories = [];',
    'iconcategories[0] = {"id":"0", "name":"Czapki", "files":["cylinder.png", "imprezowa.png", "korona.png"]};',
    'iconcategories[1] = {"id":"1", "name":"Dymki", "files":["hej.png", "kocham.png", "stolat.png", "super.png"]};',
    'iconcategories[2] = {"id":"2", "name":"Okulary", "files":["gwiazdy.png", "przeciwsloneczne.png", "serca.png"]};',
    'iconcategories[3] = {"id":"3", "name":"Ozdoby", "files":["gwiazda.png", "serce.png", "usta.png", "wasy.png"]};',
  ]);
}

export const PAGES = [
  'StartAnimation', 'SelectPattern', 'PrepareToPhotos', 'StartPhotos', 'CountDown', 'TakePhoto',
  'SignFinishPhoto', 'MakeFinishPhoto', 'AcceptFinishPhoto', 'PrintFinishPhoto', 'ThankYou',
  'TimeOut', 'SetCopies', 'SelectAction', 'PrepareEmail', 'PrepareFacebook', 'PrepareSms',
  'SendEmail', 'SendFacebook', 'SendSms', 'SendWww', 'EditFinishPhoto',
];
