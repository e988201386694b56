// Latency of compile --lsp against its floor, bench/lsp_floor, a server
// that does nothing but read each message and publish (see its source),
// in the manner of quick-lint-js's LSP benchmarks. For each of four
// documents, both servers are given the document, then the same changes
// of one character (incremental), the two servers by turns, each change
// timed from its didChange to the last byte received of that version's
// publishDiagnostics (the message is parsed after the clock stops). Prints
// the median and the 99th percentile of each server, their ratios against
// their targets, and the open, wait and close of the 2001-rule document.
// Measured, never asserted.
//
//   node bench/lsp_latency.mjs [COMPILE [LSP_FLOOR [CHANGES]]]
//
// COMPILE defaults to build/bench/src/compile, LSP_FLOOR to bench/lsp_floor
// of COMPILE's build tree, CHANGES (to each document) to 2000.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const program = process.argv[2] ?? 'build/bench/src/compile';
const floorProgram = process.argv[3] ?? path.join(path.dirname(path.dirname(program)), 'bench', 'lsp_floor');
const changes = Number(process.argv[4] ?? 2000);
const opens = Math.min(200, changes);
for (const needed of [program, floorProgram]) {
  try {
    fs.accessSync(needed, fs.constants.X_OK);
  } catch {
    console.error(`lsp_latency.mjs: no ${needed}; build the bench preset or give its path`);
    process.exit(2);
  }
}

// One server over its standard input and output. Each framed message is
// cut out once its last byte is in, and only then parsed.
class Server {
  constructor(command, args) {
    this.child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
    this.chunks = [];
    this.received = 0; // bytes in this.chunks
    this.end = -1; // of the message that has begun, once its header is in
    this.waiting = null;
    this.child.stdout.on('data', (chunk) => this.receive(process.hrtime.bigint(), chunk));
    this.child.on('exit', (status) => {
      this.waiting?.reject(new Error(`${command} ended (status ${status}) before its answer`));
    });
  }

  receive(now, chunk) {
    this.chunks.push(chunk);
    this.received += chunk.length;
    for (;;) {
      if (this.end < 0) {
        const head = this.chunks.length === 1 ? this.chunks[0] : Buffer.concat(this.chunks, this.received);
        this.chunks = [head];
        const blank = head.indexOf('\r\n\r\n');
        if (blank < 0) return;
        const length = Number(/Content-Length: *(\d+)/i.exec(head.subarray(0, blank).toString('latin1'))[1]);
        this.start = blank + 4;
        this.end = this.start + length;
      }
      if (this.received < this.end) return;
      const all = this.chunks.length === 1 ? this.chunks[0] : Buffer.concat(this.chunks, this.received);
      const body = all.subarray(this.start, this.end);
      const rest = all.subarray(this.end);
      this.chunks = rest.length > 0 ? [rest] : [];
      this.received = rest.length;
      this.end = -1;
      const message = JSON.parse(body.toString('utf8'));
      if (this.waiting?.match(message)) {
        const { resolve } = this.waiting;
        this.waiting = null;
        resolve({ message, at: now, bytes: body.length });
      }
    }
  }

  send(message) {
    const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
    this.child.stdin.write(Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]));
  }

  until(match) {
    return new Promise((resolve, reject) => {
      this.waiting = { match, resolve, reject };
    });
  }

  // Milliseconds from sending `message` to the last byte of the reply
  // that `match` takes; and that reply.
  async timed(message, match) {
    const reply = this.until(match);
    const started = process.hrtime.bigint();
    this.send(message);
    const got = await reply;
    return { ms: Number(got.at - started) / 1e6, ...got };
  }

  async initialize() {
    await this.timed({ id: 1, method: 'initialize', params: { capabilities: {} } }, (m) => m.id === 1);
    this.send({ method: 'initialized', params: {} });
  }

  async shutdown() {
    await this.timed({ id: 2, method: 'shutdown' }, (m) => m.id === 2);
    this.send({ method: 'exit' });
    this.child.stdin.end();
    await new Promise((resolve) => this.child.on('close', resolve));
  }
}

function published(uri, version) {
  return (m) => m.method === 'textDocument/publishDiagnostics' && m.params.uri === uri &&
    (version === undefined || m.params.version === version);
}
function opened(uri, text) {
  return { method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'exc', version: 1, text } } };
}

// A document of `count` rules `(A)N<i>=<sounds>`, each after a comment of
// `commentBytes` bytes where that is given; and the line of each rule.
function makeDocument(count, sounds, commentBytes = 0) {
  const lines = [];
  const ruleLines = [];
  for (let i = 0; i < count; ++i) {
    if (commentBytes > 0) lines.push(`; the rule of N${i} follows`.padEnd(commentBytes, '.'));
    ruleLines.push(lines.length);
    lines.push(`(A)N${i}=${sounds}`);
  }
  return { text: lines.join('\r\n') + '\r\n', lines, ruleLines };
}

// The change to `version`: the last letter of a rule, the rules in turn,
// `letters` by turns; each version still has one diagnostic for each rule
// that had one.
function change(document, uri, version, letters) {
  const rule = version % document.ruleLines.length;
  const line = document.ruleLines[rule];
  const last = document.lines[line].length - 1;
  const text = letters[Math.floor(version / document.ruleLines.length) % 2];
  return {
    method: 'textDocument/didChange',
    params: {
      textDocument: { uri, version },
      contentChanges: [{ range: { start: { line, character: last }, end: { line, character: last + 1 } }, text }],
    },
  };
}

function percentiles(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
  return { p50: at(0.5), p99: at(0.99) };
}
const ms = (value) => value.toFixed(3);
const ratio = (value) => value.toFixed(2);

// Both servers given `document`, then the same changes, by turns and
// each server first in every other turn; the floor publishing as many
// bytes as compile's first publish where `sameSize`.
async function changeWait(document, letters, sameSize) {
  const uri = 'file:///bench.exc';
  const compile = new Server(program, ['--lsp']);
  await compile.initialize();
  const first = await compile.timed(opened(uri, document.text), published(uri, 1));
  const floor = new Server(floorProgram, sameSize ? [String(first.bytes)] : []);
  await floor.initialize();
  await floor.timed(opened(uri, document.text), published(uri, 1));
  const times = { compile: [], floor: [] };
  for (let version = 2; version < changes + 2; ++version) {
    const message = change(document, uri, version, letters);
    const turn = version % 2 ? [['floor', floor], ['compile', compile]] : [['compile', compile], ['floor', floor]];
    for (const [name, server] of turn) times[name].push((await server.timed(message, published(uri, version))).ms);
  }
  await Promise.all([compile.shutdown(), floor.shutdown()]);
  return {
    compile: percentiles(times.compile),
    floor: percentiles(times.floor),
    diagnostics: first.message.params.diagnostics.length,
    publishBytes: first.bytes,
  };
}

async function openWaitClose(text) {
  const servers = { compile: new Server(program, ['--lsp']), floor: new Server(floorProgram, []) };
  const times = { compile: [], floor: [] };
  for (const server of Object.values(servers)) await server.initialize();
  for (let i = 0; i < opens; ++i) {
    const uri = `file:///open${i}.exc`;
    for (const [name, server] of Object.entries(servers)) {
      times[name].push((await server.timed(opened(uri, text), published(uri, 1))).ms);
      await server.timed({ method: 'textDocument/didClose', params: { textDocument: { uri } } }, published(uri));
    }
  }
  await Promise.all(Object.values(servers).map((server) => server.shutdown()));
  return { compile: percentiles(times.compile), floor: percentiles(times.floor) };
}

const cpu = os.cpus()[0]?.model.trim() ?? 'unknown CPU';
const load = os.loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`${new Date().toISOString().slice(0, 19)}Z, ${os.cpus().length} cores, ${cpu}, load average ${load}`);
console.log(`compile: ${program}; floor: ${floorProgram}`);
console.log(`change-wait, ${changes} changes of one letter to each document, in ms:`);
// A line of the table: the document's name, then figures right-aligned.
const widths = [34, 7, 12, 12, 8, 11, 8, 10, 6];
const row = (cells) => '  ' + cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('');
console.log(row(['document', 'bytes', 'diagnostics', 'compile p50', 'p99', 'floor p50', 'p99', 'ratio p50', 'p99']));

const good = makeDocument(2001, 'AE N OW D');
const documents = [
  { name: '2001 rules', document: good, letters: 'TD', targets: [2, 4] },
  { name: '250 rules', document: makeDocument(250, 'AE N OW D'), letters: 'TD' },
  { name: '2001 rules, each after a comment', document: makeDocument(2001, 'AE N OW D', 81), letters: 'TD' },
  { name: '2001 rules, each wrong', document: makeDocument(2001, 'AE QQ'), letters: 'XQ', sameSize: true, targets: [2] },
];
let full;
for (const entry of documents) {
  const { compile, floor, diagnostics, publishBytes } = await changeWait(entry.document, entry.letters, entry.sameSize);
  full ??= compile;
  const p50 = compile.p50 / floor.p50;
  const p99 = compile.p99 / floor.p99;
  console.log(row([entry.name, String(entry.document.text.length), String(diagnostics),
    ms(compile.p50), ms(compile.p99), ms(floor.p50), ms(floor.p99), ratio(p50), ratio(p99)]));
  const notes = [];
  if (entry.targets) {
    notes.push(`p50 ratio ${ratio(p50)} (target at most ${entry.targets[0]})`);
    if (entry.targets[1]) notes.push(`p99 ratio ${ratio(p99)} (target at most ${entry.targets[1]})`);
  } else {
    notes.push(`compile p50 / its p50 of 2001 rules: ${ratio(compile.p50 / full.p50)} (target at most 1.5)`);
  }
  if (entry.sameSize) notes.push(`each publish ${publishBytes} bytes, the floor's padded to compile's`);
  console.log(`      ${notes.join('; ')}`);
}

const open = await openWaitClose(good.text);
console.log(`open-wait-close of 2001 rules, ${opens} times, median and 99th percentile in ms:`);
console.log(`  compile ${ms(open.compile.p50)} ${ms(open.compile.p99)}; floor ${ms(open.floor.p50)} ${ms(open.floor.p99)}; ` +
  `ratio ${ratio(open.compile.p50 / open.floor.p50)} ${ratio(open.compile.p99 / open.floor.p99)}`);
