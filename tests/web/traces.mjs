// The driver compiled to WebAssembly, under Node, against the native driver:
// every committed script and the whole-game demo, each from the same starting
// files in the same folder, must give the same trace and the same pictures
// (captures, the photo), byte for byte.
//   node traces.mjs --source DIR --native BUILD --web BUILD-WEB [--only NAME]
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const arg = name => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : undefined; };
const src = path.resolve(arg('--source') ?? '.');
const native = path.resolve(arg('--native') ?? 'build');
const web = path.resolve(arg('--web') ?? 'build-web');
const only = arg('--only');
const refused = 'http://127.0.0.1:9';

const activity = (file, start, extra = {}) => ({name: `activities/${file}`, script: `tests/activities/scripts/${file}.script`, start, ...extra});
const cases = [
  ...['launch', 'more_fun', 'reception', 'play_twice', 'room_4', 'room_5'].map(s =>
    ({name: `frontend/${s}`, script: `tests/frontend/scripts/${s}.script`})),
  activity('reception', 'GamePlayScenePassport'),
  activity('room-outside', 'GamePlaySceneRoomOutClean'),
  activity('room-inside', 'GamePlaySceneRoomInClean'),
  activity('washroom', 'GamePlaySceneWashRoom'),
  activity('dining', 'GamePlaySceneDiningClean'),
  activity('pool', 'GamePlaySceneSwimmingPool'),
  // The photo scene plays over the picture the decoration took, in the same folder.
  activity('dress', 'GamePlaySceneDress', {then: {script: 'tests/activities/scripts/snapshot.script', start: 'GamePlaySceneSnapShot'}}),
  activity('dress-capture-failure', 'GamePlaySceneDress', {dirs: ['w/GalleryImageName.png']}),
  // The promotion scripts against the real promotion server, the pictures downloaded first.
  ...['exit_back_twice', 'exit_rate_us', 'exit_promo_icons', 'exit_yes'].map(s =>
    ({name: `promotion/${s}`, script: `tests/promotion/scripts/${s}.script`, start: 'ExitDialogRoom', promo: true,
      fetchFirst: s !== 'exit_back_twice' && s !== 'exit_yes'})),
  {name: 'demo', script: 'apps/driver/demo.script'},
].filter(c => !only || c.name === only);

function run(cmd, args, cwd) {
  return new Promise(resolve => {
    const child = spawn(cmd, args, {cwd, stdio: ['ignore', 'ignore', 'pipe']});
    let err = '';
    child.stderr.on('data', d => { err += d; });
    child.on('close', status => resolve({status, err}));
  });
}

function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(native, 'promo-server'), ['--root', path.join(src, 'promo'), '--port', '0'],
      {stdio: ['ignore', 'pipe', 'ignore']});
    child.stdout.on('data', d => {
      const m = /listening on (\S+)/.exec(String(d));
      if (m) resolve({child, base: m[1]});
    });
    child.on('error', reject);
  });
}

function pictures(dir, rel = '') {
  const out = [];
  for (const e of fs.readdirSync(path.join(dir, rel), {withFileTypes: true})) {
    const p = path.join(rel, e.name);
    if (e.isDirectory()) out.push(...pictures(dir, p));
    else if (e.name.endsWith('.png')) out.push(p);
  }
  return out.sort();
}

async function side(c, which, root, server) {
  const dir = path.join(root, 'run');
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(path.join(dir, 'w'), {recursive: true});
  for (const d of c.dirs ?? []) fs.mkdirSync(path.join(dir, d), {recursive: true});
  const driver = which === 'native' ? [path.join(native, 'hotel-driver')]
    : [process.execPath, '--no-experimental-fetch', path.join(web, 'hotel-driver.js')];
  const play = async (script, start, trace) => {
    const args = ['--seed', '1', '--promo-server', c.promo ? server : refused, '--writable', 'w',
      '--trace', trace, '--script', path.join(src, script)];
    if (start) args.push('--start', start);
    const r = await run(driver[0], [...driver.slice(1), ...args], dir);
    if (r.status !== 0) throw new Error(`${which} driver failed (${r.status}) on ${script}: ${r.err.slice(-400)}`);
  };
  if (c.fetchFirst) {
    fs.writeFileSync(path.join(root, 'fetch.script'), 'wait 1\n');
    await play(path.relative(src, path.join(root, 'fetch.script')), c.start, 'none');
  }
  await play(c.script, c.start, 'trace.jsonl');
  if (c.then) await play(c.then.script, c.then.start, 'then.jsonl');
  const kept = path.join(root, which);
  fs.rmSync(kept, {recursive: true, force: true});
  fs.renameSync(dir, kept);
  return kept;
}

function compare(a, b) {
  const problems = [];
  const traces = fs.readdirSync(a).filter(f => f.endsWith('.jsonl'));
  for (const t of traces) {
    const x = fs.readFileSync(path.join(a, t)), y = fs.readFileSync(path.join(b, t));
    if (!x.equals(y)) {
      const xl = String(x).split('\n'), yl = String(y).split('\n');
      const i = xl.findIndex((l, k) => l !== yl[k]);
      problems.push(`${t} differs at line ${i + 1}:\n  native: ${xl[i]}\n  wasm:   ${yl[i]}`);
    }
  }
  const pa = pictures(a), pb = pictures(b);
  if (pa.join() !== pb.join()) problems.push(`pictures differ: native ${pa.join(' ')} / wasm ${pb.join(' ')}`);
  else for (const p of pa)
    if (!fs.readFileSync(path.join(a, p)).equals(fs.readFileSync(path.join(b, p)))) problems.push(`${p} differs`);
  const lines = traces.reduce((n, t) => n + String(fs.readFileSync(path.join(a, t))).split('\n').length - 1, 0);
  return {problems, lines, pictures: pa.length};
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'hotel-web-traces-'));
const server = cases.some(c => c.promo) ? await startServer() : null;
let passed = 0, failed = 0;
const queue = [...cases];
async function worker() {
  for (let c; (c = queue.shift());) {
    const root = path.join(tmp, c.name.replace(/\W/g, '_'));
    fs.mkdirSync(root, {recursive: true});
    try {
      const a = await side(c, 'native', root, server?.base);
      const b = await side(c, 'wasm', root, server?.base);
      const r = compare(a, b);
      if (r.problems.length) throw new Error(r.problems.join('\n'));
      console.log(`same      ${c.name}: ${r.lines} trace lines, ${r.pictures} pictures`);
      ++passed;
    } catch (e) {
      console.log(`DIFFERENT ${c.name}: ${e.message}`);
      ++failed;
    }
  }
}
const jobs = Math.max(1, Math.min(2, os.availableParallelism?.() ?? os.cpus().length));
await Promise.all(Array.from({length: jobs}, worker));
server?.child.kill();
if (!failed) fs.rmSync(tmp, {recursive: true, force: true});
else console.log(`kept for a look: ${tmp}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
