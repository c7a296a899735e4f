// The page's own figures for bench/run.sh: time from navigation to the first
// frame drawn (a first visit: fresh profile, nothing cached), in Debian's
// Chromium on loopback, and the size of what the page downloads, compressed.
//   node bench/web_page.mjs --source DIR --native BUILD --web BUILD-WEB --reps N --out FILE
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const arg = (name, dflt) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : dflt; };
const src = path.resolve(arg('--source', '.'));
const native = path.resolve(arg('--native', 'build'));
const site = path.join(path.resolve(arg('--web', 'build-web')), 'site');
const reps = Number(arg('--reps', '5'));
const {chromium} = await import(path.join(src, 'tests/web/node_modules/playwright-core/index.mjs'));
const browser = process.env.HOTEL_CHROMIUM ||
  (process.env.PATH ?? '').split(':').map(d => path.join(d, 'chromium')).find(p => fs.existsSync(p));

const server = spawn(path.join(native, 'promo-server'), ['--root', path.join(src, 'promo'), '--port', '0', '--site', site],
  {stdio: ['ignore', 'pipe', 'ignore']});
const base = await new Promise(ok => server.stdout.on('data', d => { const m = /listening on (\S+)/.exec(String(d)); if (m) ok(m[1]); }));
const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const times = [];
for (let r = 0; r < reps; ++r) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hotel-bench-profile-'));
  const context = await chromium.launchPersistentContext(profile, {executablePath: browser, headless: true, args: flags,
    viewport: {width: 960, height: 640}, deviceScaleFactor: 1});
  const page = context.pages()[0] ?? await context.newPage();
  await page.goto(base + '/');
  await page.waitForFunction(() => window.Module?.page?.firstFrameAt > 0, null, {timeout: 60000});
  times.push(await page.evaluate(() => Module.page.firstFrameAt));   // ms since the navigation began
  await context.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
server.kill();
times.sort((a, b) => a - b);

const gz = f => zlib.gzipSync(fs.readFileSync(path.join(site, f)), {level: 9}).length;
// What an English-speaking browser downloads; another language adds its own package.
const parts = {wasm: ['hotel.wasm'], data: ['hotel.data'],
  script: ['hotel.js', 'hotel-data.js', 'languages.js', 'page.js', 'index.html', 'page.css']};
const languages = fs.readdirSync(site).filter(f => /^hotel-lang-\w+\.data$/.test(f));
const mb = n => (n / 1e6).toFixed(2) + ' MB';
const sizes = Object.fromEntries(Object.entries(parts).map(([k, fs_]) => [k, fs_.reduce((n, f) => n + gz(f), 0)]));
const total = Object.values(sizes).reduce((a, b) => a + b, 0);
const note = `download ${mb(total)} gzipped (wasm ${mb(sizes.wasm)}, data ${mb(sizes.data)}, scripts ${mb(sizes.script)}); ` +
  `a language adds ${languages.map(f => mb(gz(f) + gz(f.replace('.data', '.js')))).join(' to ')}; ` +
  `first frames ${times.map(t => t.toFixed(0)).join(', ')} ms`;
const name = 'web: navigation to the first frame, loopback|ours';
const out = {context: {}, benchmarks: [{name, run_name: name, family_index: 0, run_type: 'aggregate', aggregate_name: 'median',
  real_time: times[Math.floor(times.length / 2)] * 1000, time_unit: 'us', note}]};
fs.writeFileSync(arg('--out', '/dev/stdout'), JSON.stringify(out, null, 1) + '\n');
