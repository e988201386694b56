// Random edits, several to a notification, applied by compile --lsp and by
// the reference model of the protocol's text documents
// (vscode-languageserver-textdocument), under both position encodings; the
// server's text, read back through its debug request, must equal the
// model's after every notification. Exits 77 when the model is missing.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let TextDocument;
try {
  ({ TextDocument } = require('vscode-languageserver-textdocument'));
} catch {
  console.log('vscode-languageserver-textdocument is not installed: npm ci in this folder');
  process.exit(77);
}

const program = process.argv[2];
const rounds = Number(process.argv[3] ?? 300);

// A small deterministic generator, so that a failure can be run again.
let seed = 20261225;
function random(n) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed % n;
}

const pieces = ['', 'a', '(A)NODE=AE', ' ', '\r\n', '\r', '\n', '\u00e9', '\u03a9', '\ud83d\ude00', ';', 'TA'];
function randomText() {
  let text = '';
  for (let i = random(4); i > 0; --i) text += pieces[random(pieces.length)];
  return text;
}

// The offset of a random code point boundary of `text`.
function randomOffset(text) {
  let offset = random(text.length + 1);
  if (offset > 0 && offset < text.length && /[\udc00-\udfff]/.test(text[offset])) --offset;
  return offset;
}

// `position` of the model counted in UTF-8 bytes of its line.
function utf8Position(document, position) {
  const lineStart = document.offsetAt({ line: position.line, character: 0 });
  const prefix = document.getText().slice(lineStart, document.offsetAt(position));
  return { line: position.line, character: Buffer.byteLength(prefix, 'utf8') };
}

class Client {
  constructor() {
    this.server = spawn(program, ['--lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.buffer = Buffer.alloc(0);
    this.waiting = new Map();
    this.nextId = 1;
    this.server.stdout.on('data', (chunk) => this.read(chunk));
  }
  read(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      const end = this.buffer.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: (\d+)/i.exec(this.buffer.subarray(0, end).toString())[1]);
      if (this.buffer.length < end + 4 + length) return;
      const message = JSON.parse(this.buffer.subarray(end + 4, end + 4 + length).toString('utf8'));
      this.buffer = this.buffer.subarray(end + 4 + length);
      if (message.id !== undefined && this.waiting.has(message.id)) {
        this.waiting.get(message.id)(message);
        this.waiting.delete(message.id);
      }
    }
  }
  send(message) {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
    this.server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
    this.server.stdin.write(body);
  }
  request(method, params) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.send({ id, method, params });
    });
  }
  notify(method, params) {
    this.send({ method, params });
  }
}

async function run(offerUtf8) {
  const client = new Client();
  const encodings = offerUtf8 ? ['utf-8', 'utf-16'] : ['utf-16'];
  const answer = await client.request('initialize', { capabilities: { general: { positionEncodings: encodings } } });
  const utf8 = answer.result.capabilities.positionEncoding === 'utf-8';
  if (utf8 !== offerUtf8) throw new Error(`negotiated ${answer.result.capabilities.positionEncoding}`);
  const uri = 'file:///model.exc';
  let model = TextDocument.create(uri, 'exc', 1, '(A)NODE=AE\r\n; \u00e9\r(B)=B IY\n');
  client.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'exc', version: 1, text: model.getText() } });
  for (let round = 0; round < rounds; ++round) {
    const changes = [];
    const sent = [];
    let scratch = TextDocument.create(uri, 'exc', 0, model.getText());
    for (let k = 1 + random(3); k > 0; --k) {
      const text = scratch.getText();
      let a = randomOffset(text);
      let b = randomOffset(text);
      if (b < a) [a, b] = [b, a];
      const range = { start: scratch.positionAt(a), end: scratch.positionAt(b) };
      // Now and then a character past the end of its line, or a line past the last.
      if (random(10) === 0) range.end = { line: range.end.line, character: range.end.character + 5 };
      if (random(20) === 0) range.end = { line: scratch.lineCount + 2, character: 0 };
      const change = { range, text: randomText() };
      changes.push(change);
      sent.push(utf8 ? { range: { start: utf8Position(scratch, range.start), end: utf8Position(scratch, clamp(scratch, range.end)) }, text: change.text } : change);
      scratch = TextDocument.update(scratch, [change], 0);
    }
    model = TextDocument.update(model, changes, model.version + 1);
    client.notify('textDocument/didChange', { textDocument: { uri, version: model.version }, contentChanges: sent });
    const reply = await client.request('compile/documentText', { textDocument: { uri } });
    if (reply.result !== model.getText()) {
      console.log(`round ${round} (${utf8 ? 'utf-8' : 'utf-16'}): changes ${JSON.stringify(changes)}`);
      console.log(`server ${JSON.stringify(reply.result)}`);
      console.log(`model  ${JSON.stringify(model.getText())}`);
      process.exit(1);
    }
  }
  await client.request('shutdown');
  client.notify('exit');
  client.server.stdin.end();
}

// A position clamped as the model clamps it, to be counted in bytes.
function clamp(document, position) {
  return document.positionAt(document.offsetAt(position));
}

await run(false);
await run(true);
console.log(`${rounds} notifications in each encoding: the texts agree`);
