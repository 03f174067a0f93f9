// Whole visits through the real booth flow: velano-tool replay runs the flow, writes the
// real page data scripts into the installation, and says which page it shows; the page is
// opened in chromium from there, a guest acts on it, and every notification it sends goes
// back into the replay. Page and booth share one timeline: each second the page's clock
// moves on, the replay gets "wait 1".
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Home, launch, open, clickKeys } from './harness.mjs';

const tool = process.env.VELANO_TOOL;
let browser;

before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

function install(settings, frames) {
  const home = new Home();
  // The colour step is looked at on its own; these visits keep colour without being asked.
  let ini = '[options]\r\n' + Object.entries({ wyb_color: 0, ...settings }).map(([k, v]) => `${k}=${v}\r\n`).join('');
  ini += `[FRAMES]\r\ncount=${frames.length}\r\n`;
  frames.forEach((slots, i) => {
    const n = i + 1;
    ini += `[FRAMES${n}]\r\nname=frame${n}.png\r\nwrite_fotoo=0\r\n`;
    for (let k = 1; k <= slots; k++) ini += `W${k}=40\r\n`;
    fs.mkdirSync(path.join(home.root, 'FRAMES'), { recursive: true });
    fs.writeFileSync(path.join(home.root, 'FRAMES', `frame${n}.png`), 'png');
  });
  fs.writeFileSync(path.join(home.root, 'config.ini'), ini);
  return home;
}

function replay(home, items) {
  const out = execFileSync(tool, ['--home', home.root, 'replay'], { input: items.map((l) => l + '\n').join('') });
  return out.toString().split('\n').filter(Boolean);
}

const navigations = (out) => out.filter((l) => l.startsWith('navigate '));

// The page the booth shows last (a fragment-only navigation stays on the page).
function shownPage(out) {
  const navs = navigations(out).filter((l) => !l.includes('#') && l !== 'navigate about:blank');
  const last = navs[navs.length - 1] || '';
  return path.basename(last.slice('navigate '.length), '.html');
}

async function visit(home, guest, { maxSeconds = 400 } = {}) {
  const items = [];
  const seen = [];
  let out = replay(home, items);
  for (let pageCount = 0; pageCount < 60; pageCount++) {
    const name = shownPage(out);
    if (seen.includes('ThankYou') && name === 'StartAnimation') break;
    seen.push(name);
    const realTime = name === 'MakeFinishPhoto'; // its end is a CSS animation
    const s = await open(browser, home, name, { clock: !realTime });
    const navCount = navigations(out).length;
    let used = 0;
    let moved = false;
    if (guest[name]) await guest[name](s.page);
    for (let second = 0; second < maxSeconds && !moved; second++) {
      for (const fragment of s.fragments().slice(used)) {
        used++;
        items.push(`patterns/${name}.html#${fragment}`);
        out = replay(home, items);
        if (navigations(out).length > navCount) { moved = true; break; }
      }
      if (moved) break;
      if (realTime) await s.page.waitForTimeout(1000);
      else await s.page.clock.runFor(1000);
      items.push('wait 1');
      out = replay(home, items);
      moved = navigations(out).length > navCount && !navigations(out).slice(navCount).every((l) => l.includes('#'));
    }
    assert.deepEqual(s.errors, [], `script errors on ${name}`);
    await s.close();
    assert.ok(moved, `the booth stayed on ${name}: ${out.slice(-5).join(' / ')}`);
  }
  return { seen, out, items };
}

const faults = (out) => out.filter((l) => l.startsWith('status ') && l !== 'status 0');

test('a default visit: one pattern of two shots, printed straight away', async () => {
  const home = install({}, [2]);
  try {
    const { seen, out } = await visit(home, {
      StartAnimation: (page) => page.mouse.click(960, 540),
    });
    assert.deepEqual(seen, ['StartAnimation', 'SelectPattern', 'PrepareToPhotos', 'CountDown', 'TakePhoto',
      'CountDown', 'TakePhoto', 'MakeFinishPhoto', 'MakeFinishPhoto', 'ThankYou']);
    const effects = out.filter((l) => !l.startsWith('navigate '));
    for (const expected of ['shot 1', 'shot 2', 'compose preview', 'print']) {
      assert.ok(effects.includes(expected), `${expected} in ${effects.join(' / ')}`);
    }
    assert.deepEqual(faults(out), []);
  } finally {
    home.remove();
  }
});

test('a sharing visit: two patterns, stickers, e-mail, Facebook, SMS and two copies', async () => {
  const home = install({
    accept_foto: 1, EditPhoto: 1, Copies_show: 1, is_email: 1, is_face: 1, is_sms: 1, is_www: 1,
  }, [1, 1]);
  const choices = ['act1', 'act2', 'act3', 'act4', 'act0', null];
  try {
    const { seen, out, items } = await visit(home, {
      StartAnimation: (page) => page.mouse.click(960, 540),
      SelectPattern: (page) => page.click('.pattern[data-id="patt1"]'),
      async EditFinishPhoto(page) {
        await page.waitForFunction(() => document.querySelector('#photo').naturalWidth > 0
          && document.querySelector('.tray-item img') && document.querySelector('.tray-item img').naturalWidth > 0);
        await page.click('.tray-item[data-file="korona.png"]');
        const box = await page.locator('.sticker.selected').boundingBox();
        const from = { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
        await page.mouse.move(from.x - 600, from.y - 400, { steps: 6 });
        await page.mouse.up();
        await page.click('#done');
      },
      AcceptFinishPhoto: (page) => page.click('#ok'),
      async SelectAction(page) {
        const next = choices.shift();
        if (next) await page.click(`.tile[data-id="${next}"]`);
        else await page.click('#finish');
      },
      async PrepareEmail(page) {
        await clickKeys(page, 'jan-kowalski@poczta-polska.pl');
        await page.click('#send');
      },
      async PrepareFacebook(page) {
        await clickKeys(page, 'ola.nowak@wp.pl');
        await page.click('#password');
        // "kot-ek": the booth takes the credentials from the whole rest, "-" included
        await clickKeys(page, 'kot');
        await page.click('.key[data-key="{sym}"]');
        await clickKeys(page, '-');
        await page.click('.key[data-key="{abc}"]');
        await clickKeys(page, 'ek');
        await page.click('#send');
      },
      async PrepareSms(page) {
        await clickKeys(page, '+48600700800');
        await page.click('#send');
      },
      async SetCopies(page) {
        await page.click('#plus');
        await page.click('#print');
      },
      ThankYou: (page) => page.mouse.click(960, 540),
    });
    assert.deepEqual(seen, ['StartAnimation', 'SelectPattern', 'PrepareToPhotos', 'CountDown', 'TakePhoto',
      'EditFinishPhoto', 'MakeFinishPhoto', 'MakeFinishPhoto', 'AcceptFinishPhoto',
      'SelectAction', 'PrepareEmail', 'SendEmail',
      'SelectAction', 'PrepareFacebook', 'SendFacebook',
      'SelectAction', 'PrepareSms', 'SendSms',
      'SelectAction', 'SendWww',
      'SelectAction', 'SetCopies', 'PrintFinishPhoto',
      'SelectAction', 'ThankYou']);
    const effects = out.filter((l) => !l.startsWith('navigate '));
    for (const expected of ['send email jan-kowalski@poczta-polska.pl', 'send sms +48600700800', 'print']) {
      assert.ok(effects.includes(expected), `${expected} in ${effects.join(' / ')}`);
    }
    assert.ok(effects.some((l) => l.startsWith('send face ola.nowak@wp.pl')), effects.join(' / '));
    assert.ok(effects.some((l) => l.startsWith('send www')), effects.join(' / '));
    const edit = items.find((l) => l.startsWith('patterns/EditFinishPhoto.html#EditFinishPhoto-GoToNextPage-'));
    assert.match(edit, /-0_korona\.png_!\d+_!\d+_\d+_\d+_0$/);
    assert.ok(items.includes('patterns/SetCopies.html#SetCopies-GoToNextPage-2'));
    assert.deepEqual(faults(out), []);
  } finally {
    home.remove();
  }
});
