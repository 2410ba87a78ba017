#!/usr/bin/env python3
"""Checks the converter's CSV files against the log generator's own list.

Usage: check_csv.py <folder> <expected.json> <host ESN>

Every CSV file in the folder and its export sub-folders must parse with the
csv module and every row must have its header's column count. The rows of
the main, event, serial and import files must equal, in order, the rows the
generator listed, column by column for the columns it names. Fields that a
spreadsheet could take for a formula are expected with a leading single
quote. The error file must list the generator's faulty pages.
"""
import csv
import json
import os
import re
import sys

NUMBER = re.compile(r'^[+-]?(\d+(\.\d*)?|\.\d+)$')


def shown(value):
    if value[:1] in ('=', '+', '-', '@') and not NUMBER.match(value):
        return "'" + value
    return value


def read_csv(path):
    with open(path, newline='', encoding='latin-1') as f:
        rows = list(csv.reader(f))
    return rows


def main():
    folder, expected_path, esn = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(expected_path, encoding='utf-8') as f:
        expected = json.load(f)
    problems = []

    csv_files = []
    for base, _, names in os.walk(folder):
        csv_files += [os.path.join(base, n) for n in names if n.endswith('.csv')]
    for path in sorted(csv_files):
        rows = read_csv(path)
        if not rows:
            problems.append('%s: empty' % path)
            continue
        width = len(rows[0])
        for number, row in enumerate(rows[1:], start=2):
            if len(row) != width:
                problems.append('%s row %d: %d columns, header has %d' % (path, number, len(row), width))

    files = {
        'main': 'RefTavixHostLog-%s.csv' % esn,
        'event': 'EventTavixHostLog-%s.csv' % esn,
        'serial': 'RefTavixHostDataLog-%s.csv' % esn,
        'import': 'TavixHostDataLog-%s.csv' % esn,
    }
    for kind, name in files.items():
        rows = read_csv(os.path.join(folder, name))
        header, data = rows[0], rows[1:]
        want = [r['columns'] for r in expected['rows'] if r['file'] == kind]
        if len(data) != len(want):
            problems.append('%s: %d rows, expected %d' % (name, len(data), len(want)))
        for number, (row, columns) in enumerate(zip(data, want), start=2):
            for column, value in columns.items():
                if column not in header:
                    problems.append('%s: no column %r' % (name, column))
                    continue
                got = row[header.index(column)]
                if got != shown(value):
                    problems.append('%s row %d column %r: %r, expected %r' % (name, number, column, got, shown(value)))
                    break

    errors_path = os.path.join(folder, 'RefTavixHostLog-%s_errors.txt' % esn)
    lines = []
    if os.path.exists(errors_path):
        with open(errors_path, newline='', encoding='latin-1') as f:
            lines = f.read().split('\r\n')
    listed = [tuple(map(int, m.groups())) for m in
              (re.match(r'Error (\d+) in record (\d+): ', line) for line in lines) if m]
    want_errors = [(e[1], e[0]) for e in expected['errors']]
    if listed != want_errors:
        problems.append('error file lists %r, expected %r' % (listed, want_errors))

    for p in problems[:30]:
        print(p)
    if problems:
        print('%d problems' % len(problems))
        return 1
    print('ok: %d rows checked' % len(expected['rows']))
    return 0


if __name__ == '__main__':
    sys.exit(main())
