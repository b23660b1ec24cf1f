// The browser services the backend asks for that the html5 API does not carry: sound through
// Web Audio, vibration, links, the page's own life-cycle events and lasting storage.
mergeInto(LibraryManager.library, {
    // The sound is mixed in an AudioWorklet (audio-worklet.js) by a mixer of its own, told of
    // every change the game makes (WebAudioOutput). Until the worklet runs, clips wait here and
    // changes to voices are dropped: once it begins, the game starts each voice from where it is.
    $tessalineAudio: {context: null, node: null, waiting: []},
    $tessalineAudioPost__deps: ['$tessalineAudio'],
    $tessalineAudioPost: function(message, transfer) {
        var a = tessalineAudio;
        if (a.node)
            a.node.port.postMessage(message, transfer || []);
        else if (message.type === 'clip')
            a.waiting.push([message, transfer]);
        else if (message.type === 'forget')
            // A clip let go of before the sound began never needs to reach the worklet: without
            // this, a page that is played but never pressed would keep every clip it ever made.
            a.waiting = a.waiting.filter(function(w) { return w[0].id !== message.id; });
    },

    // Browsers start sound only from a press or a key: every such event tries until it plays.
    tessaline_web_audio_install__deps: ['$tessalineAudio', '$tessalineAudioPost'],
    tessaline_web_audio_install: function(sampleRate) {
        var events = ['pointerdown', 'mousedown', 'touchend', 'keydown'];
        // What the worklet reports, for the page's tests: the clips it holds, how late each
        // sound's first sample went out, and the blocks it filled with silence while playing.
        var report = {clips: {}, starts: [], blocks: 0, silentBlocks: 0, running: false};
        if (window.tessaline) window.tessaline.audio = report;
        var starting = false;
        function stopListening() {
            events.forEach(function(name) { window.removeEventListener(name, start, true); });
        }
        function noSound(e) {
            console.warn('Tessaline: no sound (' + e + ')');
            stopListening();
        }
        function begin(context) {
            var node = new AudioWorkletNode(context, 'tessaline-mixer',
                                            {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
            node.port.onmessage = function(event) {
                var m = event.data;
                if (m.type === 'clip') report.clips[m.name] = {length: m.length, sum: m.sum};
                else if (m.type === 'forget') delete report.clips[m.name];
                else if (m.type === 'started') {
                    report.starts.push({clip: m.name, lateMs: m.lateMs});
                    if (report.starts.length > 64) report.starts.shift();
                } else if (m.type === 'blocks') {
                    report.blocks = m.blocks;
                    report.silentBlocks = m.silentBlocks;
                }
            };
            node.connect(context.destination);
            tessalineAudio.node = node;
            var waiting = tessalineAudio.waiting;
            tessalineAudio.waiting = [];
            waiting.forEach(function(w) { node.port.postMessage(w[0], w[1] || []); });
            report.running = true;
            _tessaline_audio_begun();
        }
        function start() {
            var Context = window.AudioContext || window.webkitAudioContext;
            if (!Context || typeof AudioWorkletNode !== 'function') return noSound('no audio worklet here');
            if (!tessalineAudio.context) {
                if (starting) return;
                starting = true;
                var context;
                try {
                    context = new Context({sampleRate: sampleRate, latencyHint: 'interactive'});
                } catch (e) {
                    return noSound(e);
                }
                tessalineAudio.context = context;
                context.audioWorklet.addModule('audio-worklet.js').then(function() { begin(context); }, noSound);
            }
            var c = tessalineAudio.context;
            if (c.state !== 'running')
                c.resume().then(
                    function() {
                        if (c.state === 'running') stopListening();
                    },
                    function() {});
            else
                stopListening();
        }
        events.forEach(function(name) { window.addEventListener(name, start, true); });
    },

    // A clip's samples, copied out of the game's memory and handed over to the worklet whole.
    tessaline_web_audio_clip__deps: ['$tessalineAudioPost'],
    tessaline_web_audio_clip: function(id, name, samples, count, sampleRate) {
        var copy = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
        tessalineAudioPost({type: 'clip', id: id, name: UTF8ToString(name), samples: copy, sampleRate: sampleRate},
                           [copy.buffer]);
    },

    tessaline_web_audio_forget__deps: ['$tessalineAudioPost'],
    tessaline_web_audio_forget: function(id) { tessalineAudioPost({type: 'forget', id: id}); },

    // A change to a voice (WebAudioOutput's Kind), stamped with the sound's clock when it was
    // made, so that the worklet can tell how late the first sample went out.
    tessaline_web_audio_voice__deps: ['$tessalineAudio', '$tessalineAudioPost'],
    tessaline_web_audio_voice: function(kind, owner, clip, volume, pitch, loop, position) {
        if (!tessalineAudio.node) return;
        tessalineAudioPost({
            type: 'voice', kind: kind, owner: owner, clip: clip, volume: volume, pitch: pitch, loop: !!loop,
            position: position, at: tessalineAudio.context.currentTime
        });
    },

    // True when the browser took the request (phones); false where it has no vibration.
    // Before the player's first press or key the browser refuses it with a console error.
    tessaline_web_vibrate: function(milliseconds) {
        if (typeof navigator.vibrate !== 'function') return 0;
        if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return 0;
        try {
            return navigator.vibrate(milliseconds) ? 1 : 0;
        } catch (e) {
            return 0;
        }
    },

    // The share: the browser's share sheet where it has one (with the picture, when it takes
    // files), else the clipboard. The outcome goes back to the game (WebShareSheet::Outcome).
    tessaline_web_share__deps: ['$FS'],
    tessaline_web_share: function(textPointer, urlPointer, filePointer) {
        var text = UTF8ToString(textPointer), url = UTF8ToString(urlPointer), path = UTF8ToString(filePointer);
        var failed = 0, shared = 1, dismissed = 2, copied = 3;
        function answer(outcome) { _tessaline_shared(outcome); }
        if (typeof navigator.share === 'function') {
            var data = {text: text, url: url};
            try {
                if (path && typeof File === 'function') {
                    var name = path.substring(path.lastIndexOf('/') + 1);
                    var type = /\.png$/i.test(name) ? 'image/png' : '';
                    var files = [new File([FS.readFile(path)], name, {type: type})];
                    if (navigator.canShare && navigator.canShare({files: files})) data.files = files;
                }
            } catch (e) {
                // The text and the link still go.
            }
            navigator.share(data).then(
                function() { answer(shared); },
                function(e) { answer(e && e.name === 'AbortError' ? dismissed : failed); });
            return;
        }
        if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
            // The text ends with its own line break, so the link stands on a line of its own.
            navigator.clipboard.writeText(text + url)
                .then(function() { answer(copied); }, function() { answer(failed); });
            return;
        }
        answer(failed);
    },

    // A link opens beside the game, never in its place.
    tessaline_web_open_url: function(url) { window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer'); },

    // The page going away (a closed tab, a reload) is the app's pause, so that the game saves;
    // the browser's back gesture is the game's back key, caught on an entry of our own.
    tessaline_web_page_hooks: function() {
        window.addEventListener('pagehide', function() { _tessaline_page_hidden(); });
        if (window.history && history.pushState) {
            if (!(history.state && history.state.tessaline)) history.pushState({tessaline: true}, '');
            window.addEventListener('popstate', function() {
                _tessaline_back();
                history.pushState({tessaline: true}, '');
            });
        }
    },

    // Copies one changed file (and the directories above it) of the in-memory data directory to
    // IndexedDB, or drops it there when it is gone. The transaction is issued at once, within
    // the call, so that a save made as the page goes away (pagehide) still reaches the disk;
    // a whole-directory sync would first wait for a listing and lose that race.
    tessaline_web_flush__deps: ['$FS', '$IDBFS'],
    tessaline_web_flush: function(pathPointer) {
        var path = UTF8ToString(pathPointer), mount = '/data';
        function done() {
            if (window.tessaline) window.tessaline.flushed++;
        }
        function failed(error) { console.warn('Tessaline: ' + path + ' could not be stored (' + error + ')'); }
        if (path.indexOf(mount + '/') !== 0) return;
        IDBFS.getDB(mount, function(error, db) {
            if (error) return failed(error);
            var transaction;
            try {
                transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
            } catch (e) {
                return failed(e);
            }
            transaction.oncomplete = done;
            transaction.onerror = function(event) {
                failed(transaction.error);
                event.preventDefault();
            };
            var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
            var ignore = function() {};
            for (var dir = path.substring(0, path.lastIndexOf('/')); dir.length > mount.length;
                 dir = dir.substring(0, dir.lastIndexOf('/'))) {
                IDBFS.loadLocalEntry(dir, function(e, entry) {
                    if (!e) IDBFS.storeRemoteEntry(store, dir, entry, ignore);
                });
            }
            IDBFS.loadLocalEntry(path, function(e, entry) {
                if (e)
                    IDBFS.removeRemoteEntry(store, path, ignore);
                else
                    IDBFS.storeRemoteEntry(store, path, entry, ignore);
            });
            // Everything is asked for: commit now rather than when the page's task ends, which a
            // page being unloaded may never reach.
            if (typeof transaction.commit === 'function') transaction.commit();
        });
    },

    // The safe area's insets in the page's units (top, right, bottom, left) into `out`, read
    // from the box whose padding is the browser's env(safe-area-inset-*) (index.html).
    tessaline_web_safe_area: function(out) {
        var box = document.getElementById('safe');
        var at = out >> 2;
        if (!box) {
            for (var i = 0; i < 4; ++i) HEAPF32[at + i] = 0;
            return;
        }
        var style = getComputedStyle(box);
        HEAPF32[at] = parseFloat(style.paddingTop) || 0;
        HEAPF32[at + 1] = parseFloat(style.paddingRight) || 0;
        HEAPF32[at + 2] = parseFloat(style.paddingBottom) || 0;
        HEAPF32[at + 3] = parseFloat(style.paddingLeft) || 0;
    },

    // A text field of the game has the focus (1) or not (0): a hidden field of the page takes it
    // too, so that a phone brings up its keyboard and a paste lands. What is typed into it waits
    // in a queue for the next frame (tessaline_web_take_text); the field itself stays empty.
    tessaline_web_text_field: function(focused) {
        var field = document.getElementById('tessaline-text');
        if (!field) {
            field = document.createElement('input');
            field.id = 'tessaline-text';
            field.type = 'text';
            field.autocomplete = 'off';
            field.setAttribute('autocapitalize', 'words');
            field.setAttribute('aria-label', 'Name');
            // Out of sight but focusable; 16 px so that no phone zooms the page to it.
            field.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;' +
                                  'border:0;padding:0;font-size:16px;';
            window.tessalineTyped = [];
            field.addEventListener('input', function(e) {
                if (e.isComposing) return;  // the composed word comes whole at its end
                if (e.inputType && e.inputType.indexOf('delete') === 0)
                    window.tessalineTyped.push('\b');
                else if (field.value)
                    window.tessalineTyped.push(field.value);
                field.value = '';
            });
            field.addEventListener('compositionend', function() {
                if (field.value) window.tessalineTyped.push(field.value);
                field.value = '';
            });
            document.body.appendChild(field);
            // A press on the canvas takes the focus from the hidden field; while the game's
            // field is focused, the end of the press hands it back (a gesture, so that a phone
            // shows its keyboard again).
            var refocus = function() {
                if (window.tessalineFieldWanted && document.activeElement !== field)
                    field.focus({preventScroll: true});
            };
            window.addEventListener('mouseup', refocus, true);
            window.addEventListener('touchend', refocus, true);
        }
        window.tessalineFieldWanted = !!focused;
        if (focused)
            field.focus({preventScroll: true});
        else if (document.activeElement === field)
            field.blur();
    },

    // The oldest text typed into the hidden field, as UTF-8 into `out`: its length in bytes,
    // or -1 when nothing waits. A deletion is "\b".
    tessaline_web_take_text: function(out, size) {
        var queue = window.tessalineTyped;
        if (!queue || queue.length === 0) return -1;
        var text = queue.shift();
        return stringToUTF8(text, out, size);
    },

    // Lines of the game's log: information as the page's output, errors as warnings.
    tessaline_web_log: function(error, text, length) {
        var line = UTF8ToString(text, length);
        if (error)
            console.warn(line);
        else
            console.log(line);
    },

    // The score service named by the page's address (?leaderboard=URL) into `out`, or "": for
    // the page's tests and a developer's own service. Only a page served from this machine takes
    // it, so that a link to the published game can never send a player elsewhere.
    tessaline_web_leaderboard_override: function(out, size) {
        var url = '';
        try {
            var loopback = ['127.0.0.1', 'localhost', '[::1]', '::1'].indexOf(location.hostname) >= 0;
            var named = new URLSearchParams(location.search).get('leaderboard');
            if (loopback && named && /^https?:\/\/[^\s]+$/.test(named)) url = named;
        } catch (e) {
            url = '';
        }
        if (lengthBytesUTF8(url) + 1 > size) url = '';
        stringToUTF8(url, out, size);
    },

    // A request to the score service, answered into the game with tessaline_http_answered(id,
    // status, body, retry-after seconds). Status 0: no answer (no network, refused, not allowed
    // from this page, or slower than the timeout). No cookies go: the player's secret is the
    // request's own Authorization.
    tessaline_web_fetch__deps: ['malloc', 'free'],
    tessaline_web_fetch: function(id, methodPointer, urlPointer, bodyPointer, bearerPointer, timeoutMs) {
        var method = UTF8ToString(methodPointer), url = UTF8ToString(urlPointer);
        var body = UTF8ToString(bodyPointer), bearer = UTF8ToString(bearerPointer);
        function answer(status, text, retryAfter) {
            var size = lengthBytesUTF8(text) + 1;
            var pointer = _malloc(size);
            stringToUTF8(text, pointer, size);
            try {
                _tessaline_http_answered(id, status, pointer, retryAfter);
            } finally {
                _free(pointer);
            }
        }
        var headers = {};
        if (body) headers['Content-Type'] = 'application/json';
        if (bearer) headers['Authorization'] = 'Bearer ' + bearer;
        var controller = typeof AbortController === 'function' ? new AbortController() : null;
        var timer = setTimeout(function() {
            if (controller) controller.abort();
            settle(0, '', 0);
        }, timeoutMs);
        var options = {method: method, headers: headers, mode: 'cors', credentials: 'omit', cache: 'no-store'};
        if (body) options.body = body;
        if (controller) options.signal = controller.signal;
        var settled = false;
        function settle(status, text, retryAfter) {
            if (settled) return;
            settled = true;
            clearTimeout(timer);
            answer(status, text, retryAfter);
        }
        fetch(url, options)
            .then(function(response) {
                var retryAfter = parseInt(response.headers.get('Retry-After') || '0', 10);
                return response.text().then(function(text) {
                    settle(response.status, text, isFinite(retryAfter) && retryAfter > 0 ? retryAfter : 0);
                });
            })
            .catch(function() { settle(0, '', 0); });
    },

    // The first frame is drawn: the page drops its loading cover and scripted play may begin.
    // The mark is what the benchmark reads as the time to the first frame.
    tessaline_web_ready: function() {
        if (window.performance && performance.mark) performance.mark('first-frame');
        if (window.tessaline) window.tessaline.ready = true;
        if (Module.onGameReady) Module.onGameReady();
    },
});
