// Runs before the game: the data directory is IndexedDB's copy, loaded before the scene starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tessaline-data');
    FS.syncfs(true, function(error) {
        if (error) console.warn('Tessaline: no saved files could be read (' + error + ')');
        removeRunDependency('tessaline-data');
    });
});

// Scripted play from the page: run("state") returns the JSON line the command prints.
window.tessaline = {
    ready: false,
    flushed: 0,  // copies of the files to IndexedDB finished so far
    run: function(command) {
        if (!window.tessaline.ready) throw new Error('the game has not started yet');
        var code = ccall('tessaline_run', 'number', ['string'], [String(command)]);
        var out = UTF8ToString(_tessaline_output());
        if (code !== 0) throw new Error(out);
        return out;
    },
};
