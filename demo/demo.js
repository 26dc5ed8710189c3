'use strict';
// The demo page: what a hosted site sees of the desktop program through window.__BRELO__.
(function () {
  const $ = (id) => document.getElementById(id);
  const show = (id, promise, format = String) =>
    promise.then((value) => { $(id).textContent = format(value); },
                 (error) => { $(id).textContent = 'refused: ' + error; });

  const api = window.__BRELO__;
  if (!api) {
    $('app-name').textContent = 'not running inside Orvane';
    return;
  }
  show('app-name', api.app.getName());
  show('version', api.app.getVersion(), (v) => 'v' + v);
  show('identifier', api.app.getIdentifier());
  const current = api.window.getCurrentWindow();
  show('window-size', current.innerSize(), (s) => `${s.width} × ${s.height} px`);
  show('theme', current.theme());
  show('monitor', api.window.currentMonitor(),
       (m) => (m ? `${m.name || 'monitor'} ${m.size.width} × ${m.size.height}` : 'none'));

  $('notify').addEventListener('click', () => {
    new Notification('Hello from Orvane', { body: 'Sent from the demo page.' });
    $('result').textContent = 'notification sent';
  });
  $('refused').addEventListener('click', () => {
    api.updater.check().then(
      () => { $('result').textContent = 'unexpectedly allowed'; },
      (error) => { $('result').textContent = String(error); });
  });
  fetch('/loaded', { method: 'POST' }).catch(() => {});
})();
