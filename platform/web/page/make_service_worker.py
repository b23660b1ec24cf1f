#!/usr/bin/env python3
"""Writes the site's service worker: every file of the site with the hash of its content.

Usage: make_service_worker.py TEMPLATE SITE_DIR

Run last, once every other file of the site is written. The list is written into the worker
itself, so that any change to the site changes the worker, which is what makes a browser fetch
the new version.
"""
import hashlib
import json
import os
import sys

WORKER = "service-worker.js"


def main():
    template, site = sys.argv[1], sys.argv[2]
    files = {}
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if name == WORKER or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            files[name] = hashlib.sha256(f.read()).hexdigest()
    version = hashlib.sha256("".join("%s %s\n" % kv for kv in files.items()).encode()).hexdigest()[:16]
    with open(template) as f:
        text = f.read()
    text = text.replace("/*@FILES@*/{}", json.dumps(files, indent=4)).replace("@VERSION@", version)
    # Replaced whole, so that a browser never reads a worker half written.
    out = os.path.join(site, WORKER)
    with open(out + ".tmp", "w") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
