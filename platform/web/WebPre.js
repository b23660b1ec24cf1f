// Runs before the game: the data directory is IndexedDB's copy, loaded before the scene starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    // Emscripten's FS.rename leaves a file it replaces in its table of names: every save, written
    // beside the old file and renamed over it, would keep the old file's contents in memory for
    // as long as the page lives. The replaced file leaves the table as an unlinked one does.
    var rename = FS.rename;
    FS.rename = function(oldPath, newPath) {
        var replaced = null;
        try {
            replaced = FS.lookupPath(newPath).node;
        } catch (e) {
        }
        rename(oldPath, newPath);
        if (replaced && !FS.isDir(replaced.mode) && FS.lookupPath(newPath).node !== replaced) FS.hashRemoveNode(replaced);
    };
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
