// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core, against the real promotion server serving the page and the
// promotion from one origin on 127.0.0.1. Each step prints "ok" or fails the run.
//   node page.mjs --source DIR --native BUILD --web BUILD-WEB [--shots DIR]
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// Skipped (exit 77), loudly, where the setup could not install the browser driver.
let chromium;
try {
  ({chromium} = await import('playwright-core'));
} catch (e) {
  console.log(`SKIPPED: playwright-core is not installed in tests/web (npm ci failed?): ${e.message.split('\n')[0]}`);
  process.exit(77);
}

const arg = name => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : undefined; };
const src = path.resolve(arg('--source') ?? '.');
const native = path.resolve(arg('--native') ?? 'build');
const web = path.resolve(arg('--web') ?? 'build-web');
const shots = arg('--shots') && path.resolve(arg('--shots'));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'hotel-web-page-'));

// Debian's Chromium on PATH, or the one named in HOTEL_CHROMIUM.
function findChromium() {
  if (process.env.HOTEL_CHROMIUM) return process.env.HOTEL_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':'))
    for (const name of ['chromium', 'chromium-browser'])
      if (dir && fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error('no chromium on PATH (set HOTEL_CHROMIUM)');
}

// The promotion asks for the privacy popup instead of its button, so the title screen opens it.
const promo = path.join(tmp, 'promo');
fs.cpSync(path.join(src, 'promo'), promo, {recursive: true});
const start = path.join(promo, 'vizuvuduvizudovare_extra/universal/start_universal_landscape.txt');
fs.writeFileSync(start, fs.readFileSync(start, 'utf8').replace('privacyButton=on|privacyPopup=off', 'privacyButton=off|privacyPopup=on'));

const server = spawn(path.join(native, 'promo-server'), ['--root', promo, '--port', '0', '--site', path.join(web, 'site')],
  {stdio: ['ignore', 'pipe', 'inherit']});
const base = await new Promise((resolve, reject) => {
  server.stdout.on('data', d => { const m = /listening on (\S+)/.exec(String(d)); if (m) resolve(m[1]); });
  server.on('exit', () => reject(new Error('promo-server ended')));
});

const profile = path.join(tmp, 'profile');   // a fresh --user-data-dir
const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const context = await chromium.launchPersistentContext(profile, {
  executablePath: findChromium(), headless: true, args: flags, acceptDownloads: true,
  viewport: {width: 960, height: 640}, deviceScaleFactor: 1,
});
const page = context.pages()[0] ?? await context.newPage();
const problems = [];
page.on('pageerror', e => problems.push(e.message));

let passed = 0, failed = 0;
async function step(name, fn) {
  try {
    await fn();
    console.log(`ok      ${name}`);
    ++passed;
  } catch (e) {
    console.log(`FAILED  ${name}: ${e.message.split('\n')[0]}`);
    ++failed;
  }
}
const check = (cond, what) => { if (!cond) throw new Error(what); };
const shot = async name => { if (shots) await page.screenshot({path: path.join(shots, name)}); };

// Waits on the game's own clock: the page pays real time out in frames.
const gameTime = t => page.waitForFunction(t => Module.page.time() >= t, t, {timeout: 60000});
const traced = (needle, timeout = 20000) => page.waitForFunction(n => Module.page.trace.some(l => l.includes(n)), needle, {timeout});
const timeOf = needle => page.evaluate(n => { const l = Module.page.trace.find(l => l.includes(n)); return l ? JSON.parse(l).t : -1; }, needle);
// A design point (960 x 640, origin bottom-left) as a page point on the canvas.
const tap = async (x, y) => {
  const box = await page.locator('#game').boundingBox();
  await page.mouse.click(box.x + x * box.width / 960, box.y + (640 - y) * box.height / 640);
};
const firstFrame = () => page.waitForFunction(() => window.Module?.page?.firstFrameAt > 0, null, {timeout: 30000});

// The native driver on the same script lines, from the same start, in a folder of its own.
function nativeRun(name, runs, extra = []) {
  const dir = path.join(tmp, name);
  fs.mkdirSync(path.join(dir, 'w'), {recursive: true});
  for (const [i, r] of runs.entries()) {
    fs.writeFileSync(path.join(dir, `${i}.script`), r.lines);
    const res = spawnSync(path.join(native, 'hotel-driver'), ['--seed', '1', '--start', r.start, '--promo-server', base,
      '--writable', 'w', '--trace', 'none', '--script', `${i}.script`, ...extra], {cwd: dir});
    if (res.status !== 0) throw new Error(`native driver failed: ${res.stderr}`);
  }
  return dir;
}
// Forgets the page's saved files (settings, downloads, the photo), as a first visit has none.
async function freshStore() {
  await page.goto(base + '/no-such-page');   // the same origin, no game holding the database
  await page.evaluate(() => new Promise((ok, fail) => {
    const r = indexedDB.deleteDatabase('/save');
    r.onsuccess = ok;
    r.onerror = () => fail(new Error('cannot delete the saved files'));
  }));
}
const script = rel => fs.readFileSync(path.join(src, rel), 'utf8');

await step('the page loads and the first frame shows', async () => {
  await page.goto(base + '/?seed=1');
  await firstFrame();
  await gameTime(1);            // the launch scene is black
  const lit = await page.evaluate(() => {
    const c = document.getElementById('game');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) n += d[i] | d[i + 1] | d[i + 2] ? 1 : 0;
    return n / (d.length / 4);
  });
  check(lit > 0.5, `only ${lit} of the canvas is drawn`);
});

await step('sound waits for the first touch', async () => {
  // Headless Chromium does not hold sound back by itself: do as a browser would.
  await page.evaluate(() => Module.audioContext.suspend());
  check(await page.evaluate(() => Module.audioContext.state) === 'suspended', 'the context runs before a touch');
  await tap(100, 100);
  await page.waitForFunction(() => Module.audioContext.state === 'running', null, {timeout: 5000});
});

await step('taps go through the privacy popup to the hub and into the reception', async () => {
  await traced('"name":"MainMenu"');
  await gameTime(7.5);
  await shot('privacy.png');
  await tap(480, 193);          // the popup's OK
  await gameTime(8);
  await tap(502.5, 238);        // Play
  await traced('"name":"GamePlaySceneSelect"');
  const hub = await timeOf('"name":"GamePlaySceneSelect"');
  await gameTime(hub + 5.5);
  await shot('hub.png');
  await tap(513, 517);          // room 0
  await gameTime(hub + 6);
  await tap(880, 60);           // next
  await traced('"name":"GamePlayScenePassport"');
});

await step('the interstitial card shows and its close button closes it', async () => {
  await page.waitForSelector('#card:not([hidden])', {timeout: 10000});
  await shot('interstitial.png');
  await page.click('#card-close');
  await page.waitForSelector('#card', {state: 'hidden', timeout: 5000});
  await traced('onCloseReturn');
});

await step('Escape opens the exit dialog and closes it; so do the browser\'s Back and Backspace', async () => {
  const before = await page.evaluate(() => Module.page.trace.length);
  const t = await page.evaluate(() => Module.page.time());
  await gameTime(t + 7);        // past the reception's loading overlay
  await page.keyboard.press('Escape');
  await page.waitForFunction(n => Module.page.trace.slice(n).some(l => l.includes('"name":"hideAd"')), before, {timeout: 5000});
  await gameTime(t + 8);
  await shot('exit-dialog.png');
  await page.keyboard.press('Escape');
  await page.waitForFunction(n => Module.page.trace.slice(n).some(l => l.includes('"name":"showAd"')), before, {timeout: 5000});
  // The browser's Back is the back key too.
  const again = await page.evaluate(() => Module.page.trace.length);
  await gameTime(t + 9);
  await page.evaluate(() => history.back());
  await page.waitForFunction(n => Module.page.trace.slice(n).some(l => l.includes('"name":"hideAd"')), again, {timeout: 5000});
  await gameTime(t + 10);
  await page.keyboard.press('Backspace');
  await page.waitForFunction(n => Module.page.trace.slice(n).some(l => l.includes('"name":"showAd"')), again, {timeout: 5000});
});

await step('M mutes, and a reload keeps the setting', async () => {
  check(await page.evaluate(() => Module._hotel_muted()) === 0, 'muted before M');
  await page.keyboard.press('m');
  await traced('"key":"isMuteOnOff","type":"bool","value":true');
  const syncs = await page.evaluate(() => Module.page.syncs);
  await page.waitForFunction(n => Module.page.syncs > n, syncs, {timeout: 10000});
  await page.reload();
  await firstFrame();
  check(await page.evaluate(() => Module._hotel_muted()) === 1, 'not muted after the reload');
});

// The reception after its loading overlay, the interstitial closed: with and without SIMD.
for (const [variant, query] of [['', ''], [' (the build without SIMD)', '&simd=0']])
await step('a settled frame equals the native frame' + variant, async () => {
  const close = 'host {"calling_method_name":"onCloseReturn"}\n';
  await freshStore();
  await page.goto(base + '/?seed=1&hold&start=GamePlayScenePassport' + query);
  await page.waitForFunction(() => window.Module?.calledRun === true, null, {timeout: 30000});
  check(await page.evaluate(() => Module.simd) === !query, 'the build chosen');
  check(await page.evaluate(() => Module.page.play('wait 7\n')), 'the page did not take the script');
  await page.click('#card-close');
  check(await page.evaluate(() => Module.page.play('wait 1\n')), 'the page did not take the script');
  const shown = await page.locator('#game').screenshot();
  const dir = nativeRun('settled' + query, [{start: 'GamePlayScenePassport', lines: 'wait 7\n' + close + 'wait 1\ncapture frame.png\n'}]);
  const want = fs.readFileSync(path.join(dir, 'frame.png'));
  const differ = await page.evaluate(async ([a, b]) => {
    const pixels = async b64 => {
      const blob = new Blob([Uint8Array.from(atob(b64), c => c.charCodeAt(0))], {type: 'image/png'});
      const bmp = await createImageBitmap(blob, {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      return {w: bmp.width, h: bmp.height, d: g.getImageData(0, 0, bmp.width, bmp.height).data};
    };
    const x = await pixels(a), y = await pixels(b);
    if (x.w !== y.w || x.h !== y.h) return `sizes ${x.w}x${x.h} and ${y.w}x${y.h}`;
    let n = 0;
    for (let i = 0; i < x.d.length; ++i) n += x.d[i] !== y.d[i] ? 1 : 0;
    return n;
  }, [shown.toString('base64'), want.toString('base64')]);
  if (shots) fs.writeFileSync(path.join(shots, `settled${query ? '-nosimd' : ''}.png`), shown);
  check(differ === 0, `${differ} channel values differ from the native capture`);
});

await step('the saved photo arrives as a download, named like the gallery\'s files', async () => {
  const dir = nativeRun('photo', [{start: 'GamePlaySceneDress', lines: script('tests/activities/scripts/dress.script')},
    {start: 'GamePlaySceneSnapShot', lines: script('tests/activities/scripts/snapshot.script')}],
    ['--render']);   // the page draws every frame too
  await freshStore();
  await page.goto(base + '/?seed=1&hold&start=GamePlaySceneDress');
  await page.waitForFunction(() => window.Module?.calledRun === true, null, {timeout: 30000});
  check(await page.evaluate(l => Module.page.play(l), script('tests/activities/scripts/dress.script')), 'dress script');
  const syncs = await page.evaluate(() => Module.page.syncs);
  await page.waitForFunction(n => Module.page.syncs > n && !Module.page.dirty, syncs, {timeout: 10000});
  // The photo scene over the picture the decoration left, after a reload.
  await page.goto(base + '/?seed=1&hold&start=GamePlaySceneSnapShot');
  await page.waitForFunction(() => window.Module?.calledRun === true, null, {timeout: 30000});
  const download = page.waitForEvent('download', {timeout: 10000});
  check(await page.evaluate(l => Module.page.play(l), script('tests/activities/scripts/snapshot.script')), 'snapshot script');
  const d = await download;
  check(/^hotel-\d{4}\.png$/.test(d.suggestedFilename()), `named ${d.suggestedFilename()}`);
  const got = fs.readFileSync(await d.path());
  if (shots) fs.writeFileSync(path.join(shots, 'photo-download.png'), got);
  if (shots) fs.copyFileSync(path.join(dir, 'w', 'GalleryImageName.png'), path.join(shots, 'photo-native.png'));
  check(got.equals(fs.readFileSync(path.join(dir, 'w', 'GalleryImageName.png'))), 'not the native photo');
});

await step('the page hidden is the background: the game stands still until it shows again', async () => {
  await page.goto(base + '/?seed=1');
  await firstFrame();
  await gameTime(1);
  const frames = n => page.evaluate(n => new Promise(ok => {
    let i = 0;
    const f = () => (++i >= n ? ok() : requestAnimationFrame(f));
    requestAnimationFrame(f);
  }), n);
  const visibility = hidden => page.evaluate(h => {
    Object.defineProperty(document, 'hidden', {value: h, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  const t = await page.evaluate(() => Module.page.time());
  await frames(30);
  check(await page.evaluate(() => Module.page.time()) === t, 'the game went on in the background');
  await visibility(false);
  await gameTime(t + 0.25);
});

await step('a browser asking for Spanish gets the Spanish package and the game speaks it', async () => {
  const es = await context.newPage();
  await es.addInitScript(() => Object.defineProperty(navigator, 'languages', {get: () => ['es-ES', 'es', 'en']}));
  const fetched = [];
  es.on('request', r => fetched.push(new URL(r.url()).pathname));
  await es.goto(base + '/?seed=1');
  await es.waitForFunction(() => window.Module?.page?.firstFrameAt > 0, null, {timeout: 30000});
  check(await es.evaluate(() => Module.page.trace.some(l => l.includes('"ev":"lang","code":"es"'))), 'not speaking es');
  check(fetched.includes('/hotel-lang-es.data') && !fetched.some(p => /hotel-lang-(de|fr)/.test(p)), `fetched ${fetched.join(' ')}`);
  await es.close();
});

// Browsers as they may be: one without WebAssembly SIMD, one without WebAssembly.
await step('without SIMD the page takes the build without it; without WebAssembly it says so', async () => {
  const noSimd = await context.newPage();
  await noSimd.addInitScript(() => {
    const validate = WebAssembly.validate;
    WebAssembly.validate = bytes => (bytes.length === 31 ? false : validate(bytes));   // the SIMD probe
  });
  await noSimd.goto(base + '/?seed=1');
  await noSimd.waitForFunction(() => window.Module?.page?.firstFrameAt > 0, null, {timeout: 30000});
  check(await noSimd.evaluate(() => Module.simd) === false, 'took the SIMD build');
  check(await noSimd.evaluate(() => [...document.scripts].some(s => s.src.endsWith('hotel-nosimd.js'))), 'no hotel-nosimd.js');
  await noSimd.close();
  const none = await context.newPage();
  await none.addInitScript(() => { delete window.WebAssembly; });
  await none.goto(base + '/?seed=1');
  const text = await none.locator('#message').textContent();
  check(/needs WebAssembly/.test(text) && await none.locator('#message').isVisible(), `message: ${text}`);
  await none.close();
});

await step('no script errors on the page', async () => check(!problems.length, problems.join('; ')));

await context.close();
server.kill();
fs.rmSync(tmp, {recursive: true, force: true});
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
