#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A plain client of kelvash-check --lsp: framed JSON-RPC over a pipe.

  conversation.py <kelvash-check> [--transcript FILE] [--sanitized]

Holds a learner's conversation (a file saved with a final line feed, its
diagnostic, the quick fix applied, the empty diagnostics after it, hover on a
digit, shutdown, exit) and the edges: positions in UTF-16 and in UTF-8, a
request the server does not know, a header that cannot be read, a body that is
not JSON, one over the size limit, and an exit without shutdown; then what a
hostile client sends: a message nested 100,000 deep, refused headers with a
body after them, and documents that grow past what the server holds, whose
memory is measured (not in a build with sanitizers, whose allocator keeps
what is freed: --sanitized).
"""
import json
import subprocess
import sys

CHECKER = sys.argv[1]
TRANSCRIPT = sys.argv[sys.argv.index('--transcript') + 1] if '--transcript' in sys.argv else None
SANITIZED = '--sanitized' in sys.argv
failures = []
passes = []
lines = []


def check(what, ok, got=None):
    if ok:
        passes.append(what)
        print(f'ok: {what}')
    else:
        failures.append(what)
        print(f'FAILED: {what}' + (f': {json.dumps(got)}' if got is not None else ''))


class Client:
    def __init__(self):
        self.server = subprocess.Popen([CHECKER, '--lsp'], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.next_id = 1

    def raw(self, data):
        self.server.stdin.write(data)
        self.server.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        lines.append('--> ' + json.dumps(message))
        self.raw(b'Content-Length: %d\r\n\r\n' % len(body) + body)

    def receive(self):
        length = None
        while True:
            line = self.server.stdout.readline()
            if not line:
                raise EOFError('the server closed its output')
            if line == b'\r\n':
                break
            name, value = line.decode().split(':', 1)
            if name.lower() == 'content-length':
                length = int(value)
        message = json.loads(self.server.stdout.read(length))
        lines.append('<-- ' + json.dumps(message))
        return message

    def request(self, method, params):
        self.send({'jsonrpc': '2.0', 'id': self.next_id, 'method': method, 'params': params})
        self.next_id += 1
        return self.receive()

    def notify(self, method, params):
        self.send({'jsonrpc': '2.0', 'method': method, 'params': params})

    def peak_memory(self):
        """The most memory the server has held so far, in bytes (Linux)."""
        with open(f'/proc/{self.server.pid}/status') as status:
            for line in status:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1]) * 1024
        raise RuntimeError('no VmHWM')

    def finish(self):
        self.server.stdin.close()
        status = self.server.wait(timeout=60)
        return status, self.server.stderr.read().decode()


def initialize(client, encodings=None):
    capabilities = {'general': {'positionEncodings': encodings}} if encodings else {}
    answer = client.request('initialize', {'processId': None, 'rootUri': None,
                                           'capabilities': capabilities})
    client.notify('initialized', {})
    return answer


def apply(text, edits):
    """Applies TextEdits (positions in UTF-16, one line here) to text."""
    for edit in sorted(edits, key=lambda e: (e['range']['start']['line'],
                                             e['range']['start']['character']), reverse=True):
        def offset(p):
            ls = text.split('\n')
            return sum(len(l) + 1 for l in ls[:p['line']]) + p['character']
        text = text[:offset(edit['range']['start'])] + edit['newText'] + text[offset(edit['range']['end']):]
    return text


URI = 'file:///home/learner/tf.txt'

# The learner's conversation.
client = Client()
answer = initialize(client)
caps = answer['result']['capabilities']
check('initialize answers UTF-16 when the client offers nothing', caps['positionEncoding'] == 'utf-16', caps)
check('full text sync', caps['textDocumentSync']['change'] == 1, caps)
text = 'printcal([12+3]);\n'
client.notify('textDocument/didOpen', {'textDocument': {'uri': URI, 'languageId': 'kelvash',
                                                        'version': 1, 'text': text}})
published = client.receive()['params']
diagnostics = published['diagnostics']
check('one diagnostic for the final line feed', len(diagnostics) == 1
      and diagnostics[0]['code'] == 'final-line-feed' and published['version'] == 1, published)
d = diagnostics[0]
check('its range is the line feed', d['range'] == {'start': {'line': 0, 'character': 17},
                                                  'end': {'line': 1, 'character': 0}}, d['range'])
check('its message carries the hint', 'hint: ' in d['message'], d['message'])
actions = client.request('textDocument/codeAction', {
    'textDocument': {'uri': URI}, 'range': d['range'], 'context': {'diagnostics': [d]}})['result']
check('a quick fix', len(actions) == 1 and actions[0]['kind'] == 'quickfix', actions)
fixed = apply(text, actions[0]['edit']['changes'][URI])
check('the fix leaves the statement without its line feed', fixed == 'printcal([12+3]);', fixed)
formatted = client.request('textDocument/formatting', {'textDocument': {'uri': URI},
                                                       'options': {'tabSize': 4, 'insertSpaces': True}})
check('formatting removes the final line end too', apply(text, formatted['result']) == fixed, formatted)
client.notify('textDocument/didChange', {'textDocument': {'uri': URI, 'version': 2},
                                         'contentChanges': [{'text': fixed}]})
published = client.receive()['params']
check('no diagnostic once it is fixed', published['diagnostics'] == [] and published['version'] == 2, published)
hover = client.request('textDocument/hover', {'textDocument': {'uri': URI},
                                              'position': {'line': 0, 'character': 10}})['result']
check('hover on the 1 of 12', hover['contents']['value'] ==
      "Step 7 of 17: '1' at position 10 is a digit: its place value 10 goes into slot 6.", hover)
hover = client.request('textDocument/hover', {'textDocument': {'uri': URI},
                                              'position': {'line': 0, 'character': 16}})['result']
check('hover on the ; tells the terminator check and the result',
      'The terminator check passes: the last character is ;.' in hover['contents']['value']
      and 'results: 15' in hover['contents']['value'], hover)
hover = client.request('textDocument/hover', {'textDocument': {'uri': URI},
                                              'position': {'line': 0, 'character': 2}})['result']
check('hover on the keyword tells its check', hover['contents']['value'].startswith(
    "'i' at position 2 is letter 3 of printcal: the keyword test passes"), hover)
hints = client.request('textDocument/inlayHint', {'textDocument': {'uri': URI}, 'range': {
    'start': {'line': 0, 'character': 0}, 'end': {'line': 0, 'character': 17}}})['result']
check('inlay hints of the place values', [h['label'] for h in hints] == ['=3', '=2', '=10'], hints)
client.notify('textDocument/didSave', {'textDocument': {'uri': URI}})
unknown = client.request('textDocument/definition', {'textDocument': {'uri': URI},
                                                     'position': {'line': 0, 'character': 0}})
check('didSave says nothing; an unknown request gets MethodNotFound',
      unknown.get('error', {}).get('code') == -32601, unknown)
client.notify('$/unknownNotification', {})
client.notify('textDocument/didClose', {'textDocument': {'uri': URI}})
closed = client.receive()['params']
check('closing clears the diagnostics', closed['diagnostics'] == [], closed)
answer = client.request('shutdown', None)
check('shutdown answers null', 'result' in answer and answer['result'] is None, answer)
after = client.request('textDocument/hover', {'textDocument': {'uri': URI},
                                              'position': {'line': 0, 'character': 0}})
check('a request after shutdown is refused', after.get('error', {}).get('code') == -32600, after)
client.notify('exit', None)
status, errors = client.finish()
check('exit after shutdown: status 0', status == 0, status)
if TRANSCRIPT:
    with open(TRANSCRIPT, 'w') as out:
        out.write('\n'.join(lines) + '\n')

# Positions: a character beyond the Basic Multilingual Plane is two UTF-16
# units and four UTF-8 bytes; a CR LF is one line end.
for encodings, column, five in ((None, 17, 13), (['utf-8'], 19, 15)):
    client = Client()
    answer = initialize(client, encodings)
    wanted = 'utf-8' if encodings else 'utf-16'
    check(f'{wanted} agreed', answer['result']['capabilities']['positionEncoding'] == wanted, answer)
    client.notify('textDocument/didOpen', {'textDocument': {
        'uri': URI, 'languageId': 'kelvash', 'version': 1, 'text': 'printcal([\U0001F600 5]);\r\n'}})
    d = client.receive()['params']['diagnostics'][0]
    check(f'the CR LF in {wanted}: final-crlf from column {column}', d['code'] == 'final-crlf'
          and d['range'] == {'start': {'line': 0, 'character': column},
                             'end': {'line': 1, 'character': 0}}, d)
    client.notify('textDocument/didChange', {'textDocument': {'uri': URI, 'version': 2},
                                             'contentChanges': [{'text': 'printcal([\U0001F600 5]);'}]})
    client.receive()
    hover = client.request('textDocument/hover', {'textDocument': {'uri': URI},
                                                  'position': {'line': 0, 'character': five}})
    check(f'hover on the 5 after the emoji in {wanted}',
          "'5' at position 15 is a digit" in hover['result']['contents']['value'], hover)
    client.request('shutdown', None)
    client.notify('exit', None)
    client.finish()

# What a broken client sends: the server answers or tells standard error,
# and goes on.
client = Client()
early = client.request('textDocument/hover', {})
check('a request before initialize: ServerNotInitialized', early['error']['code'] == -32002, early)
initialize(client)
client.raw(b'Content-Type: nothing\r\n\r\n')
answer = client.receive()
check('a header without Content-Length: a parse error', answer['error']['code'] == -32700
      and answer['id'] is None, answer)
client.raw(b'Content-Length: twelve\r\n\r\n')
answer = client.receive()
check('a Content-Length that is no number: a parse error', answer['error']['code'] == -32700, answer)
client.raw(b'Content-Length: 9\r\n\r\n{"jsonrp}')
answer = client.receive()
check('a body that is not JSON: a parse error', answer['error']['code'] == -32700, answer)
client.raw(b'Content-Length: 2\r\n\r\n[]')
answer = client.receive()
check('JSON that is no request: InvalidRequest', answer['error']['code'] == -32600, answer)
client.raw(b'Content-Length: %d\r\n\r\n' % (8 * 1024 * 1024 + 1) + b' ' * (8 * 1024 * 1024 + 1))
answer = client.receive()
check('a body over 8 MiB is skipped and told', answer['error']['code'] == -32700
      and '8388608' in answer['error']['message'], answer)
bad = client.request('textDocument/hover', {'textDocument': {'uri': 5}, 'position': 'here'})
check('parameters of the wrong kind: an answer, not a crash', 'result' in bad or 'error' in bad, bad)
client.notify('textDocument/didOpen', {'textDocument': {'uri': URI, 'text': 'x' * 100000}})
long = client.receive()['params']['diagnostics']
check('a long document: too-long', [d['code'] for d in long] == ['too-long'], long)
answer = client.request('shutdown', None)
check('it still answers after all that', answer.get('result', 1) is None, answer)
client.notify('exit', None)
status, errors = client.finish()
check('each malformed message was told on standard error', errors.count('kelvash-check --lsp:') >= 5, errors)

client = Client()
initialize(client)
client.notify('exit', None)
status, _ = client.finish()
check('exit without shutdown: status 1', status == 1, status)
client = Client()
client.raw(b'Content-Length: 50\r\n\r\n{"jsonrpc"')
status, errors = client.finish()
check('an input that ends inside a body: told, and status 1', status == 1 and 'ended' in errors, errors)

# One message nested 100,000 deep (200 KB), as its id and as its params: each
# refused unread, and the session goes on to its shutdown.
client = Client()
initialize(client)
deep = 100000
for body in (b'{"jsonrpc":"2.0","id":' + b'[' * deep + b']' * deep + b',"method":"x"}',
             b'{"jsonrpc":"2.0","method":"x","params":' + b'{"a":' * deep + b'1' + b'}' * deep + b'}'):
    client.raw(b'Content-Length: %d\r\n\r\n' % len(body) + body)
    answer = client.receive()
    check(f'a message nested {deep} deep: InvalidRequest, id null',
          answer.get('error', {}).get('code') == -32600 and answer['id'] is None, answer)
bad_id = client.request('textDocument/hover', {})
client.raw(b'Content-Length: 53\r\n\r\n{"jsonrpc":"2.0","id":{"a":[1]},"method":"shutdown"}  ')
answer = client.receive()
check('an id that is an object: InvalidRequest, id null, not carried out',
      answer.get('error', {}).get('code') == -32600 and answer['id'] is None, answer)
answer = client.request('shutdown', None)
client.notify('exit', None)
status, errors = client.finish()
check('after them shutdown is answered, and the status is 0',
      answer.get('result', 1) is None and status == 0, (answer, status, errors))

# A refused header with a body after it costs that message alone: the next
# request is answered, the shutdown too, and the status is 0.
body = b'{"jsonrpc":"2.0","id":99,"method":"textDocument/hover","params":{}}'
length = b'Content-Length: %d\r\n' % len(body)
for name, header in (('a header line over 1,024 bytes', b'X-Long: ' + b'y' * 1100 + b'\r\n' + length),
                     ('33 header lines', b'X-Other: y\r\n' * 32 + length),
                     ('a Content-Length of -5', b'Content-Length: -5\r\n'),
                     ('a Content-Length of +2', b'Content-Length: +2\r\n'),
                     ('a Content-Length of 0x2', b'Content-Length: 0x2\r\n'),
                     ('no Content-Length', b'Content-Type: x\r\n')):
    client = Client()
    initialize(client)
    client.raw(header + b'\r\n' + body)
    refused = client.receive()
    hover = client.request('textDocument/hover', {'textDocument': {'uri': URI},
                                                  'position': {'line': 0, 'character': 0}})
    answer = client.request('shutdown', None)
    client.notify('exit', None)
    status, errors = client.finish()
    check(f'{name}, a body after it: one ParseError, the next requests answered, status 0',
          refused.get('error', {}).get('code') == -32700 and refused['id'] is None
          and hover.get('id') == 2 and answer.get('id') == 3 and answer.get('result', 1) is None
          and status == 0 and errors.count('\n') == 1, (refused, hover, answer, status, errors))

# A document grown by range edits is held in about its size: 56 MiB of it in
# less than three times that (a copy and an index of every byte once took
# twelve). Past the 64 MiB the server holds it is refused, told at its start,
# and not kept; the server answers on.
MIB = 1 << 20
client = Client()
initialize(client)
client.notify('textDocument/didOpen', {'textDocument': {'uri': URI, 'version': 1, 'text': ''}})
client.receive()
chunk = 'x' * (4 * MIB)
at_start = {'line': 0, 'character': 0}
for version in range(2, 16):
    client.notify('textDocument/didChange', {'textDocument': {'uri': URI, 'version': version},
                  'contentChanges': [{'range': {'start': at_start, 'end': at_start}, 'text': chunk}]})
    grown = client.receive()['params']
check('56 MiB of document by range edits: too-long, version 15',
      [d['code'] for d in grown['diagnostics']] == ['too-long'] and grown['version'] == 15,
      grown['diagnostics'])
if not SANITIZED:
    peak = client.peak_memory()
    check(f'56 MiB of document held in less than three times that ({peak // MIB} MiB)',
          peak < 3 * 56 * MIB, peak)
for version in range(16, 18):
    client.notify('textDocument/didChange', {'textDocument': {'uri': URI, 'version': version},
                  'contentChanges': [{'range': {'start': at_start, 'end': at_start}, 'text': chunk}]})
    refused = client.receive()['params']
check('at 64 MiB: not checked, told at the start with its version',
      refused['version'] == 17 and refused['diagnostics'][0]['code'] == 'not-checked'
      and refused['diagnostics'][0]['range']['end'] == at_start
      and 'with its 67108864 bytes' in refused['diagnostics'][0]['message'], refused)
hover = client.request('textDocument/hover', {'textDocument': {'uri': URI}, 'position': at_start})
check('a document refused is not held: a hover finds none', hover.get('result', 1) is None, hover)
client.notify('textDocument/didChange', {'textDocument': {'uri': URI, 'version': 19},
                                         'contentChanges': [{'text': 'printcal(1);'}]})
taken = client.receive()['params']
check('a whole new text that fits is taken again', taken['diagnostics'] == [] and taken['version'] == 19, taken)
answer = client.request('shutdown', None)
client.notify('exit', None)
status, errors = client.finish()
check('after it shutdown is answered, and the status is 0', answer.get('result', 1) is None and status == 0, status)

# 200 documents of 1 MiB: those past the total are refused, each told, and
# the memory stays bounded.
client = Client()
initialize(client)
text = 'y' * MIB
codes = []
for n in range(200):
    client.notify('textDocument/didOpen', {'textDocument': {'uri': f'file:///d/{n}.txt', 'text': text}})
    codes.append(client.receive()['params']['diagnostics'][0]['code'])
check('200 documents of 1 MiB: the first 63 held, the rest refused',
      codes == ['too-long'] * 63 + ['not-checked'] * 137, codes)
if not SANITIZED:
    peak = client.peak_memory()
    check(f'200 documents of 1 MiB held in less than twice the total ({peak // MIB} MiB)',
          peak < 2 * 64 * MIB, peak)
answer = client.request('shutdown', None)
check('and it still answers', answer.get('result', 1) is None, answer)
client.notify('exit', None)
client.finish()

print(f'{len(passes)} passed, {len(failures)} failed')
sys.exit(1 if failures else 0)
