// The sticker editor: placing, moving, turning, scaling and removing stickers, and the
// seven-field gadget list it reports ("!" for minus, "," in the angle).
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { Home, launch, open, boothSplit, writeVisitData } from './harness.mjs';

let browser;
let home;

before(async () => {
  browser = await launch();
  home = new Home();
  writeVisitData(home); // the shot is 1200 x 800
});
after(async () => {
  await browser.close();
  home.remove();
});

async function editor() {
  const s = await open(browser, home, 'EditFinishPhoto');
  await s.page.waitForFunction(() => document.querySelector('#photo').naturalWidth === 1200
    && document.querySelector('.tray-item img') && document.querySelector('.tray-item img').naturalWidth > 0);
  return s;
}

// Screen position of a point given in shot pixels.
async function screenOf(page, x, y) {
  return page.evaluate(([x, y]) => {
    const r = document.querySelector('#frame').getBoundingClientRect();
    const s = window.stickerEditor.scale;
    return { x: r.left + x * s, y: r.top + y * s, s };
  }, [x, y]);
}

async function drag(page, from, to, steps = 8) {
  await page.mouse.move(Math.round(from.x), Math.round(from.y));
  await page.mouse.down();
  await page.mouse.move(Math.round(to.x), Math.round(to.y), { steps });
  await page.mouse.up();
}

async function addSticker(page, category, file) {
  await page.click(`.tab[data-category="${category}"]`);
  await page.click(`.tray-item[data-file="${file}"]`);
}

test('no sticker: GoToNextPage without a list', async () => {
  const s = await editor();
  try {
    const tabs = await s.page.$$eval('.tab', (t) => t.map((e) => e.textContent));
    assert.deepEqual(tabs, ['Czapki', 'Dymki', 'Okulary', 'Ozdoby']);
    await s.page.click('#done');
    assert.deepEqual(await s.waitReports(1), ['EditFinishPhoto-GoToNextPage']);
  } finally {
    await s.close();
  }
});

test('two stickers, one dragged past the top-left corner and one turned and enlarged', async () => {
  const s = await editor();
  const { page } = s;
  try {
    // korona.png is 520 x 340: placed at the centre, 28 % of the shot's width
    await addSticker(page, 'Czapki', 'korona.png');
    // serca.png is 640 x 260: placed 36 pixels further right and down
    await addSticker(page, 'Okulary', 'serca.png');
    // a third one, removed again with its handle
    await addSticker(page, 'Ozdoby', 'serce.png');
    const remove = await page.locator('.sticker.selected .handle-remove').boundingBox();
    await page.mouse.click(remove.x + remove.width / 2, remove.y + remove.height / 2);
    assert.equal(await page.locator('.sticker').count(), 2);

    // drag the glasses so their centre lands at (100, 50) in shot pixels
    const from = await screenOf(page, 636, 436);
    const to = await screenOf(page, 100, 50);
    await drag(page, from, to);
    const moved = { dx: (Math.round(to.x) - Math.round(from.x)) / from.s, dy: (Math.round(to.y) - Math.round(from.y)) / from.s };
    const glasses = { cx: 636 + moved.dx, cy: 436 + moved.dy, w: 336, h: 336 * 260 / 640 };

    // select the crown and pull its corner handle: 30 degrees back, half again as large
    const crownCentre = await screenOf(page, 600, 400);
    await page.mouse.click(Math.round(crownCentre.x), Math.round(crownCentre.y));
    const hb = await page.locator('.sticker.selected .handle-turn').boundingBox();
    const h0 = { x: Math.round(hb.x + hb.width / 2), y: Math.round(hb.y + hb.height / 2) };
    const v0 = { x: h0.x - crownCentre.x, y: h0.y - crownCentre.y };
    const a = -30 * Math.PI / 180;
    const h1 = {
      x: Math.round(crownCentre.x + 1.5 * (v0.x * Math.cos(a) - v0.y * Math.sin(a))),
      y: Math.round(crownCentre.y + 1.5 * (v0.x * Math.sin(a) + v0.y * Math.cos(a))),
    };
    await drag(page, h0, h1, 12);
    const v1 = { x: h1.x - crownCentre.x, y: h1.y - crownCentre.y };
    const k = Math.hypot(v1.x, v1.y) / Math.hypot(v0.x, v0.y);
    const turn = (Math.atan2(v1.y, v1.x) - Math.atan2(v0.y, v0.x)) * 180 / Math.PI;
    const crown = { cx: 600, cy: 400, w: 336 * k, h: 336 * 340 / 520 * k, r: Math.round(turn * 10) / 10 };
    assert.ok(Math.abs(crown.r + 30) < 0.5 && Math.abs(k - 1.5) < 0.01, `turn ${crown.r}, scale ${k}`);

    await page.click('#done');
    const [fragment] = await s.waitReports(1);

    const n = (v) => String(Math.round(v)).replace('-', '!');
    const angle = (r) => (Number.isInteger(r) ? String(r) : r.toFixed(1).replace('.', ',')).replace('-', '!');
    // the crown was touched last, so it is drawn last (on top)
    const expected = 'EditFinishPhoto-GoToNextPage-'
      + `2_serca.png_${n(glasses.cx - glasses.w / 2)}_${n(glasses.cy - glasses.h / 2)}_${n(glasses.w)}_${n(glasses.h)}_0`
      + `|0_korona.png_${n(crown.cx - crown.w / 2)}_${n(crown.cy - crown.h / 2)}_${n(crown.w)}_${n(crown.h)}_${angle(crown.r)}`;
    assert.equal(fragment, expected);
    // about (-68, -18): both past the corner, so both carry "!"
    assert.match(fragment, /^EditFinishPhoto-GoToNextPage-2_serca\.png_!6[789]_!1[789]_336_137_0\|0_korona\.png_/);

    // what the booth reads: no "-" inside the list, so the first argument is the whole list
    const split = boothSplit(fragment);
    assert.equal(split.command, 'GoToNextPage');
    assert.equal(split.arg1, split.rest);
    const gadgets = split.arg1.split('|').map((g) => g.split('_'));
    assert.deepEqual(gadgets.map((g) => g.length), [7, 7]);
    assert.ok(gadgets[1][6].startsWith('!'), 'the turn back is negative');
  } finally {
    await s.close();
  }
});

test('two fingers scale and turn the touched sticker', async () => {
  const s = await editor();
  const { page } = s;
  try {
    await addSticker(page, 'Ozdoby', 'gwiazda.png'); // 380 x 370
    const c = await screenOf(page, 600, 400);
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p, i) => ({ x: Math.round(p.x), y: Math.round(p.y), id: i })),
    });
    // fingers 100 px left and right of the centre, then turned a quarter and spread to 200 px
    await touch('touchStart', [{ x: c.x - 50, y: c.y }, { x: c.x + 50, y: c.y }]);
    for (let i = 1; i <= 10; i++) {
      const a = (Math.PI / 2) * i / 10;
      const r = 50 + 50 * i / 10;
      await touch('touchMove', [
        { x: c.x - r * Math.cos(a), y: c.y - r * Math.sin(a) },
        { x: c.x + r * Math.cos(a), y: c.y + r * Math.sin(a) }]);
    }
    await touch('touchEnd', []);
    await page.click('#done');
    const [fragment] = await s.waitReports(1);
    const fields = boothSplit(fragment).arg1.split('_');
    assert.equal(fields[0], '3');
    assert.equal(fields[1], 'gwiazda.png');
    const w = Number(fields[4]);
    const h = Number(fields[5]);
    const r = Number(fields[6].replace(',', '.').replace('!', '-'));
    assert.ok(Math.abs(w - 672) <= 3, `width ${w}`);
    assert.ok(Math.abs(h - 654) <= 3, `height ${h}`);
    assert.ok(Math.abs(r - 90) <= 1, `turn ${r}`);
    // the centre stays where the fingers' middle stayed
    assert.ok(Math.abs(Number(fields[2]) + w / 2 - 600) <= 2 && Math.abs(Number(fields[3]) + h / 2 - 400) <= 2, fragment);
  } finally {
    await s.close();
  }
});
