// Screenshots of every page, landscape 1920x1080 and portrait 1080x1920, into the build
// folder's "screenshots" (looked at by people; the test fails only on script errors).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Home, launch, open, screenshot, writeVisitData, PAGES, LANDSCAPE, PORTRAIT } from './harness.mjs';

let browser;
let home;

before(async () => {
  browser = await launch();
  home = new Home();
  writeVisitData(home);
});
after(async () => {
  await browser.close();
  home.remove();
});

// What a guest has done on the page before the picture is taken.
const prepare = {
  async PrepareEmail(page) {
    for (const ch of 'jan-kowalski@poczta-polska.pl') await page.click(`.key[data-key="${ch}"]`);
  },
  async PrepareSms(page) {
    for (const ch of '600700800') await page.click(`.key[data-key="${ch}"]`);
  },
  async PrepareFacebook(page) {
    for (const ch of 'ola.nowak@wp.pl') await page.click(`.key[data-key="${ch}"]`);
    await page.click('#password');
    for (const ch of 'sekret') await page.click(`.key[data-key="${ch}"]`);
  },
  async SetCopies(page) {
    await page.click('#plus');
  },
  async EditFinishPhoto(page) {
    await page.waitForFunction(() => document.querySelector('#photo').naturalWidth > 0);
    await page.click('.tray-item[data-file="korona.png"]');
    await page.click('.tab[data-category="Okulary"]');
    await page.click('.tray-item[data-file="serca.png"]');
  },
};

for (const [label, viewport] of [['landscape', LANDSCAPE], ['portrait', PORTRAIT]]) {
  test(`screenshots ${label}`, async () => {
    for (const name of PAGES) {
      const s = await open(browser, home, name, { viewport });
      try {
        if (prepare[name]) await prepare[name](s.page);
        await screenshot(s, label === 'landscape' ? name : `portrait/${name}`);
        assert.deepEqual(s.errors, [], name);
      } finally {
        await s.close();
      }
    }
  });
}
