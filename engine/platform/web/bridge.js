// The engine's transfers in JavaScript: the browser's fetch on the page, a
// blocking request in a child process under Node (the driver's frames wait
// for answers, as the native driver's do). Answers stay here until taken.
mergeInto(LibraryManager.library, {
  $hotelNet: {
    next: 1,
    live: {},
    // Under Node: one GET in a child node process (redirects followed, http and https only).
    child: "const [url, connectMs, cap] = process.argv.slice(1);" +
      "const get = (u, left) => { const m = u.startsWith('https:') ? require('https') : require('http');" +
      " const req = m.get(u, {headers: {'User-Agent': 'hotel/1'}}, res => {" +
      "  const loc = res.headers.location;" +
      "  if (res.statusCode >= 300 && res.statusCode < 400 && loc && left > 0) { res.resume();" +
      "   const next = new URL(loc, u).href; if (!/^https?:/.test(next)) return done(0, 'Unsupported protocol');" +
      "   return get(next, left - 1); }" +
      "  const parts = []; let n = 0;" +
      "  res.on('data', d => { n += d.length; if (+cap && n > +cap) { res.destroy(); done(res.statusCode, 'over'); } else parts.push(d); });" +
      "  res.on('end', () => done(res.statusCode, '', Buffer.concat(parts))); });" +
      " req.setTimeout(+connectMs, () => req.destroy(new Error('timeout')));" +
      " req.on('error', e => done(0, e.message === 'timeout' ? 'Timeout was reached' :" +
      "  e.code === 'ENOTFOUND' ? \"Couldn't resolve host name\" : \"Couldn't connect to server\")); };" +
      "let over = false; const done = (status, error, body) => { if (over) return; over = true;" +
      " process.stdout.write(JSON.stringify({status, error}) + '\\n'); if (body) process.stdout.write(body); };" +
      "get(url, 5);",
    fail: function(t, text) { t.done = true; t.error = text; },
    startNode: function(t, url, connectMs, totalMs, cap) {
      var r = require('child_process').spawnSync(process.execPath, ['-e', hotelNet.child, url, String(connectMs), String(cap)],
        {timeout: totalMs, maxBuffer: (cap || 64 * 1024 * 1024) + 4096});
      if (r.error || !r.stdout || !r.stdout.length) return hotelNet.fail(t, 'Timeout was reached');
      var nl = r.stdout.indexOf(10);
      var head = JSON.parse(r.stdout.subarray(0, nl).toString());
      t.status = head.status;
      t.done = true;
      if (head.error === 'over') t.body = new Uint8Array(cap + 1);   // the engine names the failure
      else if (head.error) t.error = head.error;
      else t.body = new Uint8Array(r.stdout.subarray(nl + 1));
    },
    // A page stepped by script lines (tests) answers as the driver does: the
    // request is made there and then (a synchronous request), taken next frame.
    startBlocking: function(t, url) {
      var x = new XMLHttpRequest();
      try {
        x.open('GET', url, false);
        x.overrideMimeType('text/plain; charset=x-user-defined');
        x.send();
      } catch (e) {
        return hotelNet.fail(t, "Couldn't connect to server");
      }
      if (!x.status) return hotelNet.fail(t, "Couldn't connect to server");
      var text = x.responseText, body = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) body[i] = text.charCodeAt(i) & 0xff;
      t.status = x.status;
      t.body = body;
      t.done = true;
    },
    startWeb: function(t, url, connectMs, totalMs, cap) {
      if (Module.page && Module.page.stepped) return hotelNet.startBlocking(t, url);
      var abort = new AbortController();
      t.abort = abort;
      var timer = setTimeout(function() { abort.abort(); }, totalMs);
      fetch(url, {signal: abort.signal, cache: 'no-store', redirect: 'follow'}).then(function(res) {
        t.status = res.status;
        return res.arrayBuffer();
      }).then(function(buf) {
        clearTimeout(timer);
        t.body = new Uint8Array(buf);
        t.done = true;
      }, function(e) {
        clearTimeout(timer);
        hotelNet.fail(t, abort.signal.aborted ? 'Timeout was reached' : "Couldn't connect to server");
      });
    },
  },
  hotel_net_start__deps: ['$hotelNet'],
  hotel_net_start: function(url, connectTimeout, totalTimeout, cap) {
    url = UTF8ToString(url);
    var id = hotelNet.next++;
    var t = {done: false, status: 0, error: '', body: null};
    hotelNet.live[id] = t;
    if (!/^https?:\/\//i.test(url)) hotelNet.fail(t, 'Unsupported protocol');
    else if (ENVIRONMENT_IS_NODE) hotelNet.startNode(t, url, connectTimeout * 1000, totalTimeout * 1000, cap);
    else hotelNet.startWeb(t, url, connectTimeout * 1000, totalTimeout * 1000, cap);
    return id;
  },
  hotel_net_done__deps: ['$hotelNet'],
  hotel_net_done: function(id) { var t = hotelNet.live[id]; return t && t.done ? 1 : 0; },
  hotel_net_status__deps: ['$hotelNet'],
  hotel_net_status: function(id) { var t = hotelNet.live[id]; return t ? t.status : 0; },
  hotel_net_error__deps: ['$hotelNet'],
  hotel_net_error: function(id, buf, len) {
    var t = hotelNet.live[id];
    var text = t ? t.error : 'no transfer';
    stringToUTF8(text, buf, len);
    return lengthBytesUTF8(text);
  },
  hotel_net_size__deps: ['$hotelNet'],
  hotel_net_size: function(id) { var t = hotelNet.live[id]; return t && t.body ? t.body.length : 0; },
  hotel_net_body__deps: ['$hotelNet'],
  hotel_net_body: function(id, out) { var t = hotelNet.live[id]; if (t && t.body) HEAPU8.set(t.body, out); },
  hotel_net_forget__deps: ['$hotelNet'],
  hotel_net_forget: function(id) {
    var t = hotelNet.live[id];
    if (t && t.abort && !t.done) t.abort.abort();
    delete hotelNet.live[id];
  },

  // --- Web Audio: decoded once per file, from the game's own files -----------
  $hotelAudio: {
    ctx: null,
    buffers: {},      // path -> Promise of an AudioBuffer (null: undecodable)
    music: null,      // {path, source, gain}
    musicVolume: 1,
    effects: {},      // id -> source
    context: function() {
      if (!hotelAudio.ctx) {
        // The page's, when it made one (it resumes it on the first touch).
        var C = typeof AudioContext !== 'undefined' ? AudioContext : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
        hotelAudio.ctx = Module.audioContext || (C ? new C() : null);
        Module.audioContext = hotelAudio.ctx;
      }
      return hotelAudio.ctx;
    },
    buffer: function(path) {
      var ctx = hotelAudio.context();
      if (!ctx) return Promise.resolve(null);
      if (!hotelAudio.buffers[path]) {
        var bytes;
        try { bytes = FS.readFile(path); } catch (e) { bytes = null; }
        hotelAudio.buffers[path] = !bytes ? Promise.resolve(null) :
          new Promise(function(ok) {
            ctx.decodeAudioData(bytes.slice().buffer, ok, function() { ok(null); });
          });
      }
      return hotelAudio.buffers[path];
    },
    play: function(buf, loop, gainValue, pan, pitch) {
      var ctx = hotelAudio.ctx;
      var source = ctx.createBufferSource();
      source.buffer = buf;
      source.loop = !!loop;
      source.playbackRate.value = pitch > 0 ? pitch : 1;
      var gain = ctx.createGain();
      gain.gain.value = gainValue;
      var last = gain;
      if (pan && ctx.createStereoPanner) {
        var p = ctx.createStereoPanner();
        p.pan.value = Math.max(-1, Math.min(1, pan));
        gain.connect(p);
        last = p;
      }
      source.connect(gain);
      last.connect(ctx.destination);
      source.start();
      return {source: source, gain: gain};
    },
  },
  hotel_audio_music__deps: ['$hotelAudio'],
  hotel_audio_music: function(path, loop) {
    path = UTF8ToString(path);
    var m = hotelAudio.music;
    if (m && m.source) try { m.source.stop(); } catch (e) {}
    var want = {path: path, source: null, gain: null};
    hotelAudio.music = want;
    hotelAudio.buffer(path).then(function(buf) {
      if (hotelAudio.music !== want || !buf) return;
      var p = hotelAudio.play(buf, loop, hotelAudio.musicVolume, 0, 1);
      want.source = p.source;
      want.gain = p.gain;
    });
  },
  hotel_audio_music_stop__deps: ['$hotelAudio'],
  hotel_audio_music_stop: function() {
    var m = hotelAudio.music;
    if (m && m.source) try { m.source.stop(); } catch (e) {}
    hotelAudio.music = null;
  },
  hotel_audio_music_volume__deps: ['$hotelAudio'],
  hotel_audio_music_volume: function(v) {
    hotelAudio.musicVolume = v;
    var m = hotelAudio.music;
    if (m && m.gain) m.gain.gain.value = v;
  },
  hotel_audio_music_playing__deps: ['$hotelAudio'],
  hotel_audio_music_playing: function() { return hotelAudio.music ? 1 : 0; },
  hotel_audio_effect__deps: ['$hotelAudio'],
  hotel_audio_effect: function(path, loop, pitch, pan, gain, id) {
    path = UTF8ToString(path);
    hotelAudio.effects[id] = 'pending';
    hotelAudio.buffer(path).then(function(buf) {
      if (hotelAudio.effects[id] !== 'pending') return;
      if (!buf) { delete hotelAudio.effects[id]; return; }
      var p = hotelAudio.play(buf, loop, gain, pan, pitch);
      hotelAudio.effects[id] = p.source;
      p.source.onended = function() { if (hotelAudio.effects[id] === p.source) delete hotelAudio.effects[id]; };
    });
  },
  hotel_audio_effect_stop__deps: ['$hotelAudio'],
  hotel_audio_effect_stop: function(id) {
    var s = hotelAudio.effects[id];
    if (s && s !== 'pending') try { s.stop(); } catch (e) {}
    delete hotelAudio.effects[id];
  },
  hotel_audio_effects_stop__deps: ['$hotelAudio'],
  hotel_audio_effects_stop: function() {
    for (var id in hotelAudio.effects) {
      var s = hotelAudio.effects[id];
      if (s && s !== 'pending') try { s.stop(); } catch (e) {}
    }
    hotelAudio.effects = {};
  },
});
