#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The language server's cost per didChange.

  bench/lsp_change.py <kelvash-check> [count]

Opens a one-line statement, then sends `count` (1,000) didChange
notifications, each with a statement that alternates between accepted and
rejected for a final line feed, and times each from its last byte written to
the last byte of the diagnostics it brings. Prints the median, the 10th and
the 90th percentile.
"""
import json
import statistics
import subprocess
import sys
import time

checker = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
server = subprocess.Popen([checker, '--lsp'], stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def send(message):
    body = json.dumps(message).encode()
    server.stdin.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)
    server.stdin.flush()


def receive():
    length = 0
    while True:
        line = server.stdout.readline()
        if line == b'\r\n':
            break
        if line.lower().startswith(b'content-length:'):
            length = int(line.split(b':')[1])
    return json.loads(server.stdout.read(length))


uri = 'file:///bench/tf.txt'
send({'jsonrpc': '2.0', 'id': 1, 'method': 'initialize', 'params': {'capabilities': {}}})
receive()
send({'jsonrpc': '2.0', 'method': 'initialized', 'params': {}})
send({'jsonrpc': '2.0', 'method': 'textDocument/didOpen', 'params': {'textDocument': {
    'uri': uri, 'languageId': 'kelvash', 'version': 1, 'text': 'printcal([12+3]);'}}})
receive()
times = []
for version in range(2, count + 2):
    text = 'printcal([12+3]);' + ('\n' if version % 2 else '')
    start = time.perf_counter()
    send({'jsonrpc': '2.0', 'method': 'textDocument/didChange', 'params': {
        'textDocument': {'uri': uri, 'version': version}, 'contentChanges': [{'text': text}]}})
    answer = receive()
    times.append(time.perf_counter() - start)
    assert answer['params']['version'] == version
send({'jsonrpc': '2.0', 'id': 2, 'method': 'shutdown'})
receive()
send({'jsonrpc': '2.0', 'method': 'exit'})
server.wait()
deciles = statistics.quantiles(times, n=10)
print(f'{count} didChange: median {statistics.median(times) * 1e6:.0f} µs, '
      f'10th percentile {deciles[0] * 1e6:.0f} µs, 90th {deciles[-1] * 1e6:.0f} µs')
