// Starts the game on the page: checks for WebGL 2 first, shows the download's progress, takes
// the cover away when the first scene runs, and keeps the site for playing offline.
(function() {
var cover = document.getElementById('cover');
var bar = document.querySelector('#bar div');
var status = document.getElementById('status');

function fail(text) {
    cover.className = 'failed';
    cover.style.display = '';
    status.textContent = text;
}

// The check is made on the game's own canvas with the game's own attributes (WebBackend::Open):
// the context made here is the one the game takes over, so none is made twice.
var canvas = document.getElementById('canvas');
// A long press is a press held on a piece, not the browser's menu.
canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
var gl = null;
try {
    gl = canvas.getContext('webgl2', {
        alpha: false,
        depth: true,
        stencil: false,
        antialias: true,
        premultipliedAlpha: false,
        preserveDrawingBuffer: false,
    });
} catch (e) {
    gl = null;
}
if (!gl) {
    fail(
        'Tessaline needs WebGL 2, which this browser does not offer here. ' +
        'Try a recent Chrome, Firefox, Safari or Edge, and turn on hardware acceleration in its settings.');
    return;
}

window.Module = {
    canvas: canvas,
    // The data file reports "(loaded/total)" as it comes in.
    setStatus: function(text) {
        var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
        if (m && +m[2] > 0) bar.style.width = Math.min(100, 100 * m[1] / m[2]) + '%';
    },
    onGameReady: function() {
        bar.style.width = '100%';
        cover.style.display = 'none';
        Module.canvas.focus();
        keepOffline();
    },
    onAbort: function(what) { fail('Tessaline stopped: ' + what + '. Reloading the page starts it again.'); },
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
};
function load() {
    var script = document.createElement('script');
    script.src = 'tessaline.js';
    script.onerror = function() { fail('Tessaline could not be loaded. Check the connection and reload the page.'); };
    document.body.appendChild(script);
}

// The service worker (service-worker.js) keeps the site for playing offline. It is registered
// once the first frame is out, so that its copy of the whole site never slows the first load;
// registering again at every start is also what asks the server for a newer version, which
// then downloads in the background while the game goes on and is used from the next start.
function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('service-worker.js', {updateViaCache: 'none'}).catch(function(e) {
        console.log('Tessaline: no offline copy (' + e + ')');
    });
}

load();
})();
