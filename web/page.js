// The page around the game: chooses the build (WebAssembly SIMD or not),
// shows the download, sizes the canvas, turns pointer, key and visibility
// events into the game's input, and plays the host's part (banner strip,
// stand-in interstitial, photo download). The game's files live in an
// IndexedDB-backed folder, so a reload keeps settings, downloads and the photo.
'use strict';
(function () {
  const DESIGN_W = 960, DESIGN_H = 640;
  const MAX_FRAME_W = 1920;   // the frame is drawn at the screen's pixels, up to this
  const SAVE = '/save';
  const $ = id => document.getElementById(id);
  const stage = $('stage'), canvas = $('game'), banner = $('banner'), card = $('card');
  const query = new URLSearchParams(location.search);

  function say(text) {
    $('loading').hidden = true;
    $('message').hidden = false;
    $('message').textContent = text;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.validate !== 'function') {
    say('This game needs WebAssembly, which this browser does not have (or has turned off). ' +
        'A current Chrome, Firefox, Safari or Edge plays it.');
    return;
  }
  // A module using i8x16.splat and i8x16.popcnt validates only where SIMD is there.
  const simd = query.get('simd') !== '0' && WebAssembly.validate(new Uint8Array(
    [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));

  // --- the frame's place: as large as fits, 3:2, centred, bars around ------------------
  let box = {x: 0, y: 0, w: DESIGN_W, h: DESIGN_H};
  let frame = {w: DESIGN_W, h: DESIGN_H};
  let bannerOn = false, bannerPx = 0;
  function place() {
    const ww = window.innerWidth, wh = window.innerHeight;
    const k = Math.min(ww / DESIGN_W, wh / DESIGN_H);
    const w = Math.round(DESIGN_W * k), h = Math.round(DESIGN_H * k);
    box = {x: Math.floor((ww - w) / 2), y: Math.floor((wh - h) / 2), w, h};
    Object.assign(stage.style, {left: box.x + 'px', top: box.y + 'px', width: w + 'px', height: h + 'px'});
    stage.style.setProperty('--k', String(w / DESIGN_W));
    showBanner();
  }
  // Drawn at the device's pixels (sharp on dense screens), fixed for the run: later sizes only scale it.
  function frameSize() {
    const dpr = window.devicePixelRatio || 1;
    let w = Math.min(MAX_FRAME_W, Math.round(box.w * dpr));
    w -= w % 3;
    return {w: Math.max(w, 3), h: Math.max(2, w / 3 * 2)};
  }
  place();
  window.addEventListener('resize', place);
  frame = frameSize();
  canvas.width = frame.w;
  canvas.height = frame.h;
  const ctx2d = canvas.getContext('2d');
  let image = null;

  // --- the host's part ---------------------------------------------------------------
  function showBanner() {
    banner.hidden = !bannerOn;
    banner.style.height = (bannerPx * box.h / frame.h) + 'px';
  }

  let syncing = false, syncAgain = false;
  const page = {
    startHeld: query.has('hold'),   // the game waits for page.play() (tests)
    syncs: 0,
    firstFrameAt: 0,
    downloads: 0,
    show(ptr, w, h) {
      if (!image || image.width !== w || image.height !== h) image = ctx2d.createImageData(w, h);
      image.data.set(HEAPU8.subarray(ptr, ptr + w * h * 4));
      ctx2d.putImageData(image, 0, 0);
    },
    firstFrame() {
      page.firstFrameAt = performance.now();
      $('loading').hidden = true;
      canvas.focus();
    },
    banner(on, px) { bannerOn = !!on; bannerPx = px; showBanner(); },
    card(on) { card.hidden = !on; },
    savePhoto(path) {
      let bytes;
      try { bytes = FS.readFile(path); } catch (e) { console.warn('savePhoto: no picture at ' + path); return; }
      // Named like the desktop gallery's files: the first number this page has not given out.
      const countFile = SAVE + '/gallery-count';
      let n = 1;
      try { n = parseInt(FS.readFile(countFile, {encoding: 'utf8'}), 10) + 1 || 1; } catch (e) {}
      FS.writeFile(countFile, String(n));
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      a.download = 'hotel-' + String(n).padStart(4, '0') + '.png';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 60000);
      page.downloads++;
      page.sync();
    },
    open(url) { window.open(url, '_blank', 'noopener'); },
    // Writes reach IndexedDB a moment later, one sync at a time.
    sync() {
      if (syncing) { syncAgain = true; return; }
      syncing = true;
      FS.syncfs(false, err => {
        syncing = false;
        if (err) console.warn('saving the game\'s files failed: ' + err);
        else page.syncs++;
        if (syncAgain) { syncAgain = false; page.sync(); }
      });
    },
    dirty: false,
    changed() { page.dirty = true; },
    syncIfChanged() {
      if (!page.dirty) return;
      page.dirty = false;
      page.sync();
    },
    ended() {
      running = false;   // the browser's Back leaves the page from now on
      say('Goodbye! Reload the page to play again.');
    },
    // The trace's latest lines (JSON text), for tests and a look from the console.
    trace: [],
    traced(line) {
      page.trace.push(line);
      if (page.trace.length > 5000) page.trace.splice(0, 1000);
    },
    time: () => Module._hotel_time(),
    hold: on => Module._hotel_hold(on ? 1 : 0),
    // Runs driver script lines at once on the game's clock (see GameRunner.h); true when all were understood.
    play(lines) {
      const n = lengthBytesUTF8(lines) + 1, p = _malloc(n);
      stringToUTF8(lines, p, n);
      page.stepped = true;
      const ok = Module._hotel_play(p);
      page.stepped = false;
      _free(p);
      return ok === 1;
    },
    stepped: false,   // inside play(): the network answers at once
  };

  // --- input -----------------------------------------------------------------------
  let finger = null;   // the one pointer that is the finger
  function at(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * frame.w / r.width, (e.clientY - r.top) * frame.h / r.height];
  }
  function send(phase, e) {
    const [x, y] = at(e);
    Module._hotel_touch(phase, x, y);
  }
  canvas.addEventListener('pointerdown', e => {
    wake();
    if (finger !== null || (e.pointerType === 'mouse' && e.button !== 0) || !running) return;
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    e.preventDefault();
    send(0, e);
  });
  canvas.addEventListener('pointermove', e => { if (e.pointerId === finger) send(1, e); });
  canvas.addEventListener('pointerup', e => { if (e.pointerId === finger) { finger = null; send(2, e); } });
  canvas.addEventListener('pointercancel', e => { if (e.pointerId === finger) { finger = null; send(3, e); } });
  canvas.addEventListener('contextmenu', e => e.preventDefault());
  $('card-close').addEventListener('click', () => { if (running) Module._hotel_close_card(); });
  window.addEventListener('keydown', e => {
    wake();
    if (e.key === 'Backspace' || e.key === 'Escape') e.preventDefault();
    if (!running || e.repeat) return;
    if (e.key === 'm' || e.key === 'M') Module._hotel_mute();
  });
  // The back key acts on release, as on a device.
  window.addEventListener('keyup', e => {
    if (!running) return;
    if (e.key === 'Escape' || e.key === 'Backspace') Module._hotel_back(e.key === 'Backspace' ? 1 : 0);
  });
  // The browser's Back: one history entry of our own, put back after each use.
  history.pushState({hotel: true}, '');
  window.addEventListener('popstate', () => {
    if (!running) return;
    Module._hotel_back(0);
    history.pushState({hotel: true}, '');
  });
  document.addEventListener('visibilitychange', () => { if (running) Module._hotel_background(document.hidden ? 1 : 0); });
  window.addEventListener('pagehide', () => { if (running) page.sync(); });
  // Browsers let sound start only after a touch or a key.
  function wake() {
    const ac = Module.audioContext;
    if (ac && ac.state === 'suspended') ac.resume();
  }

  // --- loading ---------------------------------------------------------------------
  let running = false;
  const AC = window.AudioContext || window.webkitAudioContext;
  const args = ['--promo-server', location.origin, '--writable', SAVE, '--screen', frame.w + 'x' + frame.h];
  if (query.has('parental-gate')) args.push('--parental-gate');
  if (/^\d+$/.test(query.get('seed') || '')) args.push('--seed', query.get('seed'));
  if (/^\w+$/.test(query.get('start') || '')) args.push('--start', query.get('start'));
  // The language: ?lang=, else the browser's first that we have (its package is fetched too).
  let lang = '';
  function chooseLanguage() {
    const have = window.hotelLanguages || [];
    const asked = query.has('lang') ? [query.get('lang')] : (navigator.languages || [navigator.language || '']);
    for (const tag of asked) {
      const t = String(tag).replace('-', '_');
      for (const code of [t, t.split('_')[0].toLowerCase()]) if (have.includes(code)) return code;
      if (/^en\b/i.test(t)) return '';
    }
    return '';
  }
  window.Module = {
    arguments: args,
    page,
    simd,
    audioContext: AC ? new AC() : null,
    noInitialRun: false,
    preRun: [() => {
      ENV.HOTEL_ASSETS = '/assets';
      FS.mkdir(SAVE);
      FS.mount(IDBFS, {}, SAVE);
      addRunDependency('hotel-save');
      FS.syncfs(true, err => {
        if (err) console.warn('the saved files could not be read: ' + err);
        removeRunDependency('hotel-save');
      });
    }],
    onRuntimeInitialized() { running = true; },
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m) $('loading-bar').style.width = (100 * m[1] / m[2]) + '%';
    },
    print: text => console.log(text),
    printErr: text => console.warn(text),
    onAbort: what => say('The game stopped: ' + what),
  };
  function load(src) {
    return new Promise((ok, fail) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = ok;
      s.onerror = () => fail(new Error('cannot load ' + src));
      document.body.appendChild(s);
    });
  }
  load('languages.js').then(() => {
    lang = chooseLanguage();
    if (lang) args.push('--lang', lang);
    return load('hotel-data.js');
  })
    .then(() => lang && load('hotel-lang-' + lang + '.js'))
    .then(() => load(simd ? 'hotel.js' : 'hotel-nosimd.js')).catch(e => say(e.message));
})();
