// The photo straight to the phone: velano-tool serves a visit's photo as the booth does,
// the send page shows the address's QR code, zbarimg reads it from the page's screenshot,
// and the phone's page (390 x 844) shows the photo and hands over the archive's bytes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Home, launch, open, screenshot, writeVisitData, outDir } from './harness.mjs';

const PHONE = { width: 390, height: 844 };

let browser;
let home;
let server;
let url;
let photo;

before(async () => {
  browser = await launch();
  home = new Home();
  writeVisitData(home);
  home.writePhoto('Img20261214070000_print.jpg', 1200, 1800, 'Wesele');
  photo = path.join(home.tmp, 'Img20261214070000_print.jpg');
  // The tool's own installation: the pages' home, so its log lands there.
  server = spawn(process.env.VELANO_TOOL, ['download', 'serve', photo, '--address', '127.0.0.1', '--port', '0',
    '--page-folder', home.tmp, '--page', 'SendEmail', '--notice', 'Zdjęcie wyślemy, gdy tylko fotobudka będzie online'],
  { env: { ...process.env, VELANO_HOME: home.root, VELANO_REGISTRY_DIR: path.join(home.root, 'registry') } });
  url = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/^url (\S+)$/m);
      if (m) resolve(m[1]);
    });
    server.on('exit', (code) => reject(new Error(`velano-tool download serve ended with ${code}`)));
  });
});
after(async () => {
  server.stdin.end();
  await browser.close();
  home.remove();
});

test('the send page shows a QR code that leads to the archived photo', async () => {
  const s = await open(browser, home, 'SendEmail');
  try {
    await s.page.waitForSelector('#gallery:not([hidden])', { timeout: 5000 });
    await s.page.waitForFunction(() => document.querySelector('#qr').naturalWidth > 0);
    assert.equal(await s.page.textContent('header.title p'), 'Zdjęcie wyślemy, gdy tylko fotobudka będzie online');
    await screenshot(s, 'download/SendEmail');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
  const shot = path.join(outDir, 'screenshots', 'download', 'SendEmail.png');
  const decoded = execFileSync('zbarimg', ['--quiet', '--raw', shot]).toString().trim();
  assert.equal(decoded, url);
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/p\/[0-9a-f]{32}$/);

  const page = await fetch(decoded);
  assert.equal(page.status, 200);
  const file = await fetch(decoded + '/1');
  assert.equal(file.status, 200);
  assert.equal(file.headers.get('content-type'), 'image/jpeg');
  assert.ok(Buffer.from(await file.arrayBuffer()).equals(fs.readFileSync(photo)));
  // Another token, or the right one changed by a digit, finds nothing.
  const wrong = url.slice(0, -1) + (url.endsWith('0') ? '1' : '0');
  assert.equal((await fetch(wrong)).status, 404);
  assert.equal((await fetch(wrong + '/1')).status, 404);
});

test('the thank-you page shows the visit\'s code too, for a guest who only prints', async () => {
  // The link script as the booth writes it after the print: the same address and code.
  fs.copyFileSync(path.join(home.tmp, 'SendEmail-qr.png'), path.join(home.tmp, 'ThankYou-qr.png'));
  fs.writeFileSync(path.join(home.tmp, 'ThankYou-link.js'), ['var gallery = {};', `gallery.Link = "${url}";`,
    'gallery.Qr = "tmp/ThankYou-qr.png";', 'gallery.Notice = "";', ''].join('\r\n'));
  const s = await open(browser, home, 'ThankYou');
  try {
    await s.page.waitForSelector('#gallery:not([hidden])', { timeout: 5000 });
    await s.page.waitForFunction(() => document.querySelector('#qr').naturalWidth > 0);
    assert.equal(await s.page.textContent('#link'), url);
    await screenshot(s, 'download/ThankYou');
    assert.deepEqual(s.errors, []);
  } finally {
    await s.close();
  }
  const shot = path.join(outDir, 'screenshots', 'download', 'ThankYou.png');
  assert.equal(execFileSync('zbarimg', ['--quiet', '--raw', shot]).toString().trim(), url);
});

test('the phone page at 390 x 844 shows the photo and a download button', async () => {
  const page = await browser.context.newPage();
  try {
    await page.setViewportSize(PHONE);
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await page.waitForFunction(() => document.querySelector('.item img').naturalWidth > 0);
    const box = await page.locator('.item img').boundingBox();
    assert.ok(box.x >= 0 && box.x + box.width <= PHONE.width, 'the photo fits the phone\'s width');
    const button = page.locator('a.btn');
    assert.equal(await button.getAttribute('download'), 'Img20261214070000_print.jpg');
    const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
    const saved = await download.path();
    assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(photo)));
    const file = path.join(outDir, 'screenshots', 'download', 'phone.png');
    fs.mkdirSync(path.dirname(file), { recursive: true });
    await page.screenshot({ path: file, fullPage: true });
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
  // Every request is in the booth's log, none with its token.
  const logs = fs.readdirSync(path.join(home.root, 'logs')).map((f) => fs.readFileSync(path.join(home.root, 'logs', f), 'latin1')).join('');
  const token = url.split('/p/')[1];
  assert.match(logs, /download: GET \/p\/\*\/1 200 from 127\.0\.0\.1/);
  assert.ok(!logs.includes(token));
});
