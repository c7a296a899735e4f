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
    startWeb: function(t, url, connectMs, totalMs, cap) {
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
});
