#!/usr/bin/env python3
"""An independent reader of Dlgsmith's panel layout file, for the wine tests.

  layout_reader.py LAYOUT_FILE [TREE_DUMP]

Prints the tree the file holds. With a tree dump written by the test hook
("dump-layout"), checks that the file holds that tree: the same splits and
leaves in the same order, the same hidden and floating marks, and each
child's size along its split; exits 1 and says where they differ.
"""
import re
import struct
import sys

PANELS = {40112, 40113, 40114, 40117, 40118}


def read_layout(data):
    pos = 0

    def take(n):
        nonlocal pos
        if pos + 4 * n > len(data):
            raise ValueError('file ends inside a record at byte %d' % pos)
        values = struct.unpack_from('<%di' % n, data, pos)
        pos += 4 * n
        return values

    main = take(4)

    def record(size, depth):
        if depth > 16:
            raise ValueError('nested too deep')
        (kind,) = take(1)
        if kind == 0:
            flags, command = take(2)
            if command != 0 and command not in PANELS:
                raise ValueError('unknown panel %d' % command)
            rect = take(4) if command else None
            return {'kind': 'leaf', 'flags': flags, 'id': command, 'size': size, 'rect': rect}
        if kind not in (1, 2):
            raise ValueError('unknown record type %d' % kind)
        (count,) = take(1)
        children = []
        for _ in range(count):
            (child_size,) = take(1)
            children.append(record(child_size, depth + 1))
        return {'kind': 'split', 'vertical': kind == 1, 'size': size, 'children': children}

    root = record(None, 0)
    return main, root


def lines_of(node, depth=0):
    pad = '  ' * depth
    if node['kind'] == 'leaf':
        marks = (' hidden' if node['flags'] & 4 else '') + (' floating' if node['flags'] & 8 else '')
        yield '%sleaf %d%s size %s' % (pad, node['id'], marks, node['size'])
        return
    yield '%ssplit %s size %s' % (pad, 'V' if node['vertical'] else 'H', node['size'])
    for child in node['children']:
        yield from lines_of(child, depth + 1)


def lines_of_dump(text):
    """The hook's dump in the same form: sizes along the parent split."""
    out = []
    stack = []  # (depth, vertical)
    for line in text.splitlines():
        m = re.match(r'( *)(split|leaf) (\S+)(.*) (-?\d+),(-?\d+) (\d+)x(\d+)', line)
        if not m:
            continue
        depth = len(m.group(1)) // 2
        while stack and stack[-1][0] >= depth:
            stack.pop()
        w, h = int(m.group(7)), int(m.group(8))
        size = None
        if stack:
            size = h if stack[-1][1] else w
        if m.group(2) == 'split':
            out.append('%ssplit %s size %s' % ('  ' * depth, m.group(3), size))
            stack.append((depth, m.group(3) == 'V'))
        else:
            marks = m.group(4).split(' visible')[0]
            out.append('%sleaf %s%s size %s' % ('  ' * depth, m.group(3), marks, size))
    return out


def main():
    data = open(sys.argv[1], 'rb').read()
    try:
        rect, root = read_layout(data)
    except ValueError as error:
        print('layout_reader: %s' % error)
        return 1
    mine = list(lines_of(root))
    if len(sys.argv) < 3:
        print('main window %d,%d,%d,%d' % rect)
        print('\n'.join(mine))
        return 0
    theirs = lines_of_dump(open(sys.argv[2]).read())
    if mine != theirs:
        print('layout_reader: the file and the dump differ')
        for a, b in zip(mine + [''] * len(theirs), theirs + [''] * len(mine)):
            print('  %-40s | %s' % (a, b))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
