// Starts the game on the page: checks for WebGL 2 first, shows the download's progress, and
// takes the cover away when the first scene runs.
(function() {
var cover = document.getElementById('cover');
var bar = document.querySelector('#bar div');
var status = document.getElementById('status');

function fail(text) {
    cover.className = 'failed';
    cover.style.display = '';
    status.textContent = text;
}

var probe = document.createElement('canvas');
var gl = null;
try {
    gl = probe.getContext('webgl2');
} catch (e) {
    gl = null;
}
if (!gl) {
    fail(
        'Tessaline needs WebGL 2, which this browser does not offer here. ' +
        'Try a recent Chrome, Firefox, Safari or Edge, and turn on hardware acceleration in its settings.');
    return;
}
var lose = gl.getExtension('WEBGL_lose_context');
if (lose) lose.loseContext();  // the probe's context is not the game's

window.Module = {
    canvas: document.getElementById('canvas'),
    // The data file reports "(loaded/total)" as it comes in.
    setStatus: function(text) {
        var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
        if (m && +m[2] > 0) bar.style.width = Math.min(100, 100 * m[1] / m[2]) + '%';
    },
    onGameReady: function() {
        bar.style.width = '100%';
        cover.style.display = 'none';
        Module.canvas.focus();
    },
    onAbort: function(what) { fail('Tessaline stopped: ' + what + '. Reloading the page starts it again.'); },
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
};
var script = document.createElement('script');
script.src = 'tessaline.js';
script.onerror = function() { fail('Tessaline could not be loaded. Check the connection and reload the page.'); };
document.body.appendChild(script);
})();
