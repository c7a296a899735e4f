#!/usr/bin/env python3
"""Includes between the layers (engine < host < game < apps) and between the
engine's floors (base < platform < core < media) must run down. Prints how
many includes run from each part to each part below it and every one that
runs upward; exits 1 when there is one.

    tools/includes.py [root]
"""
import collections
import os
import re
import sys

LAYERS = ['engine', 'host', 'game', 'apps']
FLOORS = ['base', 'platform', 'core', 'media']
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def part(path):
    """(rank, name) of a source path, or None outside the layers."""
    bits = path.split('/')
    if bits[0] not in LAYERS:
        return None
    if bits[0] == 'engine' and len(bits) > 2 and bits[1] in FLOORS:
        return FLOORS.index(bits[1]), 'engine/' + bits[1]
    return len(FLOORS) + LAYERS.index(bits[0]) - 1, bits[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    edges, upward = collections.Counter(), []
    for layer in LAYERS:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                me = part(path)
                with open(os.path.join(root, path), errors='replace') as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if '/' not in target:   # beside the file
                            target = os.path.normpath(os.path.join(os.path.dirname(path), target))
                        it = part(target)
                        if not it or it[1] == me[1]:
                            continue
                        edges[(me[1], it[1])] += 1
                        if it[0] > me[0]:
                            upward.append(f'{path}:{n}: includes {m.group(1)} ({me[1]} -> {it[1]})')
    for (a, b), n in sorted(edges.items()):
        print(f'{a:16} -> {b:16} {n:4}')
    for u in upward:
        print('upward:', u)
    print(f'{len(upward)} upward')
    return 1 if upward else 0


if __name__ == '__main__':
    sys.exit(main())
