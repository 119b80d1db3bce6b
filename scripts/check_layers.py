#!/usr/bin/env python3
"""Keeps the layering one-way now that every header is reachable from the repository root.

A file may include a header of another folder only when its own folder's target links a target
of that folder, directly or through others (target_link_libraries in the folders' CMakeLists).
The folders are the ones the top-level CMakeLists.txt lists in MQ_FOLDERS; a folder below one
of them (app/content, app/preferences) belongs to it. Prints every include that reaches the
wrong way and exits with status 1 when there is one.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
top = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()
folders = re.search(r'set\(MQ_FOLDERS\s+([^)]*)\)', top).group(1).split()

targets = {}  # folder -> the targets it builds
links = {}    # target -> the targets it links
for folder in folders:
    path = os.path.join(root, folder, 'CMakeLists.txt')
    if not os.path.exists(path):
        continue
    text = open(path, encoding='utf-8').read()
    targets[folder] = re.findall(r'add_(?:library|executable)\(\s*([\w-]+)', text)
    for name, rest in re.findall(r'target_link_libraries\(\s*([\w-]+)\s+([^)]*)\)', text):
        links.setdefault(name, set()).update(w for w in rest.split() if re.fullmatch(r'[\w-]+', w)
                                             and w not in ('PUBLIC', 'PRIVATE', 'INTERFACE'))

def reach(target, seen=None):
    seen = set() if seen is None else seen
    for t in links.get(target, ()):
        if t not in seen:
            seen.add(t)
            reach(t, seen)
    return seen

closure = {t: reach(t) for ts in targets.values() for t in ts}

def folder_of(rel):
    parts = rel.replace(os.sep, '/').split('/')[:-1]
    for n in range(len(parts), 0, -1):
        candidate = '/'.join(parts[:n])
        if candidate in targets:
            return candidate
    return None

def allowed(src, dst):
    return any(d in closure[s] for s in targets[src] for d in targets[dst])

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
wrong = []
for folder in targets:
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        for name in filenames:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            src = folder_of(rel)
            if src != folder:
                continue  # a folder of its own below this one: walked as itself
            for header in include.findall(open(path, encoding='utf-8').read()):
                if not os.path.exists(os.path.join(root, header)):
                    continue
                dst = folder_of(header)
                if dst and dst != src and not allowed(src, dst):
                    wrong.append('%s includes %s, but %s does not link %s' % (rel, header, src, dst))
for line in wrong:
    print(line)
sys.exit(1 if wrong else 0)
