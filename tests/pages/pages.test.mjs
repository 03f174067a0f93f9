// Each guest page acting as a guest would, checked by the exact notifications it sends.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { Home, launch, open, boothSplit, clickKeys, writeVisitData, PAGES } from './harness.mjs';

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

async function withPage(name, options, fn) {
  const s = await open(browser, home, name, options);
  try {
    await fn(s);
    assert.deepEqual(s.errors, [], `script errors on ${name}`);
  } finally {
    await s.close();
  }
}

describe('every page', () => {
  test('exists, loads without script errors, blocks selection and the context menu, has finger-sized buttons', async () => {
    for (const name of PAGES) {
      await withPage(name, { clock: true }, async (s) => {
        const state = await s.page.evaluate(() => {
          const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
          document.body.dispatchEvent(e);
          return {
            menuBlocked: e.defaultPrevented,
            userSelect: getComputedStyle(document.body).userSelect,
            page: document.documentElement.dataset.page,
            small: Array.from(document.querySelectorAll('button'))
              .filter((b) => b.offsetParent !== null)
              .map((b) => ({ id: b.id || b.className, r: b.getBoundingClientRect() }))
              .filter((b) => b.r.width < 60 || b.r.height < 60)
              .map((b) => `${b.id} ${Math.round(b.r.width)}x${Math.round(b.r.height)}`),
          };
        });
        assert.equal(state.page, name);
        assert.ok(state.menuBlocked, `${name}: context menu`);
        assert.equal(state.userSelect, 'none', `${name}: selection`);
        assert.deepEqual(state.small, [], `${name}: buttons too small for a finger`);
      });
    }
  });

  test('the skin named in js/config.js is the one loaded', async () => {
    const config = path.join(home.root, 'patterns', 'js', 'config.js');
    const original = fs.readFileSync(config, 'utf8');
    const skinDir = path.join(home.root, 'patterns', 'lang_pol', 'night');
    fs.mkdirSync(skinDir);
    fs.writeFileSync(path.join(skinDir, 'skin.css'), 'body { background: rgb(1, 2, 3) !important; }');
    fs.writeFileSync(config, original.replace(/config\.Skin = ".*";/, 'config.Skin = "night";'));
    try {
      await withPage('ThankYou', { clock: true }, async (s) => {
        const bg = await s.page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        assert.equal(bg, 'rgb(1, 2, 3)');
      });
    } finally {
      fs.writeFileSync(config, original);
    }
  });
});

describe('visit pages', () => {
  test('StartAnimation: a touch anywhere starts', async () => {
    await withPage('StartAnimation', {}, async (s) => {
      await s.page.mouse.click(300, 900);
      await s.page.mouse.click(1500, 300); // a second touch while leaving is ignored
      assert.deepEqual(await s.waitReports(1), ['StartAnimation-GoToNextPage']);
    });
  });

  test('SelectPattern: one card per pattern, a touch reports its id', async () => {
    await withPage('SelectPattern', {}, async (s) => {
      assert.equal(await s.page.locator('.pattern').count(), 3);
      await s.page.click('.pattern[data-id="patt2"]');
      assert.deepEqual(await s.waitReports(1), ['SelectPattern-SelectedPattern-patt2']);
    });
    await withPage('SelectPattern', {}, async (s) => {
      await s.page.click('#back');
      assert.deepEqual(await s.waitReports(1), ['SelectPattern-GoToPreviousPage']);
    });
  });

  test('SelectPattern: with a single pattern it reports on arrival, so the booth passes over it', async () => {
    const data = path.join(home.tmp, 'SelectPattern-data.js');
    const saved = fs.readFileSync(data);
    home.writeData('SelectPattern', ['var patterns = [];', 'patterns[0] = {"id":"patt0", "img":"tmp/img1.jpg"};']);
    try {
      await withPage('SelectPattern', {}, async (s) => {
        assert.deepEqual(await s.waitReports(1), ['SelectPattern-Ready']);
      });
    } finally {
      fs.writeFileSync(data, saved);
    }
  });

  test('PrepareToPhotos: moves on by itself, on the button, or back to the patterns', async () => {
    await withPage('PrepareToPhotos', { clock: true }, async (s) => {
      assert.match(await s.page.textContent('#info'), /od 3 sekund/);
      await s.page.clock.runFor(5000);
      assert.deepEqual(s.fragments(), []);
      await s.page.clock.runFor(1500);
      assert.deepEqual(await s.waitReports(1), ['PrepareToPhotos-GoToNextPage']);
    });
    await withPage('PrepareToPhotos', { clock: true }, async (s) => {
      await s.page.click('#go');
      await s.page.clock.runFor(10000);
      assert.deepEqual(await s.waitReports(1), ['PrepareToPhotos-GoToNextPage']);
    });
    await withPage('PrepareToPhotos', { clock: true }, async (s) => {
      await s.page.click('#back');
      await s.page.clock.runFor(10000);
      assert.deepEqual(await s.waitReports(1), ['PrepareToPhotos-GoToPreviousPage']);
    });
  });

  test('StartPhotos: the start button', async () => {
    await withPage('StartPhotos', {}, async (s) => {
      await s.page.click('#start');
      assert.deepEqual(await s.waitReports(1), ['StartPhotos-GoToNextPage']);
    });
  });

  test('CountDown: reports on arrival (live view), counts down from the get-ready data, then moves on once', async () => {
    await withPage('CountDown', { clock: true }, async (s) => {
      assert.equal(await s.page.textContent('#number'), '3');
      assert.deepEqual(await s.waitReports(1), ['CountDown-Start']);
      await s.page.clock.runFor(1000);
      assert.equal(await s.page.textContent('#number'), '2');
      await s.page.clock.runFor(1000);
      assert.equal(await s.page.textContent('#number'), '1');
      assert.deepEqual(s.fragments(), ['CountDown-Start']);
      await s.page.clock.runFor(1000);
      assert.ok(await s.page.evaluate(() => document.querySelector('.flash.on') !== null), 'shutter flash');
      await s.page.clock.runFor(1000);
      assert.deepEqual(await s.waitReports(2), ['CountDown-Start', 'CountDown-GoToNextPage']);
    });
  });

  test('CountDown: without get-ready data it counts from the booth default 8', async () => {
    const data = path.join(home.tmp, 'PrepareToPhotos-data.js');
    const saved = fs.readFileSync(data);
    fs.rmSync(data);
    try {
      await withPage('CountDown', { clock: true }, async (s) => {
        assert.equal(await s.page.textContent('#number'), '8');
      });
    } finally {
      fs.writeFileSync(data, saved);
    }
  });

  test('TakePhoto: reports on arrival, claims the shot only once the booth has it, then GoToNextPage', async () => {
    fs.rmSync(path.join(home.tmp, 'TakePhoto-shot.js'), { force: true });
    await withPage('TakePhoto', { clock: true }, async (s) => {
      assert.deepEqual(await s.waitReports(1), ['TakePhoto-TakePhoto']);
      await s.page.clock.runFor(3000);
      assert.doesNotMatch(await s.page.textContent('h1'), /Mamy to/);
      assert.deepEqual(s.fragments(), ['TakePhoto-TakePhoto']);
      home.writePhoto('shot1.jpg', 1200, 800);
      // The booth's shot script has no "-data" in its name.
      fs.writeFileSync(path.join(home.tmp, 'TakePhoto-shot.js'), 'var shot = {};\r\nshot.File = "tmp/shot1.jpg";\r\n');
      // The page polls for the script on its (stopped) clock; the script and the picture
      // load in real time.
      const taken = () => s.page.evaluate(() => !!document.querySelector('.snap-card.taken img'));
      for (let i = 0; i < 40 && !(await taken()); i++) {
        await s.page.clock.runFor(300);
        await s.page.waitForTimeout(100);
      }
      assert.ok(await taken(), 'the shot is shown');
      assert.match(await s.page.textContent('h1'), /Mamy to/);
      await s.page.clock.runFor(2500);
      assert.deepEqual(await s.waitReports(2), ['TakePhoto-TakePhoto', 'TakePhoto-GoToNextPage']);
    });
    fs.rmSync(path.join(home.tmp, 'TakePhoto-shot.js'), { force: true });
  });

  test('SignFinishPhoto: reports its signing area on arrival, done moves on', async () => {
    await withPage('SignFinishPhoto', {}, async (s) => {
      // The dashed area: 5 % in from each side, 22 % to 80 % of the 1920 x 1080 page.
      const arrival = 'SignFinishPhoto-SignFinishPhoto-96-238-1728-626';
      assert.deepEqual(await s.waitReports(1), [arrival]);
      await s.page.click('#done');
      assert.deepEqual(await s.waitReports(2), [arrival, 'SignFinishPhoto-GoToNextPage']);
    });
  });

  test('MakeFinishPhoto: reports on arrival and at each end of its animation, never twice the same', async () => {
    await withPage('MakeFinishPhoto', {}, async (s) => {
      const got = await s.waitReports(3, 12000);
      assert.deepEqual(got, ['MakeFinishPhoto-MakeFinishPhoto', 'MakeFinishPhoto-EndOfVideo-1', 'MakeFinishPhoto-EndOfVideo-2']);
      assert.deepEqual(got.map((f) => boothSplit(f).command), ['MakeFinishPhoto', 'EndOfVideo', 'EndOfVideo']);
    });
  });

  test('AcceptFinishPhoto: shows the photo; accept or discard', async () => {
    await withPage('AcceptFinishPhoto', {}, async (s) => {
      await s.page.waitForFunction(() => document.querySelector('#photo').naturalWidth === 1200);
      await s.page.click('#again');
      assert.deepEqual(await s.waitReports(1), ['AcceptFinishPhoto-DiscardPhoto']);
    });
    await withPage('AcceptFinishPhoto', {}, async (s) => {
      await s.page.click('#ok');
      assert.deepEqual(await s.waitReports(1), ['AcceptFinishPhoto-AcceptPhoto']);
    });
  });

  test('PrintFinishPhoto: reports on arrival and waits for the booth', async () => {
    await withPage('PrintFinishPhoto', { clock: true }, async (s) => {
      assert.deepEqual(await s.waitReports(1), ['PrintFinishPhoto-PrintFinishPhoto']);
      await s.page.clock.runFor(120000);
      assert.deepEqual(s.fragments(), ['PrintFinishPhoto-PrintFinishPhoto']);
      const width = await s.page.evaluate(() => parseFloat(document.querySelector('#bar').style.width));
      assert.ok(width > 80 && width < 100, `progress ${width}`);
    });
  });

  test('ThankYou: returns after a few seconds, or at once on a touch', async () => {
    await withPage('ThankYou', { clock: true }, async (s) => {
      await s.page.clock.runFor(7000);
      assert.deepEqual(s.fragments(), []);
      await s.page.clock.runFor(1500);
      await s.page.clock.runFor(10000);
      assert.deepEqual(await s.waitReports(1), ['ThankYou-GoToNextPage']);
    });
    await withPage('ThankYou', { clock: true }, async (s) => {
      await s.page.mouse.click(900, 500);
      assert.deepEqual(await s.waitReports(1), ['ThankYou-GoToNextPage']);
    });
  });

  test('TimeOut: continue, start again, or start again when nobody answers', async () => {
    const cases = [
      ['#continue', 'TimeOut-GoToPreviousPage'],
      ['#restart', 'TimeOut-GoToStartPage'],
      [null, 'TimeOut-GoToStartPage'],
    ];
    for (const [button, expected] of cases) {
      await withPage('TimeOut', { clock: true }, async (s) => {
        if (button) await s.page.click(button);
        else await s.page.clock.runFor(31000);
        await s.page.clock.runFor(40000);
        assert.deepEqual(await s.waitReports(1), [expected]);
      });
    }
  });

  test('SetCopies: 1 to Copies_max, the number reported as the first argument', async () => {
    await withPage('SetCopies', {}, async (s) => {
      assert.equal(await s.page.isDisabled('#minus'), true);
      for (let i = 0; i < 4; i++) await s.page.click('#plus', { force: true });
      assert.equal(await s.page.textContent('#count'), '3');
      assert.equal(await s.page.isDisabled('#plus'), true);
      await s.page.click('#minus');
      assert.equal(await s.page.textContent('#count'), '2');
      assert.equal(await s.page.textContent('#unit'), 'odbitki');
      await s.page.click('#print');
      const got = await s.waitReports(1);
      assert.deepEqual(got, ['SetCopies-GoToNextPage-2']);
      assert.equal(boothSplit(got[0]).arg1, '2');
    });
  });

  test('SelectAction: the actions of the data script, finish ends the visit', async () => {
    await withPage('SelectAction', {}, async (s) => {
      const ids = await s.page.$$eval('.tile', (t) => t.map((e) => e.dataset.id));
      assert.deepEqual(ids, ['act0', 'act1', 'act2', 'act3', 'act4']);
      await s.page.click('.tile[data-id="act3"]');
      assert.deepEqual(await s.waitReports(1), ['SelectAction-SelectedAction-act3']);
    });
    await withPage('SelectAction', {}, async (s) => {
      await s.page.click('#finish');
      assert.deepEqual(await s.waitReports(1), ['SelectAction-GoToNextPage']);
    });
  });

  for (const [name, option, seconds] of [
    ['SendEmail', 'TimeSendEMAIL', 13], ['SendFacebook', 'TimeSendFACE', 35],
    ['SendSms', 'TimeSendSMS', 13], ['SendWww', 'TimeSendWWW', 13]]) {
    test(`${name}: page name with an empty command, GoToNextPage after ${option}`, async () => {
      await withPage(name, { clock: true }, async (s) => {
        const arrival = await s.waitReports(1);
        assert.deepEqual(arrival, [`${name}-`]);
        assert.deepEqual(boothSplit(arrival[0]), { page: name, command: '', rest: '', arg1: '', arg2: '' });
        await s.page.clock.runFor((seconds - 1) * 1000);
        assert.deepEqual(s.fragments(), [`${name}-`]);
        await s.page.clock.runFor(1500);
        assert.deepEqual(await s.waitReports(2), [`${name}-`, `${name}-GoToNextPage`]);
      });
    });
  }
});

describe('typing pages', () => {
  test('PrepareEmail: an address with "-" reaches the booth whole as the rest', async () => {
    await withPage('PrepareEmail', {}, async (s) => {
      assert.equal(await s.page.isDisabled('#send'), true);
      await clickKeys(s.page, 'jan-kowalski');
      await s.page.click('.key[data-key="@gmail.com"]');
      await clickKeys(s.page, 'xx');
      await s.page.click(`.key[data-key="${'\u232B'}"]`);
      await s.page.click(`.key[data-key="${'\u232B'}"]`);
      assert.equal(await s.page.textContent('#address .field-text'), 'jan-kowalski@gmail.com');
      await s.page.click('#clear');
      await clickKeys(s.page, 'jan-kowalski@poczta-polska.pl');
      await s.page.click('#send');
      const got = await s.waitReports(1);
      assert.deepEqual(got, ['PrepareEmail-GoToNextPage-jan-kowalski%40poczta-polska.pl']);
      const split = boothSplit(got[0]);
      assert.equal(split.command, 'GoToNextPage');
      assert.equal(split.rest, 'jan-kowalski@poczta-polska.pl');
    });
  });

  test('PrepareEmail: a malformed address is refused on the page', async () => {
    await withPage('PrepareEmail', {}, async (s) => {
      await clickKeys(s.page, 'jan@kowalski');
      await s.page.click('#send');
      assert.match(await s.page.textContent('#error'), /adres e-mail/);
      await s.page.waitForTimeout(300);
      assert.deepEqual(s.fragments(), []);
      await s.page.click('#back');
      assert.deepEqual(await s.waitReports(1), ['PrepareEmail-GoToPreviousPage']);
    });
  });

  test('PrepareSms: the number as the first argument, "+" only in front', async () => {
    await withPage('PrepareSms', {}, async (s) => {
      await clickKeys(s.page, '+48600+70');
      await s.page.click('#send');
      assert.match(await s.page.textContent('#error'), /9 cyfr/);
      await clickKeys(s.page, '0800');
      assert.equal(await s.page.textContent('#number .field-text'), '+48 600 700 800');
      await s.page.click('#send');
      const got = await s.waitReports(1);
      assert.deepEqual(got, ['PrepareSms-GoToNextPage-%2B48600700800']);
      assert.equal(boothSplit(got[0]).arg1, '+48600700800');
    });
  });

  test('PrepareFacebook: login "|" password in the first argument, Polish letters and symbols encoded', async () => {
    await withPage('PrepareFacebook', {}, async (s) => {
      await clickKeys(s.page, 'ola.nowak@wp.pl');
      await s.page.click('#password');
      await s.page.click('.key[data-key="{shift}"]');
      await clickKeys(s.page, 'tajne');
      await s.page.click('.key[data-key="{sym}"]');
      await clickKeys(s.page, '#');
      await s.page.click('.key[data-key="{abc}"]');
      await clickKeys(s.page, 'has');
      await s.page.click('.key[data-key="{pl}"]');
      await clickKeys(s.page, '\u0142');
      await s.page.click('.key[data-key="{abc}"]');
      await clickKeys(s.page, 'o1');
      assert.equal(await s.page.textContent('#password .field-text'), '\u2022'.repeat(12));
      await s.page.click('#reveal');
      assert.equal(await s.page.textContent('#password .field-text'), 'Tajne#has\u0142o1');
      await s.page.click('#send');
      const got = await s.waitReports(1);
      assert.deepEqual(got, ['PrepareFacebook-GoToNextPage-ola.nowak%40wp.pl|Tajne%23has%C5%82o1']);
      const split = boothSplit(got[0]);
      assert.equal(split.arg1, 'ola.nowak@wp.pl|Tajne#has\u0142o1');
      assert.deepEqual(split.arg1.split('|'), ['ola.nowak@wp.pl', 'Tajne#has\u0142o1']);
    });
  });
});
